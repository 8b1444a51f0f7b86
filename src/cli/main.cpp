#include "commands.h"
#include "project/programfolder.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kUsage =
    "Aufruf: vignettarium-cli BEFEHL [OPTIONEN]\n"
    "\n"
    "Befehle:\n"
    "  show PROJEKT                      alle Einstellungen und Bilder eines Projekts ausgeben\n"
    "  generate PROJEKT [--save-dir DIR] [--full] [--allow-converter PROGRAMM]\n"
    "           [--memory-budget MB]     die Galerie eines Projekts erstellen; ohne --full\n"
    "                                    werden nur geänderte Bilder neu umgewandelt;\n"
    "                                    --allow-converter: das externe Umwandlungsprogramm\n"
    "                                    des Projekts freigeben;\n"
    "                                    --memory-budget: Speicher für gleichzeitig\n"
    "                                    verkleinerte Bilder (600)\n"
    "  upload PROJEKT [--list DATEI] [--all] [--delete-stale]\n"
    "                                    die Dateien einer Galerie per FTP/FTPS/SFTP übertragen;\n"
    "                                    ohne --all nur die seit dem letzten Upload geänderten,\n"
    "                                    mit --delete-stale werden Dateien früherer Uploads, die\n"
    "                                    nicht mehr zur Galerie gehören, vom Server gelöscht\n"
    "\n"
    "Optionen:\n"
    "  --help     diese Hilfe\n"
    "  --version  die Version ausgeben\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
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
    if (command == QLatin1String("show"))
        return vtm::cli::runShow(rest);
    if (command == QLatin1String("generate"))
        return vtm::cli::runGenerate(rest);
    if (command == QLatin1String("upload"))
        return vtm::cli::runUpload(rest);
    std::fprintf(stderr, "vignettarium-cli: unbekannter Befehl \"%s\"\n\n%s", qPrintable(command), kUsage);
    return vtm::cli::ExitUsage;
}
