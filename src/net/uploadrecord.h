// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vtm {

struct UploadJob;

// What arrived on one server folder by earlier uploads: every file sent whole, by its path below
// that folder, with its size and SHA-256. It lies in the user's data folder (never in the project
// file), one file per server, port, user and folder, and is written whole or not at all. A
// record that cannot be read counts as none, which costs a full upload, never a missing file.
class UploadRecord {
public:
    struct File {
        qint64 size = 0;
        QByteArray sha256;
        bool operator==(const File &) const = default;
    };

    // The record of the job's target; empty when there is none.
    static UploadRecord load(const UploadJob &job);
    // Where the records lie: "uploads" in the user's data folder.
    static QString folder();

    bool exists() const { return m_exists; }
    const QHash<QString, File> &files() const { return m_files; }
    void set(const QString &remotePath, const File &file) { m_files.insert(remotePath, file); }
    // True when the record held the path.
    bool remove(const QString &remotePath) { return m_files.remove(remotePath); }

    // Writes the record in one step; when that fails, the old record is removed, so that it can
    // never vouch for a file it no longer describes.
    bool save();

private:
    QString m_path;
    QString m_target; // server, port, user and folder the record speaks of
    bool m_exists = false;
    QHash<QString, File> m_files;
};

// The path of a file below the gallery's upload root, as the server folder will hold it.
QString remotePathOf(const QString &localPath, const QString &root);

// Which files of a job need sending, from the local files and the record alone; the server is
// asked later whether it still holds the rest.
struct UploadPlan {
    QStringList changed;   // local paths whose content the record does not vouch for
    QStringList unchanged; // local paths the record lists with their present content
    QStringList stale;     // remote paths of earlier uploads that are no longer part of the gallery
    QHash<QString, UploadRecord::File> local; // the content of every local file, by local path
    bool recordExists = false;
};
UploadPlan planUpload(const UploadJob &job, const UploadRecord &record);

} // namespace vtm
