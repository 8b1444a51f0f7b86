// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace vtm {

// The pictures of one folder as a new project takes them: the files directly in it (not in its
// sub-folders) whose names end in a readable picture type, ordered by file name as people count
// ("bild2" before "bild10"). Full paths; empty for a folder without pictures or that cannot be read.
QStringList folderPictures(const QString &folder);

// `paths` with every folder among them replaced by its folderPictures(), in place; files stay as
// they are. `emptyFolders`, when given, receives the folders that held no picture.
QStringList withFolderPictures(const QStringList &paths, QStringList *emptyFolders = nullptr);

} // namespace vtm
