// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/extraformats.h"
#include "project/pictureentry.h"

#include <QList>

#include <QString>
#include <QStringList>

#include <array>

namespace vtm {

// A picture of the pages' own (a button, the background), copied into the picture folder.
struct SharedImage {
    bool used = false;
    QString path;
};

// Where a run puts everything and what it calls it.
struct OutputLayout {
    QString saveDir;  // S, without a trailing slash
    QString baseName; // B
    QString prefix;   // P, the thumbnail prefix
    bool ownFolder = false;
    QString pictureFolder; // S, or S/B_img with own folder
    QString folderPrefix;  // "B_img/" with own folder, else empty: index pages' way in
    bool thumbnails = false;
    bool thumbnailsOnly = false;
    bool thumbnails2x = false; // each thumbnail also at twice its size
    bool convertedOriginals = false;
    // Made beside every JPEG of our own converter (thumbnails and converted copies), in this order.
    QList<ExtraFormat> extraFormats;
    // Each converted copy also at these times its size (in tenths), for larger screens: the copy
    // as set serves phones and small laptops, 1.5 times Full-HD and high-density laptop screens,
    // 2.5 times a 4K screen. Only those no larger than the original are made.
    bool screenCopies = false;
    static constexpr std::array kScreenFactors{15, 25};
    bool popupWindows = false;
    bool picturePages = false;
    int perPage = 1;
    int perRow = 1;
    int pictureCount = 0;
    int pageCount = 0;

    // The index page of page p (1-based) that shows picture i.
    int pageOf(int pictureIndex) const { return pictureIndex / perPage + 1; }
    QString indexPageName(int page) const;
    QString indexPagePath(int page) const;
    QString pictureFolderPath(const QString &name) const { return pictureFolder + QLatin1Char('/') + name; }

    // Names of one picture's files, from its output name.
    QString thumbnailName(const QString &outputName) const;
    QString thumbnail2xName(const QString &outputName) const;
    // The picture the pages open: a JPEG where the copies are converted or where browsers do not
    // show the original ("IMG_1.heic.jpg"); a clip's web video ("IMG_2.mp4" of "IMG_2.mov").
    QString originalName(const QString &outputName) const;
    // Whether the original is published as a JPEG made from it (never a clip).
    bool originalConverted(const QString &outputName) const;
    // Whether the picture is a clip: its poster makes the thumbnails, its web video is the copy.
    static bool isClip(const QString &outputName);
    // The copy at `factor` tenths of the copy's size: "a.jpg@1.5x.jpg" beside "a.jpg.jpg".
    static QString screenCopyName(const QString &outputName, int factor);
    static QString pageName(const QString &outputName) { return outputName + QLatin1String(".html"); }
    // The file of `format` beside a JPEG: its name without ".jpg" and the format's suffix
    // (tn_a.jpg gives tn_a.avif, a.png.jpg gives a.png.avif).
    static QString extraName(const QString &jpegName, ExtraFormat format);
    bool hasExtraFormat(ExtraFormat format) const { return extraFormats.contains(format); }
};

// One output name per picture: its FileName, unless another source file would write or be
// linked under the same names; the later one then gets "name-2.ext" (then -3 ...). A picture
// that already lies in the picture folder keeps its own name, so that no source is overwritten.
// Every entry has names of its own, also when it reaches the same file as another. A slash in a name becomes
// "_" (as in the base name and the prefix), so that nothing is written outside the target folder.
// `sharedImages` are those the run copies into the picture folder.
QStringList assignOutputNames(const OutputLayout &layout, const QList<SharedImage> &sharedImages,
                              const QList<PictureEntry> &pictures);

// A name from the project file, which may come from anywhere, for a file in the target folder: a
// slash becomes "_", so that nothing is written outside it.
QString plainName(QString name);

// True when both paths name the same file (or would, once it exists).
bool samePath(const QString &a, const QString &b);

} // namespace vtm
