#pragma once

#include <QByteArray>
#include <QString>

namespace vtm {

// Text of a file we read: UTF-8 when the bytes are valid UTF-8 (a character cut off at the very
// end is dropped), else Windows-1252, the code page files from the old platform were written in.
// A leading UTF-8 byte order mark is skipped.
QString decodeFileText(const QByteArray &bytes, bool *usedWindows1252 = nullptr);

// Windows-1252 as the platform maps it: the five unassigned bytes become the control characters
// of the same number.
QString fromWindows1252(QByteArrayView bytes);

} // namespace vtm
