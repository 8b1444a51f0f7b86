// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliutil.h"
#include "commands.h"
#include "process/prepareprocess.h"
#include "project/programfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Printed to stdout for `--help`, and to stderr together with an error otherwise.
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
    "  --version  die Version ausgeben\n"
    "  --         beendet die Optionen des Befehls: was folgt, sind Dateien\n";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vtm::prepareProcess();
    QCoreApplication::setApplicationName(QStringLiteral("vignettarium"));
    // The options before the command are the program's own; all after it belong to the command.
    QCommandLineParser parser;
    // Single-dash words are read as long options, so "-help" matches "help".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // From the command name on, everything is positional, so a command's own options such as
    // "--all" reach `rest` instead of failing here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOptions({helpOption, versionOption});
    // Only options before the command can fail here. The name in the message comes from
    // `typedOption` over the arguments without the program name, or from the parser's error text
    // when no name is known.
    if (!parser.parse(app.arguments())) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString name = unknown.isEmpty()
                                 ? parser.errorText()
                                 : vtm::cli::typedOption(app.arguments().mid(1), unknown.first());
        std::fprintf(stderr, "vignettarium-cli: unbekannte Option \"%s\"\n\n%s", qPrintable(name), kUsage);
        return vtm::cli::ExitUsage;
    }
    const QStringList args = parser.positionalArguments();
    // Help is checked before version, so when both are given the usage is printed.
    if (parser.isSet(helpOption)) {
        std::fputs(kUsage, stdout);
        return vtm::cli::ExitOk;
    }
    if (parser.isSet(versionOption)) {
        std::printf("vignettarium-cli %s\n", vtm::kVersion);
        return vtm::cli::ExitOk;
    }
    // Without a command the usage goes to stderr and the exit code is ExitUsage.
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return vtm::cli::ExitUsage;
    }
    const QString command = args.first();
    const QStringList rest = args.mid(1);
    using Command = int (*)(const QStringList &);
    // The command name must match one of these names exactly, and upper case does not match;
    // anything else falls through to the error below.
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
