#include "commands.h"
#include "imaging/imagingsetup.h"
#include "project/programfolder.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kUsage =
    "Aufruf: vignettarium-cli BEFEHL [OPTIONEN]\n"
    "\n"
    "Befehle:\n"
    "  new PROJEKT ORDNER|BILD...  ein Projekt aus Bildern schreiben\n"
    "  add PROJEKT ORDNER|BILD...  Bilder an ein Projekt anhängen\n"
    "  show PROJEKT                alle Einstellungen und Bilder eines Projekts ausgeben\n"
    "  generate PROJEKT            die Galerie eines Projekts erstellen\n"
    "  upload PROJEKT              die Dateien einer Galerie per FTP/FTPS/SFTP übertragen\n"
    "\n"
    "Jeder Befehl nennt mit --help seine Optionen, Umgebungsvariablen und Rückgabewerte.\n"
    "\n"
    "Optionen:\n"
    "  --help     diese Hilfe\n"
    "  --version  die Version ausgeben\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vtm::prepareImaging();
    QCoreApplication::setApplicationName(QStringLiteral("vignettarium"));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        std::fputs(kUsage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? vtm::cli::ExitUsage : vtm::cli::ExitOk;
    }
    if (args.first() == QLatin1String("--version")) {
        std::printf("vignettarium-cli %s\n", vtm::kVersion);
        return vtm::cli::ExitOk;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    using Command = int (*)(const QStringList &);
    static const std::pair<const char *, Command> commands[] = {
        {"new", vtm::cli::runNew},           {"add", vtm::cli::runAdd},       {"show", vtm::cli::runShow},
        {"generate", vtm::cli::runGenerate}, {"upload", vtm::cli::runUpload},
    };
    for (const auto &[name, run] : commands)
        if (command == QLatin1String(name))
            return run(rest);
    std::fprintf(stderr, "vignettarium-cli: unbekannter Befehl \"%s\"\n\n%s", qPrintable(command), kUsage);
    return vtm::cli::ExitUsage;
}
