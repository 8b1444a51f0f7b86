// SPDX-License-Identifier: GPL-3.0-or-later
#include "uploadrecord.h"

#include "ftpupload.h"
#include "project/atomicfile.h"
#include "project/filestamp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

namespace vtm {

namespace {

// Both are written into each record and checked on load, so a record of another format or version
// reads as none.
constexpr auto kFormat = "vignettarium-upload-record";
constexpr int kVersion = 1;

// The key joins protocol, lowercased host, port, user and normalised folder, so differently
// spelled addresses of one target share one record.
QString targetKey(const UploadJob &job)
{
    const ServerAddress address = parseServerAddress(job.server);
    const int protocol = int(address.protocol);
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(protocol)
        .arg(address.host.toLower())
        .arg(address.port)
        .arg(job.user, normaliseServerFolder(job.serverFolder));
}

} // namespace

QString UploadRecord::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/uploads");
}

UploadRecord UploadRecord::load(const UploadJob &job)
{
    UploadRecord record;
    const QString key = targetKey(job);
    record.m_target = key;
    // The file is named by the first 32 hex digits of the key's SHA-256, so user and server do not
    // show in the name; the full key stored inside catches a collision.
    const QByteArray name = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    record.m_path =
        folder() + QLatin1Char('/') + QString::fromLatin1(name.left(32)) + QStringLiteral(".json");
    QFile file(record.m_path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // A record of another format, version or target is treated as none.
    if (root.value("format").toString() != QLatin1String(kFormat) ||
        root.value("version").toInt() != kVersion || root.value("target").toString() != key)
        return record;
    const QJsonObject files = root.value("files").toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QJsonObject o = it.value().toObject();
        bool ok = false;
        // Sizes are stored as strings, because JSON numbers are doubles and cannot hold every
        // qint64 exactly.
        const qint64 size = o.value("size").toString().toLongLong(&ok);
        const QByteArray sha = QByteArray::fromHex(o.value("sha256").toString().toLatin1());
        // One malformed entry voids the whole record, so every file counts as changed: a full
        // upload, but no skipped file.
        if (!ok || size < 0 || sha.size() != 32 || it.key().isEmpty()) {
            record.m_files.clear();
            return record;
        }
        record.m_files.insert(it.key(), File{size, sha});
    }
    record.m_exists = true;
    return record;
}

bool UploadRecord::save()
{
    QJsonObject files;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it)
        files.insert(it.key(), QJsonObject{{"size", QString::number(it->size)},
                                           {"sha256", QString::fromLatin1(it->sha256.toHex())}});
    // The uploads folder may not exist before the first save.
    QDir().mkpath(QFileInfo(m_path).path());
    const QJsonObject root{
        {"format", QLatin1String(kFormat)}, {"version", kVersion}, {"target", m_target}, {"files", files}};
    if (writeFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact))) {
        m_exists = true;
        return true;
    }
    // With the old record gone, the next load finds none, and the files it listed are sent again.
    QFile::remove(m_path);
    return false;
}

QString remotePathOf(const QString &localPath, const QString &root)
{
    const QString sub = uploadSubFolder(localPath, root);
    const QString name = uploadFileName(localPath);
    // A file directly in the root keeps just its name, e.g. "p.jpg"; others become "sub/p.jpg".
    return sub.isEmpty() ? name : sub + QLatin1Char('/') + name;
}

UploadPlan planUpload(const UploadJob &job, const UploadRecord &record)
{
    UploadPlan plan;
    plan.recordExists = record.exists();
    const QString root = uploadRoot(job.files, job.saveDir);
    QSet<QString> current;
    for (const QString &path : job.files) {
        const QString remote = remotePathOf(path, root);
        current.insert(remote);
        const UploadRecord::File local{QFileInfo(path).size(), fileSha256(path)};
        plan.local.insert(path, local);
        const auto it = record.files().constFind(remote);
        // A file counts as unchanged only with a non-empty hash and a size and hash equal to the
        // record's; anything else is sent.
        if (!local.sha256.isEmpty() && it != record.files().cend() && *it == local)
            plan.unchanged << path;
        else
            plan.changed << path;
    }
    for (auto it = record.files().cbegin(); it != record.files().cend(); ++it) {
        // Recorded paths that no current file maps to are stale; sorting gives them a stable
        // order.
        if (!current.contains(it.key()))
            plan.stale << it.key();
    }
    plan.stale.sort();
    return plan;
}

} // namespace vtm
