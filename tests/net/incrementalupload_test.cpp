// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads that send only what changed, against a real FTP server and a real sshd: the server's
// own log counts what arrived.
#include "ftptestserver.h"
#include "net/uploadrecord.h"
#include "project/filestamp.h"
#include "sftptestserver.h"
#include "uploadfixtures.h"

#include <QDirIterator>
#include <QFile>

#include <memory>

#include <gtest/gtest.h>

using namespace vtm;
using namespace vtm::test;

namespace {

// One server of either kind, seen through what the tests need of it.
class Server {
public:
    // Exactly one of m_sftp and m_ftp is ever set, and every method below chooses by testing
    // m_sftp, so the null pointer of the other kind is never used.
    explicit Server(bool sftp)
    {
        if (sftp)
            m_sftp = std::make_unique<SftpTestServer>();
        else
            m_ftp = std::make_unique<FtpTestServer>();
    }
    bool running() const { return m_sftp ? m_sftp->running() : m_ftp->running(); }
    // useRecord is set, so each upload with this job consults what earlier uploads recorded; an
    // SFTP job gets an empty password, and its server folder is the server's root itself, while
    // FTP uploads into "/web".
    UploadJob job(const Gallery &gallery) const
    {
        UploadJob job;
        job.server = m_sftp ? m_sftp->address() : m_ftp->address();
        job.user = m_sftp ? m_sftp->user() : m_ftp->options().user;
        job.password = m_sftp ? QString() : m_ftp->options().password;
        job.serverFolder = folder();
        job.saveDir = gallery.saveDir();
        job.files = gallery.paths;
        job.useRecord = true;
        return job;
    }
    // Where a file of the gallery lands on this machine.
    QString arrived(const QString &relative) const
    {
        return m_sftp ? m_sftp->root() + QLatin1Char('/') + relative : remote(*m_ftp, folder(), relative);
    }
    // What was stored so far, below the upload folder: the FTP server logs each STOR; of sshd
    // the files tell, by a time that changed since the last look.
    QStringList stored() const
    {
        // For sshd the list is built by looking: every file whose mtimeNs differs from the one
        // seen at the last call, or that was never seen, is appended to m_stored, so the list
        // grows across calls the way the FTP log does. A file written twice between two calls
        // counts once, which is why the tests call this after each upload.
        if (m_sftp) {
            QDirIterator it(m_sftp->root(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // A file that cannot be stamped takes the mtime of a default FileStamp, and is
                // still compared like any other.
                const qint64 time = stampFile(path).value_or(FileStamp{}).mtimeNs;
                // -1 as the default means a path seen for the first time is counted unless its
                // time happens to equal -1.
                if (m_seen.value(path, -1) != time)
                    m_stored << QDir(m_sftp->root()).relativeFilePath(path);
                m_seen.insert(path, time);
            }
            return m_stored;
        }
        // The FTP log names paths below the server root; each is made relative to the upload
        // folder, e.g. "web/index.html" becomes "index.html" with folder "/web".
        QStringList paths;
        for (const QString &path : m_ftp->stored())
            paths << QDir(m_ftp->root() + folder()).relativeFilePath(m_ftp->root() + QLatin1Char('/') + path);
        return paths;
    }

private:
    QString folder() const { return m_sftp ? m_sftp->root() : QStringLiteral("/web"); }
    std::unique_ptr<FtpTestServer> m_ftp;
    std::unique_ptr<SftpTestServer> m_sftp;
    // Mutable because stored() is const yet must remember what it saw and reported.
    mutable QHash<QString, qint64> m_seen;
    mutable QStringList m_stored;
};

// The parameter is true for SFTP, false for FTP.
class IncrementalUpload : public ::testing::TestWithParam<bool> {};

// Each call gets a fresh observer; cancelWhen is installed only when given, so an empty function
// never cancels.
UploadResult upload(const UploadJob &job, const std::function<bool(int)> &cancelWhen = {})
{
    RecordingObserver observer;
    if (cancelWhen)
        observer.cancelWhen = cancelWhen;
    return uploadFiles(job, observer);
}

// files[i].first is the path below the upload folder, used for server.arrived(), while
// gallery.paths[i] is the local path the upload reports in sent and skipped.
QString relativeOf(const Gallery &gallery, int i)
{
    return gallery.files[i].first;
}

TEST_P(IncrementalUpload, SendsOnlyWhatTheServerDoesNotHoldAlready)
{
    Server server(GetParam());
    ASSERT_TRUE(server.running());
    Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b b.jpg")});
    UploadJob job = server.job(gallery);

    UploadResult result = upload(job);
    ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    // The first upload has no record to go by, so every file of the gallery is stored.
    EXPECT_EQ(server.stored().size(), gallery.files.size());

    // Nothing changed: nothing is sent.
    result = upload(job);
    ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    EXPECT_EQ(result.filesSent, 0);
    // With nothing changed, every path is reported as skipped, in the gallery's order.
    EXPECT_EQ(result.skipped, gallery.paths);
    EXPECT_EQ(server.stored().size(), gallery.files.size());

    // One changed file, of the same size: that one alone.
    QByteArray changed = gallery.files[2].second;
    // Flipping the lowest bit of byte 10 keeps the size, so the size alone cannot show that file 2
    // changed.
    changed[10] = char(changed[10] ^ 1);
    test::writeFile(gallery.paths[2], changed);
    // The count before the upload lets mid(before) yield only what this upload stored.
    const qsizetype before = server.stored().size();
    result = upload(job);
    EXPECT_EQ(result.sent, QStringList{gallery.paths[2]});
    EXPECT_EQ(server.stored().mid(before), QStringList{relativeOf(gallery, 2)});
    EXPECT_TRUE(test::readFile(server.arrived(relativeOf(gallery, 2))) == changed);

    // The server lost one file and holds another cut short: both go again.
    QFile::remove(server.arrived(relativeOf(gallery, 1)));
    QFile cut(server.arrived(relativeOf(gallery, 4)));
    ASSERT_TRUE(cut.resize(100));
    result = upload(job);
    EXPECT_EQ(result.sent, (QStringList{gallery.paths[1], gallery.paths[4]}));
    EXPECT_TRUE(test::readFile(server.arrived(relativeOf(gallery, 4))) == gallery.files[4].second);

    // Asked for all: all.
    job.onlyChanged = false;
    result = upload(job);
    EXPECT_EQ(result.sent, gallery.paths);
}

TEST_P(IncrementalUpload, StaleFilesAreListedAndRemovedOnlyWhenAsked)
{
    Server server(GetParam());
    ASSERT_TRUE(server.running());
    Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    UploadJob job = server.job(gallery);
    ASSERT_EQ(upload(job).status, UploadResult::Status::Completed);

    // Picture b left the gallery.
    job.files = gallery.paths.mid(0, 4);
    const QStringList gone = {relativeOf(gallery, 4), relativeOf(gallery, 5), relativeOf(gallery, 6)};
    UploadResult result = upload(job);
    EXPECT_EQ(result.filesSent, 0);
    // The stale list comes in the order 5, 6, 4, not the gallery's; the join in the message shows
    // the real order on failure.
    EXPECT_EQ(result.stale, (QStringList{gone[1], gone[2], gone[0]})) << qPrintable(result.stale.join(' '));
    EXPECT_TRUE(result.deleted.isEmpty());
    for (const QString &file : gone)
        EXPECT_TRUE(QFile::exists(server.arrived(file))) << qPrintable(file);

    // Only with deleteStale set are the three files removed, while the four kept files stay.
    job.deleteStale = true;
    result = upload(job);
    EXPECT_EQ(result.deleted.size(), 3);
    for (const QString &file : gone)
        EXPECT_FALSE(QFile::exists(server.arrived(file))) << qPrintable(file);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QFile::exists(server.arrived(relativeOf(gallery, i))));
    // Once deleted, a further upload finds nothing stale.
    EXPECT_TRUE(upload(job).stale.isEmpty());
}

TEST_P(IncrementalUpload, ACancelledUploadRecordsOnlyWhatArrived)
{
    Server server(GetParam());
    ASSERT_TRUE(server.running());
    Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    const UploadJob job = server.job(gallery);
    // Cancelling once the second file has started leaves at least one file unsent.
    const UploadResult first = upload(job, [](int started) { return started >= 2; });
    ASSERT_EQ(first.status, UploadResult::Status::Cancelled);
    ASSERT_LT(first.sent.size(), gallery.paths.size());
    QStringList missing = gallery.paths;
    for (const QString &path : first.sent)
        missing.removeOne(path);
    const UploadResult rest = upload(job);
    EXPECT_EQ(rest.status, UploadResult::Status::Completed);
    // The record holds only what arrived before the cancel: those are skipped and the rest are
    // sent, both in list order.
    EXPECT_EQ(rest.skipped, first.sent);
    EXPECT_EQ(rest.sent, missing);
}

// Each test of the suite runs once per server kind, named Ftp and Sftp.
INSTANTIATE_TEST_SUITE_P(FtpAndSftp, IncrementalUpload, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Sftp" : "Ftp"; });

TEST(SftpUpload, AKnownHostReceivesTheGalleryAndAnUnknownOneIsRefused)
{
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "known" : "unknown");
        // The flag given to the server decides whether its host key is known to the upload.
        SftpTestServer server(known);
        ASSERT_TRUE(server.running());
        Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg")});
        UploadJob job;
        job.server = server.address();
        job.user = server.user();
        // A subfolder below the root, which the upload must create.
        job.serverFolder = server.root() + QStringLiteral("/galerie");
        job.saveDir = gallery.saveDir();
        job.files = gallery.paths;
        const UploadResult result = upload(job);
        if (known) {
            EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
            for (const auto &[relative, content] : gallery.files)
                EXPECT_TRUE(test::readFile(server.root() + QStringLiteral("/galerie/") + relative) ==
                            content);
        } else {
            EXPECT_EQ(result.status, UploadResult::Status::ConnectionFailed);
            EXPECT_TRUE(result.hostKeyRefused);
            EXPECT_EQ(result.detail, unknownHostKeyMessage(QStringLiteral("127.0.0.1")));
            // The refused host gets no folder, so the refusal comes before anything is written.
            EXPECT_FALSE(QFileInfo::exists(server.root() + QStringLiteral("/galerie")));
        }
    }
}

} // namespace
