// SPDX-License-Identifier: GPL-3.0-or-later
#include "folderscan.h"

#include "picturecaptions.h"
#include "picturetypes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vtm {

QStringList folderPictures(const QString &folder)
{
    // Only regular, readable files directly in the folder; for a folder that cannot be read QDir
    // yields an empty list.
    QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
    // All files are sorted before the suffix filter; the stable sort keeps QDir's order for names
    // that fileNameLess treats as equal.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return fileNameLess(a.fileName(), b.fileName());
    });
    QStringList pictures;
    for (const QFileInfo &file : std::as_const(files))
        if (hasReadablePictureSuffix(file.fileName()))
            pictures << file.absoluteFilePath();
    return pictures;
}

QStringList withFolderPictures(const QStringList &paths, QStringList *emptyFolders)
{
    QStringList expanded;
    for (const QString &path : paths) {
        // Anything that is not a directory, including a path that does not exist, passes through
        // unchanged.
        if (!QFileInfo(path).isDir()) {
            expanded << path;
            continue;
        }
        const QStringList pictures = folderPictures(path);
        // Empty folders are reported by their absolute path, whatever form `path` had.
        if (pictures.isEmpty() && emptyFolders)
            *emptyFolders << QFileInfo(path).absoluteFilePath();
        expanded << pictures;
    }
    return expanded;
}

} // namespace vtm
