// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

struct PictureEntry {
    QString FilePath; // folder without trailing '/', "" for the root folder
    QString FileName;
    QString FileTitle;
    QString FileDesc; // line breaks are "\r\n"

    QString fullPath() const { return FilePath + QLatin1Char('/') + FileName; }
    bool operator==(const PictureEntry &) const = default;
};

// A new list entry for a chosen file: the title starts as the file name.
PictureEntry newPictureEntry(const QString &folder, const QString &fileName);

} // namespace vtm
