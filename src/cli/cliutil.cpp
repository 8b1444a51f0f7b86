// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliutil.h"

#include "commands.h"
#include "project/placing.h"
#include "project/programfolder.h"
#include "project/version.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace vtm::cli {

namespace {

// Added by printHelp after every command's environment section; unlike the two environment texts
// below it is not exported.
const char *const kExitCodes =
    "Rückgabewerte:\n"
    "  0  erledigt\n"
    "  1  falscher Aufruf, Projektdatei fehlt oder ist nicht lesbar, Ausgabe nicht schreibbar\n"
    "  2  eine Prüfung vor dem Erstellen der Galerie schlug fehl\n"
    "  3  erledigt, aber einzelne Dateien fehlen (auf der Fehlerausgabe genannt)\n"
    "  4  Übertragung: Verbindung, Anmeldung oder Zielordner schlug fehl\n"
    "  128+N  durch das Signal N abgebrochen (130 Strg+C, 143 TERM, 129 HUP)\n";

} // namespace

// Exported so that each command's CommandHelp can point its environment field at the shared text.
const char *const kGenerateEnvironmentHelp =
    "  SOURCE_DATE_EPOCH          Sekunden seit 1970 (UTC): das Datum auf den Seiten, für\n"
    "                             reproduzierbare Galerien\n"
    "  VIGNETTARIUM_ALLOW_CONVERTER\n"
    "                             freigegebene externe Umwandlungsprogramme, mehrere durch\n"
    "                             \":\" getrennt\n";
const char *const kFtpPasswordHelp =
    "  VIGNETTARIUM_FTP_PASSWORD  das FTP-Passwort; ohne sie gilt das im Schlüsselbund\n"
    "                             gespeicherte\n";

// The text and its newline are written as UTF-8 bytes with an explicit length, whatever the
// locale.
void printLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printError(const QString &text)
{
    printLine(stderr, QStringLiteral("vignettarium-cli: ") + text);
}

