#include "cliutil.h"

#include "commands.h"
#include "project/placing.h"
#include "project/programfolder.h"

#include <QFileInfo>

#include <unistd.h>

namespace vtm::cli {

namespace {

const char *const kExitCodes =
    "Rückgabewerte:\n"
    "  0  erledigt\n"
    "  1  falscher Aufruf, Projektdatei fehlt oder ist nicht lesbar, Ausgabe nicht schreibbar\n"
    "  2  eine Prüfung vor dem Erstellen der Galerie schlug fehl\n"
    "  3  erledigt, aber einzelne Dateien fehlen (auf der Fehlerausgabe genannt)\n"
    "  4  Übertragung: Verbindung, Anmeldung oder Zielordner schlug fehl\n"
    "  128+N  durch das Signal N abgebrochen (130 Strg+C, 143 TERM, 129 HUP)\n";

} // namespace

const char *const kGenerateEnvironmentHelp =
    "  SOURCE_DATE_EPOCH          Sekunden seit 1970 (UTC): das Datum auf den Seiten, für\n"
    "                             reproduzierbare Galerien\n"
    "  VIGNETTARIUM_ALLOW_CONVERTER\n"
    "                             freigegebene externe Umwandlungsprogramme, mehrere durch\n"
    "                             \":\" getrennt\n";
const char *const kFtpPasswordHelp =
    "  VIGNETTARIUM_FTP_PASSWORD  das FTP-Passwort; ohne sie gilt das im Schlüsselbund\n"
    "                             gespeicherte\n";

void printLine(FILE *stream, const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

void printError(const QString &text)
{
    printLine(stderr, QStringLiteral("vignettarium-cli: ") + text);
}

bool helpAnswered(const QStringList &args, const CommandHelp &help)
{
    if (!args.contains(QLatin1String("--help")) && !args.contains(QLatin1String("-h")))
        return false;
    QByteArray text = QByteArray("Aufruf: vignettarium-cli ") + help.usage + "\n\n" + help.summary + "\n\n";
    text += QByteArray("Optionen:\n") + help.options + "  --help          diese Hilfe\n\n";
    text += "Umgebungsvariablen:\n";
    text += *help.environment ? QByteArray(help.environment) : QByteArray("  keine\n");
    text += QByteArray("\n") + kExitCodes;
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
    return true;
}

void printUsageError(const CommandHelp &help)
{
    printError(
        QStringLiteral("Aufruf: vignettarium-cli %1 (mehr mit --help)").arg(QString::fromUtf8(help.usage)));
}

std::optional<Project> loadProjectArgument(const QString &argument)
{
    const QString path = QFileInfo(argument).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        printError(QStringLiteral("Die Projektdatei \"%1\" wurde nicht gefunden.").arg(path));
        return std::nullopt;
    }
    QString error;
    Project project = loadPlacedProjectFile(path, programFolder(), &error);
    if (!error.isEmpty()) {
        printError(error);
        return std::nullopt;
    }
    return project;
}

bool stderrIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace vtm::cli
