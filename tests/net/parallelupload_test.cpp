// SPDX-License-Identifier: GPL-3.0-or-later
// Uploads over several connections against real servers on 127.0.0.1: a pyftpdlib server that
// logs what it does with files (stores, broken-off transfers, renames), with TLS, one that drops
// the line in the middle of a file, one that answers 421 once, one that cannot rename, and sshd.
#include "ftptestserver.h"
#include "net/uploadorder.h"
#include "sftptestserver.h"
#include "testsupport.h"
#include "uploadfixtures.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vtm;
using namespace vtm::test;

namespace {

const QString kTemp = QStringLiteral(".vtm-teil");

QStringList pictureNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("bild %1.jpg").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Every file of the gallery lies on the server byte for byte, and nothing else but folders.
void expectExactly(const QString &serverFolder, const Gallery &gallery)
{
    QStringList expected;
    for (const auto &[relative, content] : gallery.files) {
        expected << relative;
        const QString path = serverFolder + QLatin1Char('/') + relative;
        EXPECT_TRUE(readFile(path) == content)
            << qPrintable(path) << " holds " << readFile(path).size() << " of " << content.size() << " bytes";
    }
    QStringList found;
    QDirIterator it(serverFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(serverFolder).relativeFilePath(it.next());
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected); // no temporary copy left behind
}

struct FileHistory {
    QList<std::pair<qint64, qint64>> transfers; // start and end of each transfer into the file
    int renames = 0;
    int direct = 0; // transfers under the file's own name
};

// What the server's log tells per final name, from its `from`th line on: each transfer
// beginning where the one before broke off, and how the file was put in place.
QHash<QString, FileHistory> histories(const FtpTestServer &server, qsizetype from = 0)
{
    QHash<QString, FileHistory> result;
    QHash<QString, qint64> started;
    const auto finalOf = [&result](QString path, bool count = false) {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        QString name = path.mid(slash + 1);
        if (!(name.startsWith(QLatin1Char('.')) && name.endsWith(kTemp))) {
            if (count)
                ++result[path].direct;
            return path;
        }
        return path.left(slash + 1) + name.mid(1, name.size() - 1 - kTemp.size());
    };
    for (const QString &line : server.events().mid(from)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        const QString &what = parts.first();
        const QString path = parts.mid(1, parts.size() - 2).join(QLatin1Char(' '));
        const qint64 number = parts.last().toLongLong();
        if (what == QLatin1String("STOR") || what == QLatin1String("APPE")) {
            started.insert(finalOf(path, true), number);
        } else if (what == QLatin1String("DONE") || what == QLatin1String("PART")) {
            const QString name = finalOf(path);
            if (started.contains(name))
                result[name].transfers << std::pair(started.take(name), number);
        } else if (what == QLatin1String("RNTO")) {
            // "RNTO from to": the names hold blanks, the temporary one ends in the marker.
            const QString rest = line.mid(5);
            const qsizetype cut = rest.indexOf(kTemp + QLatin1Char(' '));
            EXPECT_GE(cut, 0) << qPrintable(line);
            const QString to = rest.mid(cut + kTemp.size() + 1);
            EXPECT_EQ(finalOf(rest.left(cut + kTemp.size())), to);
            ++result[to].renames;
        }
    }
    return result;
}

// No byte that had arrived was sent again, and every file was put in place once, whole. A file
// the server held before (`held`) and the entry page go up under a temporary name and are
// renamed into place, so no visitor sees them half written; a new one, which no page on the
// server links to yet, goes up under its own name.
void expectSentOnce(const FtpTestServer &server, const QString &folder, const Gallery &gallery,
                    const std::function<bool(const QString &)> &held, qsizetype from = 0)
{
    const QHash<QString, FileHistory> seen = histories(server, from);
    for (const auto &[relative, content] : gallery.files) {
        const QString name = QDir::cleanPath(folder + QLatin1Char('/') + relative).mid(1);
        const FileHistory history = seen.value(name);
        SCOPED_TRACE(qPrintable(name));
        const bool renamed = held(relative) || relative == gallery.files.first().first;
        EXPECT_EQ(history.renames, renamed ? 1 : 0);
        EXPECT_EQ(history.direct, renamed ? 0 : history.transfers.size());
        ASSERT_FALSE(history.transfers.isEmpty());
        EXPECT_EQ(history.transfers.first().first, 0);
        for (qsizetype i = 1; i < history.transfers.size(); ++i)
            EXPECT_EQ(history.transfers[i].first, history.transfers[i - 1].second) << "transfer " << i;
        EXPECT_EQ(history.transfers.last().second, content.size());
    }
}

// The order of renames on the server: no page before the last picture, the entry page last.
void expectSiteWholeOrder(const FtpTestServer &server, const QString &entry)
{
    QStringList placed = server.stored();
    ASSERT_FALSE(placed.isEmpty());
    EXPECT_EQ(placed.last(), entry);
    qsizetype lastFile = -1, firstPage = placed.size();
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (placed[i].endsWith(QLatin1String(".html")))
            firstPage = std::min(firstPage, i);
        else
            lastFile = i;
    }
    EXPECT_LT(lastFile, firstPage);
}

