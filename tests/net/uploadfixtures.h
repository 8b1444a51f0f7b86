// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A gallery made in a temporary folder, a job to upload it and an observer that records what
// the upload reported: shared by the upload tests over every protocol.

#include "ftptestserver.h"
#include "net/ftpupload.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace vtm::test {

// Bytes that a text-mode transfer or a lost chunk would change: line ends, NULs, all values.
inline QByteArray binaryContent(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i % 7 == 0 ? '\n' : i % 11 == 0 ? '\r' : random.bounded(256));
    return bytes;
}

// A generated gallery in a target folder: relative path -> content.
struct Gallery {
    QTemporaryDir dir;
    QList<QPair<QString, QByteArray>> files;
    QStringList paths;

    Gallery(const QString &baseName, const QStringList &names)
    {
        const QString pictures = baseName + QStringLiteral("_img/");
        quint32 seed = 1;
        files << qMakePair(baseName + QStringLiteral(".html"), binaryContent(3000, seed++));
        for (const QString &name : names) {
            files << qMakePair(pictures + QStringLiteral("tn_") + name, binaryContent(5000, seed++));
            files << qMakePair(pictures + name, binaryContent(180000, seed++));
            files << qMakePair(pictures + name + QStringLiteral(".html"), binaryContent(900, seed++));
        }
        for (const auto &[relative, content] : std::as_const(files)) {
            const QString path = dir.filePath(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            vtm::test::writeFile(path, content);
            paths << path;
        }
    }
    QString saveDir() const { return dir.path(); }
};

struct RecordingObserver : UploadObserver {
    QStringList started;
    QList<bool> finished;
    qint64 lastDone = -1;
    bool progressBeyondSize = false;
    std::function<bool(int started)> cancelWhen = [](int) { return false; };

    QStringList notices;
    int noticesBeforeFirstFile = -1;
    void fileStarted(int, const QString &path, qint64) override
    {
        if (started.isEmpty())
            noticesBeforeFirstFile = int(notices.size());
        started << path;
    }
    void notice(const QString &text) override { notices << text; }
    void fileProgress(qint64 done, qint64 size) override
    {
        lastDone = done;
        progressBeyondSize = progressBeyondSize || done > size;
    }
    void fileFinished(int, const QString &, bool ok) override { finished << ok; }
    bool cancelRequested() override { return cancelWhen(int(started.size())); }
};

inline UploadJob jobFor(const FtpTestServer &server, const Gallery &gallery, const QString &folder)
{
    UploadJob job;
    job.server = server.address();
    job.user = server.options().user;
    job.password = server.options().password;
    job.serverFolder = folder;
    job.saveDir = gallery.saveDir();
    job.files = gallery.paths;
    return job;
}

inline QString remote(const FtpTestServer &server, const QString &folder, const QString &relative)
{
    return QDir::cleanPath(server.root() + QLatin1Char('/') + folder + QLatin1Char('/') + relative);
}

inline void expectArrived(const FtpTestServer &server, const QString &folder, const Gallery &gallery,
                          int count)
{
    for (int i = 0; i < gallery.files.size(); ++i) {
        const QString path = remote(server, folder, gallery.files[i].first);
        if (i < count)
            EXPECT_TRUE(vtm::test::readFile(path) == gallery.files[i].second)
                << qPrintable(path) << " holds " << vtm::test::readFile(path).size() << " of "
                << gallery.files[i].second.size() << " bytes";
        else
            EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    }
}

// After an upload into an empty folder that ended early: what the result names as sent lies
// there whole. A file not named may have been put in place as the server died, before it said
// so; being new, it may also lie there in part under its own name (no page there links to it
// yet), but never the entry page, which visitors reach by the folder's address.
inline void expectOnlySentArrived(const FtpTestServer &server, const QString &folder, const Gallery &gallery,
                                  const QStringList &sent)
{
    for (int i = 0; i < gallery.files.size(); ++i) {
        const QString path = remote(server, folder, gallery.files[i].first);
        const QByteArray &content = gallery.files[i].second;
        if (sent.contains(gallery.paths[i]) || (i == 0 && QFileInfo::exists(path))) {
            EXPECT_TRUE(vtm::test::readFile(path) == content) << qPrintable(path);
        } else if (QFileInfo::exists(path)) {
            EXPECT_TRUE(content.startsWith(vtm::test::readFile(path))) << qPrintable(path);
        }
    }
}

} // namespace vtm::test
