// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturetypes.h"

#include <QFileInfo>

namespace vtm {

const QList<PictureType> &readablePictureTypes()
{
    // Built once, on the first call. The list is const and never changes, so the pointers typeOf
    // hands out into it stay valid. A fourth field of false marks types browsers don't show, and a
    // fifth of true marks clips.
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
        {QStringLiteral("MP4"),
         QStringLiteral("MP4-Videos"),
         {QStringLiteral("mp4"), QStringLiteral("m4v")},
         false,
         true},
        {QStringLiteral("MOV"), QStringLiteral("QuickTime-Videos"), {QStringLiteral("mov")}, false, true},
        {QStringLiteral("3GP"), QStringLiteral("3GP-Videos"), {QStringLiteral("3gp")}, false, true},
        {QStringLiteral("WebM"), QStringLiteral("WebM-Videos"), {QStringLiteral("webm")}, false, true},
        {QStringLiteral("MKV"), QStringLiteral("Matroska-Videos"), {QStringLiteral("mkv")}, false, true},
    };
    return types;
}

namespace {

QString typeNames(bool clips)
{
    QStringList names;
    for (const PictureType &type : readablePictureTypes())
        if (type.clip == clips)
            names << type.name;
    // The last name is joined with " oder " and the rest with commas: for the clips this gives
    // "MP4, MOV, 3GP, WebM oder MKV".
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" oder ") + last;
}

const PictureType *typeOf(const QString &fileName)
{
    // Only the part after the last point counts, lower-cased: "IMG_1.JPG" gives "jpg".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The first type that lists the suffix wins.
    for (const PictureType &type : readablePictureTypes())
        if (type.suffixes.contains(suffix))
            return &type;
    // A name with no suffix, or with one no type lists, gives null.
    return nullptr;
}

} // namespace

QString readablePictureTypeNames()
{
    return typeNames(false);
}

QString readableClipTypeNames()
{
    return typeNames(true);
}

bool hasReadablePictureSuffix(const QString &fileName)
{
    return typeOf(fileName) != nullptr;
}

bool browsersShowPicture(const QString &fileName)
{
    const PictureType *type = typeOf(fileName);
    // Unknown names count as shown: "a.txt" gives true, while "a.heic" and "a.tif" give false.
    return !type || type->shownByBrowsers;
}

bool isClipFile(const QString &fileName)
{
    const PictureType *type = typeOf(fileName);
    // True only for a known type marked as a clip; unknown names are not clips.
    return type && type->clip;
}

} // namespace vtm
