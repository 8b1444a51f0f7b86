// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vtm {

// Text of a file we read, line by line: UTF-8 where a line is valid UTF-8 (a character cut off at
// the very end is dropped), else Windows-1252, the code page files from the old platform were
// written in. A leading UTF-8 byte order mark is skipped; a UTF-16 one (either byte order) reads
// the file as UTF-16. NUL characters are dropped. `usedWindows1252` tells whether any line was
// read as Windows-1252.
QString decodeFileText(const QByteArray &bytes, bool *usedWindows1252 = nullptr);

// The lines of a text ended by LF or CRLF, without their ends; a last line without an end counts.
QList<QByteArray> splitLines(const QByteArray &bytes);

// Windows-1252 as the platform maps it: the five unassigned bytes become the control characters
// of the same number.
QString fromWindows1252(QByteArrayView bytes);

} // namespace vtm