UploadJob parallelJob(const FtpTestServer &server, const Gallery &gallery, const QString &folder)
{
    UploadJob job = jobFor(server, gallery, folder);
    job.connections = 4;
    job.entryPage = gallery.paths.first();
    job.caFile = server.options().tls ? server.caCertificate() : QString();
    return job;
}

UploadJob sftpJob(const SftpTestServer &server, const Gallery &gallery)
{
    UploadJob job;
    job.server = server.address();
    job.user = server.user();
    job.serverFolder = server.root();
    job.saveDir = gallery.saveDir();
    job.files = gallery.paths;
    job.entryPage = gallery.paths.first();
    return job;
}

} // namespace

TEST(UploadOrder, PicturesFirstThenPagesThenTheEntryPage)
{
    const QStringList remote = {QStringLiteral("index.html"),      QStringLiteral("index_img/tn_a.jpg"),
                                QStringLiteral("index_img/a.jpg"), QStringLiteral("index_img/a.jpg.html"),
                                QStringLiteral("index2.html"),     QStringLiteral("index_img/b.jpg"),
                                QStringLiteral("style.css"),       QStringLiteral("INDEX3.HTM")};
    const QList<std::tuple<QString, QList<QList<int>>>> cases = {
        {QStringLiteral("index.html"), {{1, 2, 5, 6}, {3}, {4, 7}, {0}}},
        {QString(), {{1, 2, 5, 6}, {3}, {0, 4, 7}}},
        {QStringLiteral("fehlt.html"), {{1, 2, 5, 6}, {3}, {0, 4, 7}}},
    };
    for (const auto &[entry, expected] : cases)
        EXPECT_EQ(sendStages(remote, entry), expected) << qPrintable(entry);
    EXPECT_EQ(sendStages({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, QString()),
              (QList<QList<int>>{{0, 1}}));
    EXPECT_TRUE(sendStages({}, QString()).isEmpty());
}

const auto kNoneHeld = [](const QString &) { return false; };
const auto kAllHeld = [](const QString &) { return true; };

TEST(ParallelUpload, NewFilesGoUpUnderTheirNamesFilesAlreadyThereAreRenamedIntoPlaceInOrder)
{
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        FtpServerOptions options;
        options.tls = tls;
        FtpTestServer server(options);
        ASSERT_TRUE(server.running());
        const Gallery gallery(QStringLiteral("index"), pictureNames(10));
        RecordingObserver observer;
        const UploadResult result =
            uploadFiles(parallelJob(server, gallery, QStringLiteral("/web")), observer);
        ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        EXPECT_EQ(result.sent, gallery.paths); // told in the list's order
        EXPECT_FALSE(observer.progressBeyondSize);
        EXPECT_EQ(observer.finished, QList<bool>(gallery.paths.size(), true));
        EXPECT_EQ(observer.started.last(), gallery.paths.first()); // the entry page, last
        expectExactly(server.root() + QStringLiteral("/web"), gallery);
        expectSentOnce(server, QStringLiteral("/web"), gallery, kNoneHeld);
        expectSiteWholeOrder(server, QStringLiteral("web/index.html"));
        // Files already there are replaced by a rename, never written in place.
        const qsizetype before = server.events().size();
        RecordingObserver again;
        ASSERT_EQ(uploadFiles(parallelJob(server, gallery, QStringLiteral("/web")), again).status,
                  UploadResult::Status::Completed);
        expectExactly(server.root() + QStringLiteral("/web"), gallery);
        expectSentOnce(server, QStringLiteral("/web"), gallery, kAllHeld, before);
    }
}

