// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturetypes.h"

#include <QFileInfo>

namespace vtm {

const QList<PictureType> &readablePictureTypes()
{
    static const QList<PictureType> types = {
        {QStringLiteral("JPEG"),
         QStringLiteral("JPEG-Dateien"),
         {QStringLiteral("jpeg"), QStringLiteral("jpg")}},
        {QStringLiteral("PNG"), QStringLiteral("PNG-Dateien"), {QStringLiteral("png")}},
        {QStringLiteral("BMP"), QStringLiteral("Bitmap-Dateien"), {QStringLiteral("bmp")}},
        {QStringLiteral("GIF"), QStringLiteral("GIF-Dateien"), {QStringLiteral("gif")}},
        {QStringLiteral("TIFF"),
         QStringLiteral("TIFF-Dateien"),
         {QStringLiteral("tif"), QStringLiteral("tiff")},
         false},
        {QStringLiteral("WebP"), QStringLiteral("WebP-Dateien"), {QStringLiteral("webp")}},
        {QStringLiteral("HEIC"),
         QStringLiteral("HEIC/HEIF-Dateien"),
         {QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("hif")},
         false},
        {QStringLiteral("AVIF"), QStringLiteral("AVIF-Dateien"), {QStringLiteral("avif")}},
    };
    return types;
}

QString readablePictureTypeNames()
{
    QStringList names;
    for (const PictureType &type : readablePictureTypes())
        names << type.name;
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + last;
}

namespace {

const PictureType *typeOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    for (const PictureType &type : readablePictureTypes())
        if (type.suffixes.contains(suffix))
            return &type;
    return nullptr;
}

} // namespace

bool hasReadablePictureSuffix(const QString &fileName)
{
    return typeOf(fileName) != nullptr;
}

bool browsersShowPicture(const QString &fileName)
{
    const PictureType *type = typeOf(fileName);
    return !type || type->shownByBrowsers;
}

} // namespace vtm
