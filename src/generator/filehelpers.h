// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// True when a folder of that path exists (a plain file does not count). Blanks at both ends
// and one trailing slash or backslash are ignored.
bool folderExists(const QString &path);

// True when the path names a file whose length can be read; false for an empty path.
bool fileExists(const QString &path);

// The last piece of a path ('/' and '\' both split); without the extension when asked
// ("a.b.jpg" gives "a.b", "bild" stays "bild"). Empty for an empty path.
QString fileNamePart(const QString &path, bool withoutExtension = false);

} // namespace vtm