TEST(ParallelUpload, ALineThatDiesInTheMiddleOfAFileResumesWhereTheServerStopped)
{
    // A new picture resumes under its own name, one the server held before under its temporary one.
    for (const auto &[tls, oldCopy] :
         {std::pair(false, false), std::pair(true, false), std::pair(false, true)}) {
        SCOPED_TRACE(tls ? "FTPS" : "FTP");
        SCOPED_TRACE(oldCopy ? "replacing" : "new");
        FtpServerOptions options;
        options.tls = tls;
        options.dropFile = QStringLiteral("bild 03.jpg");
        options.dropAfterBytes = 60000;
        FtpTestServer server(options);
        ASSERT_TRUE(server.running());
        const Gallery gallery(QStringLiteral("index"), pictureNames(8));
        const QString dropped = QStringLiteral("index_img/bild 03.jpg");
        if (oldCopy) {
            QDir().mkpath(server.root() + QStringLiteral("/index_img"));
            writeFile(server.root() + QLatin1Char('/') + dropped, QByteArray(1000, 'x'));
        }
        RecordingObserver observer;
        const UploadResult result = uploadFiles(parallelJob(server, gallery, QStringLiteral("/")), observer);
        ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        EXPECT_EQ(result.sent, gallery.paths);
        expectExactly(server.root(), gallery);
        expectSentOnce(
            server, QStringLiteral("/"), gallery,
            [&, replacing = oldCopy](const QString &relative) { return replacing && relative == dropped; });
        const FileHistory history = histories(server).value(dropped);
        ASSERT_EQ(history.transfers.size(), 2); // broke off, then resumed
        EXPECT_GE(history.transfers.first().second, 60000);
    }
}

TEST(ParallelUpload, A421IsAnsweredByTryingAgainLater)
{
    FtpServerOptions options;
    options.fail421AtStore = 3;
    FtpTestServer server(options);
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), pictureNames(6));
    RecordingObserver observer;
    const UploadResult result = uploadFiles(parallelJob(server, gallery, QStringLiteral("/")), observer);
    ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    EXPECT_EQ(result.sent, gallery.paths);
    expectExactly(server.root(), gallery);
    expectSentOnce(server, QStringLiteral("/"), gallery, kNoneHeld);
}

TEST(ParallelUpload, AServerThatCannotRenameGetsTheFilesDirectlyAndTheUserIsToldOnce)
{
    FtpServerOptions options;
    options.refuseRename = true;
    FtpTestServer server(options);
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), pictureNames(6));
    RecordingObserver observer;
    const UploadResult result = uploadFiles(parallelJob(server, gallery, QStringLiteral("/")), observer);
    ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    EXPECT_EQ(result.sent, gallery.paths);
    expectExactly(server.root(), gallery);
    const QStringList renameNotices =
        observer.notices.filter(QStringLiteral("benennt keine Dateien um"), Qt::CaseInsensitive);
    EXPECT_EQ(renameNotices.size(), 1) << qPrintable(observer.notices.join(QLatin1Char('\n')));
}

TEST(ParallelUpload, CancelStopsEveryTransferAndKeepsOnlyWholeFiles)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), pictureNames(8));
    RecordingObserver observer;
    observer.cancelWhen = [](int started) { return started >= 3; };
    UploadJob job = parallelJob(server, gallery, QStringLiteral("/"));
    job.useRecord = true;
    const UploadResult result = uploadFiles(job, observer);
    EXPECT_EQ(result.status, UploadResult::Status::Cancelled);
    EXPECT_LT(result.sent.size(), gallery.paths.size());
    for (int i = 0; i < gallery.files.size(); ++i) {
        const QString path = server.root() + QLatin1Char('/') + gallery.files[i].first;
        // Put in place as the cancel came, before the server said so: whole all the same.
        if (result.sent.contains(gallery.paths[i]) || QFileInfo::exists(path)) {
            EXPECT_TRUE(readFile(path) == gallery.files[i].second) << qPrintable(path);
        }
    }
    // The next upload sends exactly what had not arrived.
    RecordingObserver rest;
    const UploadResult second = uploadFiles(job, rest);
    ASSERT_EQ(second.status, UploadResult::Status::Completed) << qPrintable(second.detail);
    EXPECT_EQ(second.sent.size() + second.skipped.size(), gallery.paths.size());
    for (const QString &path : second.sent) {
        EXPECT_FALSE(result.sent.contains(path)) << qPrintable(path);
    }
    for (const auto &[relative, content] : gallery.files)
        EXPECT_TRUE(readFile(server.root() + QLatin1Char('/') + relative) == content) << qPrintable(relative);
}

