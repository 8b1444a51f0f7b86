// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestamp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace vtm {

namespace {

// A change made this close to the stamp could leave the same time behind, also where the file
// system keeps times in steps of two seconds.
constexpr qint64 kRacyWindowNs = 3'000'000'000;

struct Stat {
    qint64 size;
    qint64 mtimeNs;
};

std::optional<Stat> statFile(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return Stat{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

} // namespace

QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

std::optional<FileStamp> stampFile(const QString &path)
{
    const std::optional<Stat> before = statFile(path);
    if (!before)
        return std::nullopt;
    FileStamp stamp{before->size, before->mtimeNs, {}};
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    if (stamp.mtimeNs > nowNs - kRacyWindowNs) {
        stamp.sha256 = fileSha256(path);
        // A file that changed while it was read has no stamp worth keeping.
        const std::optional<Stat> after = statFile(path);
        if (stamp.sha256.isEmpty() || !after || after->size != before->size ||
            after->mtimeNs != before->mtimeNs)
            return std::nullopt;
    }
    return stamp;
}

bool sizeAndTimeMatch(const FileStamp &stamp, const QString &path)
{
    const std::optional<Stat> now = statFile(path);
    return now && now->size == stamp.size && now->mtimeNs == stamp.mtimeNs;
}

bool stampStillMatches(const FileStamp &stamp, const QString &path)
{
    return sizeAndTimeMatch(stamp, path) && (stamp.sha256.isEmpty() || fileSha256(path) == stamp.sha256);
}

} // namespace vtm
