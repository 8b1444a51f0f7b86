// SPDX-License-Identifier: GPL-3.0-or-later
#include "artwork.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    // Painting needs fonts and a QGuiApplication, but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before the QGuiApplication is built, because it is read
    // during construction.
    QGuiApplication app(argc, argv);
    // mid(1) drops the program name, leaving only the mode and the target.
    const QStringList args = app.arguments().mid(1);
    // Any argument count other than two prints the usage text and exits with 1.
    if (args.size() != 2) {
        std::fputs("Aufruf: vtm-artwork buttons|icons|demo|all ZIEL\n"
                   "  buttons ZIEL  Navigationsschaltflächen nach ZIEL\n"
                   "  icons ZIEL    Programmsymbol als ZIEL/<Größe>x<Größe>/apps/vignettarium.png\n"
                   "  demo ZIEL     Demobilder nach ZIEL\n"
                   "  all QUELLEN   alles an seinen Platz im Quellbaum\n",
                   stderr);
        return 1;
    }
    const QString what = args.at(0);
    const QString where = args.at(1);
    // An unknown mode matches no branch, so ok stays false and the failure message below is
    // printed.
    bool ok = false;
    if (what == QLatin1String("buttons"))
        ok = artwork::drawButtons(where);
    else if (what == QLatin1String("icons"))
        ok = artwork::drawIcons(where);
    else if (what == QLatin1String("demo"))
        ok = artwork::drawDemoPictures(where);
    else if (what == QLatin1String("all")) {
        const QDir root(where);
        // The && chain stops at the first failure, so later artwork is not drawn once an earlier
        // step has failed.
        ok = artwork::drawButtons(root.filePath(QStringLiteral("assets/buttons"))) &&
             artwork::drawIcons(root.filePath(QStringLiteral("packaging/icons/hicolor"))) &&
             artwork::drawDemoPictures(root.filePath(QStringLiteral("demo/pictures")));
    }
    if (!ok) {
        // qPrintable turns the QStrings into local 8-bit C strings for fprintf.
        std::fprintf(stderr, "vtm-artwork: %s nach %s fehlgeschlagen\n", qPrintable(what), qPrintable(where));
        return 1;
    }
    return 0;
}
