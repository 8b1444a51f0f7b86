// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/germanqt.h"

#include "project/programfolder.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vtm {

// Tries Qt's own translation folder first, then the "translations" folder beside the program; the
// first folder whose "qtbase_de" file both loads and installs ends the search.
bool installGermanQtTexts(QCoreApplication &app)
{
    // Parented to the application, so an installed translator lives as long as the application
    // does; when no folder works it is deleted below.
    auto *translator = new QTranslator(&app);
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               programFolder() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (translator->load(QStringLiteral("qtbase_de"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}

void useGermanLocale()
{
    // Only QLocale objects made after this call take the new default, so it must run before
    // widgets that format dates or numbers are built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

} // namespace vtm
