// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "project/version.h"

#include <QCommandLineParser>

#include <cstdio>

namespace vtm {

const char *const kDesktopUsage =
    "Aufruf: vignettarium [OPTIONEN] [PROJEKT.vtmini]\n"
    "\n"
    "Erstellt Bildergalerien als statische HTML-Seiten. Ohne Projektdatei öffnet es das zuletzt\n"
    "benutzte Projekt, sonst das Standardprojekt.\n"
    "\n"
    "Optionen:\n"
    "  -h, --help  diese Hilfe\n"
    "  --version   die Version ausgeben\n"
    "  --          beendet die Optionen: was folgt, ist die Projektdatei\n"
    "\n"
    "Ohne Fenster arbeitet vignettarium-cli (vignettarium-cli --help).\n";

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringLiteral("version")};

    Parser()
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version});
    }
};

} // namespace

std::optional<int> answerInformationOptions(const QStringList &arguments)
{
    // Qt's own options (-platform, -style ...) are still in the list and make the parse fail;
    // the two options asked about here are recognised all the same.
    Parser p;
    p.parser.parse(arguments);
    if (p.parser.isSet(p.help)) {
        std::fputs(kDesktopUsage, stdout);
        return 0;
    }
    if (p.parser.isSet(p.version)) {
        std::printf("vignettarium %s\n", kVersion);
        return 0;
    }
    return std::nullopt;
}

std::optional<QStringList> projectArguments(const QStringList &arguments)
{
    Parser p;
    if (!p.parser.parse(arguments)) {
        const QStringList unknown = p.parser.unknownOptionNames();
        QString fault = p.parser.errorText();
        if (!unknown.isEmpty()) {
            // Named as typed: "-bogus" and "--bogus" are the same unknown option to the parser.
            QString typed = QStringLiteral("--") + unknown.first();
            for (const QString &arg : arguments.mid(1))
                if (arg.section(QLatin1Char('='), 0, 0) == QStringLiteral("-") + unknown.first())
                    typed = QStringLiteral("-") + unknown.first();
            fault = QStringLiteral("unbekannte Option \"%1\"").arg(typed);
        }
        std::fprintf(stderr, "vignettarium: %s (mehr mit --help)\n", qPrintable(fault));
        return std::nullopt;
    }
    return QStringList{arguments.value(0)} + p.parser.positionalArguments();
}

} // namespace vtm