TEST(ParallelUpload, SftpSendsOverSeveralSessionsAndReplacesFilesByRename)
{
    SftpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), pictureNames(8));
    UploadJob job = sftpJob(server, gallery);
    job.connections = 4;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new files" : "replacing them");
        RecordingObserver observer;
        const UploadResult result = uploadFiles(job, observer);
        ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        EXPECT_EQ(result.sent, gallery.paths);
        expectExactly(server.root(), gallery);
    }
}

namespace {

void resumesAfterTheSessionDied(bool oldCopy)
{
    SftpTestServer server(true, 100000); // in the middle of the first large picture
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), pictureNames(3));
    if (oldCopy) {
        QDir().mkpath(server.root() + QStringLiteral("/index_img"));
        writeFile(server.root() + QStringLiteral("/index_img/bild 00.jpg"), QByteArray(1000, 'x'));
    }
    UploadJob job = sftpJob(server, gallery);
    job.connections = 1;         // so that the cut falls where it is meant to
    job.stallTimeoutSeconds = 3; // libcurl notices a session that ended under its writes as a stall
    RecordingObserver observer;
    const UploadResult result = uploadFiles(job, observer);
    ASSERT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    EXPECT_EQ(result.sent, gallery.paths);
    expectExactly(server.root(), gallery);

    // The server's own log: each opening of the picture's copy for writing, and the stretches
    // written after it.
    const QString target = oldCopy ? QStringLiteral("/index_img/.bild 00.jpg") + kTemp + QLatin1Char('"')
                                   : QStringLiteral("/index_img/bild 00.jpg\"");
    static const QRegularExpression write(
        QStringLiteral(R"re(write "([^"]*)" \(handle \d+\) off (\d+) len (\d+))re"));
    QList<std::pair<qint64, qint64>> sessions; // first and end of the bytes written after each opening
    for (const QString &line : server.serverLog()) {
        if (line.contains(QLatin1String("open \"")) && line.contains(target) &&
            line.contains(QLatin1String("flags WRITE"))) {
            sessions.append({-1, 0});
        } else if (const QRegularExpressionMatch m = write.match(line);
                   m.hasMatch() && (m.captured(1) + QLatin1Char('"')).endsWith(target) &&
                   !sessions.isEmpty()) {
            const qint64 off = m.captured(2).toLongLong();
            auto &[first, end] = sessions.last();
            if (first < 0)
                first = off;
            end = std::max(end, off + m.captured(3).toLongLong());
        }
    }
    ASSERT_EQ(sessions.size(), 2) << qPrintable(server.serverLog().join(QLatin1Char('\n')));
    EXPECT_EQ(sessions[0].first, 0);
    EXPECT_GT(sessions[0].second, 0);
    EXPECT_LT(sessions[0].second, 180000);
    EXPECT_EQ(sessions[1].first, sessions[0].second); // nothing that had arrived went again
    EXPECT_EQ(sessions[1].second, 180000);
}

} // namespace

// The sftp session dies in the middle of a picture; the next session asks the server how much of
// our copy it holds and goes on from there: under the picture's own name where it is new, under
// the temporary one where the server held an older picture of that name.
TEST(ParallelUpload, AnSftpSessionThatDiesInTheMiddleOfAFileResumesWhereTheServerStopped)
{
    for (const bool oldCopy : {false, true}) {
        SCOPED_TRACE(oldCopy ? "replacing" : "new");
        resumesAfterTheSessionDied(oldCopy);
    }
}
