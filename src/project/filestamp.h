// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vtm {

// What tells a file's content apart from one run to the next without reading it: its size and
// modification time in nanoseconds. Where the time cannot be trusted (a file changed so recently
// that another change could still share its time, also on a file system that keeps coarse
// times), the content's SHA-256 is kept as well and compared instead of trusting the time.
struct FileStamp {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    QByteArray sha256; // empty when the time alone tells

    bool operator==(const FileStamp &) const = default;
};

// The stamp of a regular file now; empty when it cannot be read.
std::optional<FileStamp> stampFile(const QString &path);
// True when the file still has the stamp's size and time; its content is not read.
bool sizeAndTimeMatch(const FileStamp &stamp, const QString &path);
// True when the file is still what `stamp` describes.
bool stampStillMatches(const FileStamp &stamp, const QString &path);

// SHA-256 of a file's content; empty when it cannot be read.
QByteArray fileSha256(const QString &path);

} // namespace vtm
