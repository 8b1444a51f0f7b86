// SPDX-License-Identifier: GPL-3.0-or-later
#include "cliutil.h"
#include "commands.h"
#include "net/ftpupload.h"
#include "project/settingkeys.h"

#include <cstdio>

namespace vtm::cli {

namespace {

// `show` has no options of its own and takes exactly one project argument.
const CommandHelp kHelp{
    "show PROJEKT",
    "Gibt jede Einstellung eines Projekts als ABSCHNITT.SCHLÜSSEL=WERT aus, dann je Bild eine\n"
    "Zeile: Nummer, Ordner, Dateiname, Titel und Zusatz, durch Tabulatoren getrennt.",
    "",
    "",
};

// One column of the picture table: line breaks and tabs would break the table's lines and columns.
QString column(const QString &text)
{
    // "\r\n" is replaced first so that a Windows line break becomes one "\n" marker, not two. For
    // example "a\r\nb" becomes the literal text a\nb.
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return s;
}

QString listing(const Project &project)
{
    QString out;
    // One SECTION.KEY=value line per entry of `settingKeys`, in that order, written before the
    // picture table.
    for (const SettingKey &key : settingKeys()) {
        QString value = storedText(project.Settings, key);
        // A password is never shown; only whether one is set.
        if (key.text == &ProjectSettings::Pass && !value.isEmpty())
            value = QStringLiteral("***");
        // The server address is only printed after passing through `maskedServer`.
        if (key.text == &ProjectSettings::Server)
            value = maskedServer(value);
        out += QLatin1String(key.section) + QLatin1Char('.') + QLatin1String(key.key) + QLatin1Char('=') +
               value + QLatin1Char('\n');
    }
    // Pictures are numbered from 1, so the first row starts with "1".
    for (qsizetype i = 0; i < project.Pictures.size(); ++i) {
        const PictureEntry &e = project.Pictures.at(i);
        out += QString::number(i + 1) + QLatin1Char('\t') + column(e.FilePath) + QLatin1Char('\t') +
               column(e.FileName) + QLatin1Char('\t') + column(e.FileTitle) + QLatin1Char('\t') +
               column(e.FileDesc) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

int runShow(const QStringList &args)
{
    QCommandLineParser parser;
    if (const std::optional<int> answered = parseCommandLine(parser, args, kHelp))
        return *answered;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1 || positional.first().isEmpty()) {
        printUsageError(kHelp);
        return ExitUsage;
    }
    const std::optional<Project> project = loadProjectArgument(positional.first());
    if (!project)
        return ExitUsage;
    const QByteArray bytes = listing(*project).toUtf8();
    // The text is written as UTF-8 bytes. A failing `fflush`, for example when stdout is closed,
    // turns into ExitUsage.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? ExitOk : ExitUsage;
}

} // namespace vtm::cli
