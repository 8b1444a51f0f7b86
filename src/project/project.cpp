// SPDX-License-Identifier: GPL-3.0-or-later
#include "project.h"

#include "placing.h"

#include <QFileInfo>

namespace vtm {

PictureEntry newPictureEntry(const QString &folder, const QString &fileName)
{
    return PictureEntry{folder, fileName, fileName, QString()};
}

// The old converter's default install place; it never exists on this platform, so a new
// project starts with an empty converter path unless a user put the program there.
static const QString kDefaultIrfanView = QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe");

QString oldConverterPlaceIfPresent()
{
    return QFileInfo::exists(kDefaultIrfanView) ? kDefaultIrfanView : QString();
}

QString defaultWebAddress()
{
    return QStringLiteral("https://www.example.org/");
}

ProjectSettings defaultSettings(const QString &programFolder, const QString &previousTemplate)
{
    ProjectSettings s;
    s.cboPattern = QFileInfo::exists(designPath(programFolder, QStringLiteral("Standard")))
                       ? QStringLiteral("Standard")
                       : previousTemplate;
    s.txtBtnIdx = programFolder + QStringLiteral("/buttons/grau_uebersicht.png");
    s.txtBtnNext = programFolder + QStringLiteral("/buttons/grau_naechstes.png");
    s.txtBtnPrev = programFolder + QStringLiteral("/buttons/grau_vorheriges.png");
    s.SaveDir = programFolder;
    s.txtIrfanView = oldConverterPlaceIfPresent();
    s.txtLinkWeb = defaultWebAddress();
    return s;
}

} // namespace vtm