namespace {

void printHelp(const CommandHelp &help)
{
    // The built-in options are always printed after the command's own.
    QByteArray text = QByteArray("Aufruf: vignettarium-cli ") + help.usage + "\n\n" + help.summary + "\n\n";
    text += QByteArray("Optionen:\n") + help.options +
            "  --help          diese Hilfe\n"
            "  --version       die Version ausgeben\n"
            "  --              beendet die Optionen: was folgt, sind Dateien, auch wenn es mit - beginnt\n\n";
    text += "Umgebungsvariablen:\n";
    // An empty environment text prints "keine" instead of an empty section.
    text += *help.environment ? QByteArray(help.environment) : QByteArray("  keine\n");
    text += QByteArray("\n") + kExitCodes;
    // One write and a flush, so the whole help is out before the exit code is returned.
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

QString commandName(const CommandHelp &help)
{
    // The usage's first word: "generate PROJEKT [...]" gives "generate".
    return QString::fromUtf8(help.usage).section(QLatin1Char(' '), 0, 0);
}

} // namespace

QString typedOption(const QStringList &args, const QString &name)
{
    // Scans up to "--" for an argument whose part before "=" is -name or --name and returns the
    // first found, e.g. "-bogus=1" with name "bogus" gives "-bogus"; with no match a one-letter
    // name gets one dash ("-x"), a longer one two ("--bogus").
    for (const QString &arg : args) {
        if (arg == QLatin1String("--"))
            break;
        const QString option = arg.section(QLatin1Char('='), 0, 0);
        if (option == QLatin1Char('-') + name || option == QLatin1String("--") + name)
            return option;
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

namespace {

// QCommandLineParser words its faults in English and without the dashes; say them in German,
// naming the option as it was typed.
QString germanFault(const QCommandLineParser &parser, const QStringList &args)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList names;
        // Each unknown option quoted; one gives "unbekannte Option", several the plural, joined by
        // ", ".
        for (const QString &name : unknown)
            names << QLatin1Char('"') + typedOption(args, name) + QLatin1Char('"');
        return (names.size() == 1 ? QStringLiteral("unbekannte Option %1")
                                  : QStringLiteral("unbekannte Optionen %1"))
            .arg(names.join(QStringLiteral(", ")));
    }
    // Compiled once; they must match the parser's English text exactly, and any other text falls
    // through and is returned unchanged.
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString text = parser.errorText();
    if (const QRegularExpressionMatch m = missing.match(text); m.hasMatch())
        return QStringLiteral("der Option \"%1\" fehlt ihr Wert").arg(m.captured(1));
    if (const QRegularExpressionMatch m = unexpected.match(text); m.hasMatch())
        return QStringLiteral("die Option \"%1\" nimmt keinen Wert")
            .arg(m.captured(1).section(QLatin1Char('='), 0, 0));
    return text;
}

} // namespace

std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &args,
                                    const CommandHelp &help)
{
    // "-bogus" is one unknown option, not -b -o -g -u -s.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    // A program name is put in front because parse skips the list's first element; `args` hold
    // only what follows the command name.
    if (!parser.parse(QStringList{QStringLiteral("vignettarium-cli")} + args)) {
        printError(
            QStringLiteral("%1: %2 (mehr mit --help)").arg(commandName(help), germanFault(parser, args)));
        // A parse fault ends the call even when --help was given as well.
        return ExitUsage;
    }
    // Help is checked before version, so a call with both prints only the help.
    if (parser.isSet(helpOption)) {
        printHelp(help);
        return ExitOk;
    }
    if (parser.isSet(versionOption)) {
        std::printf("vignettarium-cli %s\n", kVersion);
        // A flush that fails, e.g. on a closed stdout, turns the version answer into ExitUsage.
        return std::fflush(stdout) == 0 ? ExitOk : ExitUsage;
    }
    return std::nullopt;
}

void printUsageError(const CommandHelp &help)
{
    printError(
        QStringLiteral("Aufruf: vignettarium-cli %1 (mehr mit --help)").arg(QString::fromUtf8(help.usage)));
}

std::optional<Project> loadProjectArgument(const QString &argument)
{
    // A relative path is made absolute against the current folder, so the loader and the messages
    // see the full path.
    const QString path = QFileInfo(argument).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        printError(QStringLiteral("Die Projektdatei \"%1\" wurde nicht gefunden.").arg(path));
        return std::nullopt;
    }
    QString error;
    Project project = loadPlacedProjectFile(path, programFolder(), &error);
    // Success is judged by the error text staying empty, not by the project returned.
    if (!error.isEmpty()) {
        printError(error);
        return std::nullopt;
    }
    return project;
}

bool makeTargetFolder(const QString &path)
{
    // cleanPath drops "." and ".." and a trailing separator, so dir() is the real parent:
    // "out/gal/" gives ".../out/gal" with parent ".../out".
    const QFileInfo target(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (target.isDir())
        return true;
    const QDir parent = target.dir();
    // Only one level is made: something other than a folder at the path, a missing parent or a
    // failed mkdir each fail.
    if (target.exists() || !parent.exists() || !parent.mkdir(target.fileName())) {
        // The missing parent is named only when neither it nor the target exists.
        printError(QStringLiteral("Das Zielverzeichnis \"%1\" lässt sich nicht anlegen%2.")
                       .arg(target.filePath(),
                            parent.exists() || target.exists()
                                ? QString()
                                : QStringLiteral(": der Ordner \"%1\" fehlt").arg(parent.path())));
        return false;
    }
    return true;
}

bool stderrIsTerminal()
{
    // isatty gives 1 only for a terminal; a pipe or file gives 0, so progress falls back to lines
    // or nothing.
    return isatty(STDERR_FILENO) == 1;
}

} // namespace vtm::cli
