// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vtm {

// One kind of picture file the converter reads.
struct PictureType {
    QString name;                // "JPEG"
    QString description;         // "JPEG-Dateien", as the file dialogs list it
    QStringList suffixes;        // lower case, without the point
    bool shownByBrowsers = true; // false: published as a JPEG made from it
    bool clip = false;           // a video: its poster stands for it, a web video is published
};

// Every kind of picture the converter reads, the clips last, in the order the dialogs and texts
// name them. The picture dialogs' filters, the help text, the list's drop handler and the folder
// scans all follow this list.
const QList<PictureType> &readablePictureTypes();

// The names of the still pictures joined for a German sentence: "JPEG, PNG, BMP, GIF, TIFF, WebP,
// HEIC oder AVIF".
QString readablePictureTypeNames();
// The same for the clips: "MP4, MOV, 3GP, WebM oder MKV".
QString readableClipTypeNames();

// Whether the file's name ends in a suffix of a readable type, in any case ("IMG_1.JPG").
bool hasReadablePictureSuffix(const QString &fileName);

// Whether a browser shows the file as it is; false for the readable types that no (or only one)
// browser shows, such as HEIC and TIFF. Names of no readable type count as shown: they are copied
// as they always were.
bool browsersShowPicture(const QString &fileName);

// Whether the file's name ends in the suffix of a clip type, in any case ("IMG_1.MOV").
bool isClipFile(const QString &fileName);

} // namespace vtm
