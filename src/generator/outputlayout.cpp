// SPDX-License-Identifier: GPL-3.0-or-later
#include "outputlayout.h"

#include "filehelpers.h"
#include "imaging/picturetypes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace vtm {

namespace {

// Derives the names of every file the run writes for a picture, and gives each picture entry a
// name that no other entry's files collide with. OutputLayout's methods turn one output name into
// its original, screen copy, thumbnail and extra-format names. assignOutputNames gathers all of
// these for each candidate and checks them against a table of names already owned. Paths are
// compared by pathKey: the canonical path when the file exists, which resolves symbolic links,
// else the cleaned absolute path.
QString pathKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString numberedName(const QString &name, int n)
{
    // A dot at position 0 counts as no extension: "a.jpg" with 2 gives "a-2.jpg", and ".htaccess"
    // gives ".htaccess-2".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('-') + QString::number(n);
    if (dot <= 0)
        return name + suffix;
    return name.left(dot) + suffix + name.mid(dot);
}

} // namespace

QString plainName(QString name)
{
    return name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

bool samePath(const QString &a, const QString &b)
{
    return pathKey(a) == pathKey(b);
}

QString OutputLayout::indexPageName(int page) const
{
    // A one-page gallery gets the bare base name; otherwise pages are numbered from 1, as in
    // baseName1.html.
    if (pageCount <= 1)
        return baseName + QLatin1String(".html");
    return baseName + QString::number(page) + QLatin1String(".html");
}

QString OutputLayout::indexPagePath(int page) const
{
    return saveDir + QLatin1Char('/') + indexPageName(page);
}

bool OutputLayout::isClip(const QString &outputName)
{
    return isClipFile(outputName);
}

bool OutputLayout::originalConverted(const QString &outputName) const
{
    return !isClip(outputName) && (convertedOriginals || !browsersShowPicture(outputName));
}

QString OutputLayout::originalName(const QString &outputName) const
{
    // A clip's original is served as an .mp4 web video, whatever the clip's own format.
    if (isClip(outputName))
        return fileNamePart(outputName, true) + QLatin1String(".mp4");
    // A converted original keeps its full name and gains .jpg, so "a.png" becomes "a.png.jpg" and
    // cannot clash with an "a.jpg" source.
    return originalConverted(outputName) ? outputName + QLatin1String(".jpg") : outputName;
}

QString OutputLayout::screenCopyName(const QString &outputName, int factor)
{
    // The factor is in tenths: 15 gives "@1.5x.jpg", and 20 gives "@2.0x.jpg".
    return outputName + QLatin1Char('@') + QString::number(factor / 10) + QLatin1Char('.') +
           QString::number(factor % 10) + QLatin1String("x.jpg");
}

QString OutputLayout::thumbnailName(const QString &outputName) const
{
    return prefix + fileNamePart(outputName, true) + QLatin1String(".jpg");
}

QString OutputLayout::thumbnail2xName(const QString &outputName) const
{
    return prefix + fileNamePart(outputName, true) + QLatin1String("@2x.jpg");
}

QString OutputLayout::extraName(const QString &jpegName, ExtraFormat format)
{
    const QLatin1String jpg(".jpg");
    // Only a trailing .jpg is replaced by the format's suffix; any other name keeps its whole
    // text.
    return (jpegName.endsWith(jpg) ? jpegName.chopped(jpg.size()) : jpegName) + extraFormatSuffix(format);
}

QStringList assignOutputNames(const OutputLayout &layout, const QList<SharedImage> &sharedImages,
                              const QList<PictureEntry> &pictures)
{
    // Lists every file a candidate name would produce under this layout; only the JPEGs the
    // converter writes get extra-format siblings.
    const auto namesOf = [&layout](const QString &name) {
        QStringList names;
        QStringList jpegs; // the files our converter writes, which get the extra formats beside them
        if (!layout.thumbnailsOnly) {
            names << layout.originalName(name);
            if (layout.originalConverted(name))
                jpegs << layout.originalName(name);
        }
        if (!layout.thumbnailsOnly && layout.screenCopies) {
            for (const int factor : OutputLayout::kScreenFactors) {
                names << OutputLayout::screenCopyName(name, factor);
                jpegs << OutputLayout::screenCopyName(name, factor);
            }
        }
        if (layout.picturePages)
            names << OutputLayout::pageName(name);
        if (layout.thumbnails) {
            names << layout.thumbnailName(name);
            jpegs << layout.thumbnailName(name);
        }
        if (layout.thumbnails2x) {
            names << layout.thumbnail2xName(name);
            jpegs << layout.thumbnail2xName(name);
        }
        for (const QString &jpeg : std::as_const(jpegs)) {
            for (const ExtraFormat format : layout.extraFormats)
                names << OutputLayout::extraName(jpeg, format);
        }
        return names;
    };

    QHash<QString, QString> owner; // file name in the picture folder -> source that writes it
    const auto reserve = [&owner](const QString &name, const QString &source) {
        if (!name.isEmpty() && !owner.contains(name))
            owner.insert(name, source);
    };
    // Shared images and (without own folder) index pages share the folder with the pictures.
    for (const SharedImage &image : sharedImages)
        reserve(fileNamePart(image.path), pathKey(image.path));
    if (!layout.ownFolder) {
        for (int p = 1; p <= layout.pageCount; ++p)
            reserve(layout.indexPageName(p), QStringLiteral("<index>"));
    }

    // Pictures already inside the picture folder come first, so their own file names are reserved
    // before any other entry is named.
    const QString folderKey = pathKey(layout.pictureFolder);
    QList<int> order;
    for (int i = 0; i < pictures.size(); ++i) {
        if (pathKey(pictures[i].FilePath) == folderKey) {
            order << i;
            // The source itself is no output of the run, but nothing may overwrite it.
            reserve(pictures[i].FileName, pathKey(pictures[i].fullPath()));
        }
    }
    for (int i = 0; i < pictures.size(); ++i) {
        if (pathKey(pictures[i].FilePath) != folderKey)
            order << i;
    }

    // Every entry gets names of its own, even when two entries reach one file (the same path
    // twice, a link): each has its own page, title and place in the navigation.
    QStringList result(pictures.size());
    for (const int i : order) {
        const QString source = pathKey(pictures[i].fullPath());
        const QString entry = QStringLiteral("<entry %1>").arg(i);
        // A name is free when no one owns it, or when its owner is this same source file or this
        // entry; another entry reaching the same file still counts as foreign.
        const auto isFree = [&](const QString &candidate) {
            for (const QString &n : namesOf(candidate)) {
                const auto o = owner.constFind(n);
                if (o != owner.cend() && *o != source && *o != entry)
                    return false;
            }
            return true;
        };
        const QString own = plainName(pictures[i].FileName);
        QString candidate = own;
        // Numbering starts at 2: if "a.jpg" collides, "a-2.jpg" and then "a-3.jpg" are tried until
        // all of its names are free.
        for (int n = 2; !isFree(candidate); ++n)
            candidate = numberedName(own, n);
        // The entry takes over all its names, overwriting a source reservation, so later entries
        // see them as taken.
        for (const QString &n : namesOf(candidate))
            owner.insert(n, entry);
        result[i] = candidate;
    }
    return result;
}

} // namespace vtm
