// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftptestserver.h"
#include "net/ftpupload.h"
#include "testsupport.h"
#include "uploadfixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::FtpTestServer;

using namespace vtm::test;

TEST(ServerFolder, NormalisedLikeTheAssistantShowsIt)
{
    const QList<QPair<QString, QString>> cases = {
        {QString(), QStringLiteral("/")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QStringLiteral("galerie/"), QStringLiteral("/galerie")},
        {QStringLiteral("\\web\\bilder\\"), QStringLiteral("/web/bilder")},
        {QStringLiteral("web/galerie//"), QStringLiteral("/web/galerie")},
        {QStringLiteral("///"), QStringLiteral("/")},
        {QStringLiteral("/Fotos 2024/Sommer"), QStringLiteral("/Fotos 2024/Sommer")},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(normaliseServerFolder(input), expected) << qPrintable(input);
}

TEST(ServerAddress, HostPortAndProtocol)
{
    using P = ServerAddress::Protocol;
    struct Case {
        const char *text;
        bool valid;
        P protocol;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"ftp.example.org", true, P::Ftp, "ftp.example.org", 0},
        {"ftp.example.org:2121", true, P::Ftp, "ftp.example.org", 2121},
        {"ftp://ftp.example.org", true, P::Ftp, "ftp.example.org", 0},
        {"FTPS://secure.example.org:990/", true, P::Ftps, "secure.example.org", 990},
        {"sftp://host.example.org:22", true, P::Sftp, "host.example.org", 22},
        {"  ftp.example.org  ", true, P::Ftp, "ftp.example.org", 0},
        {"[::1]:21", true, P::Ftp, "::1", 21},
        {"http://www.example.org", false, P::Ftp, "", 0},
        {"user@ftp.example.org", false, P::Ftp, "", 0},
        {"ftp.example.org:99999", false, P::Ftp, "", 0},
        {"ftp.example.org:abc", false, P::Ftp, "", 0},
        {"", false, P::Ftp, "", 0},
        {"ftp example.org", false, P::Ftp, "", 0},
    };
    for (const Case &c : cases) {
        const ServerAddress a = parseServerAddress(QString::fromUtf8(c.text));
        EXPECT_EQ(a.valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(a.protocol, c.protocol) << c.text;
            EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << c.text;
            EXPECT_EQ(a.port, c.port) << c.text;
        }
    }
}

TEST(UploadSubFolder, RelativeToTheTargetFolder)
{
    const QList<std::tuple<QString, QString, QString>> cases = {
        {QStringLiteral("/home/a/web/index.html"), QStringLiteral("/home/a/web"), QString()},
        {QStringLiteral("/home/a/web/index_img/tn_a.jpg"), QStringLiteral("/home/a/web"),
         QStringLiteral("index_img")},
        {QStringLiteral("/home/a/web/index_img/tn_a.jpg"), QStringLiteral("/home/a/web/"),
         QStringLiteral("index_img")},
        // a file named like its folder, and a target folder whose name recurs in the path
        {QStringLiteral("/g/g_img/g_img"), QStringLiteral("/g"), QStringLiteral("g_img")},
        {QStringLiteral("/web/x/web/a.html"), QStringLiteral("/web/x"), QStringLiteral("web")},
        {QStringLiteral("/elsewhere/a.jpg"), QStringLiteral("/home/a/web"), QString()},
    };
    for (const auto &[path, saveDir, expected] : cases)
        EXPECT_EQ(uploadSubFolder(path, saveDir), expected) << qPrintable(path);
}

TEST(FtpUpload, GalleryArrivesByteForByteInTheLoginFolderAndInADeepFolder)
{
    for (const QString &folder : {QStringLiteral("/"), QStringLiteral("/web/galerie")}) {
        SCOPED_TRACE(qPrintable(folder));
        FtpTestServer server;
        ASSERT_TRUE(server.running());
        const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
        RecordingObserver observer;
        const UploadResult result = uploadFiles(jobFor(server, gallery, folder), observer);
        EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        EXPECT_TRUE(result.failedFiles.isEmpty());
        EXPECT_EQ(result.filesSent, gallery.files.size());
        // Told in the order they are put up: pictures, their pages, the index page.
        const QList<int> order = {1, 2, 4, 5, 3, 6, 0};
        QStringList expected;
        for (const int i : order)
            expected << gallery.paths[i];
        EXPECT_EQ(observer.started, expected);
        EXPECT_EQ(observer.lastDone, gallery.files.first().second.size());
        EXPECT_FALSE(observer.progressBeyondSize);
        expectArrived(server, folder, gallery, int(gallery.files.size()));
    }
}

TEST(FtpUpload, NamesWithBlanksAndUmlautsArriveUnchanged)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("Ferien Österreich"),
                          {QStringLiteral("Strand am Meer.jpg"), QStringLiteral("Grüße ä ö ü ß #1%.jpg")});
    RecordingObserver observer;
    const UploadResult result =
        uploadFiles(jobFor(server, gallery, QStringLiteral("/Fotos 2024/Gärten")), observer);
    EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
    expectArrived(server, QStringLiteral("/Fotos 2024/Gärten"), gallery, int(gallery.files.size()));
}

TEST(FtpUpload, WrongPasswordFailsTheConnectionWithoutSendingOrNamingThePassword)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg")});
    UploadJob job = jobFor(server, gallery, QStringLiteral("/"));
    job.password = QStringLiteral("falsch-XYZ");
    RecordingObserver observer;
    const UploadResult result = uploadFiles(job, observer);
    EXPECT_EQ(result.status, UploadResult::Status::ConnectionFailed);
    EXPECT_FALSE(result.detail.contains(QStringLiteral("falsch-XYZ")));
    EXPECT_TRUE(observer.started.isEmpty());
    EXPECT_TRUE(QDir(server.root()).isEmpty());
    EXPECT_EQ(connectionFailureMessage(job.server),
              QStringLiteral("Es konnte keine Verbindung zum Server \"") + server.address() +
                  QStringLiteral("\" hergestellt werden. Entweder ist der Server nicht erreichbar, oder die "
                                 "angegebenen Benutzerdaten wurden nicht akzeptiert. Der Vorgang wird "
                                 "abgebrochen."));
}

TEST(FtpUpload, ServerThatGoesAwayEndsTheUploadWithAConnectionFailure)
{
    FtpTestServer::Options options;
    options.dieAfterFiles = 2;
    FtpTestServer server(options);
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    RecordingObserver observer;
    const UploadResult result = uploadFiles(jobFor(server, gallery, QStringLiteral("/")), observer);
    EXPECT_EQ(result.status, UploadResult::Status::ConnectionFailed);
    EXPECT_TRUE(server.waitForExit());
    // The second file was put in place as the server died, without its answer.
    EXPECT_EQ(server.stored().size(), 2);
    EXPECT_GE(result.filesSent, 1);
    EXPECT_LE(result.filesSent, 2);
    expectOnlySentArrived(server, QStringLiteral("/"), gallery, result.sent);
}

TEST(FtpUpload, ServerThatNeverAnswersTimesOut)
{
    QTcpServer silent; // accepts connections in the kernel, never greets
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const Gallery gallery(QStringLiteral("index"), {});
    UploadJob job;
    job.server = QStringLiteral("127.0.0.1:") + QString::number(silent.serverPort());
    job.user = QStringLiteral("u");
    job.saveDir = gallery.saveDir();
    job.files = gallery.paths;
    job.connectTimeoutSeconds = 1;
    job.stallTimeoutSeconds = 1;
    RecordingObserver observer;
    EXPECT_EQ(uploadFiles(job, observer).status, UploadResult::Status::ConnectionFailed);

    job.server = QStringLiteral("127.0.0.1:") + QString::number(silent.serverPort());
    silent.close(); // nobody listens any more: refused at once
    EXPECT_EQ(uploadFiles(job, observer).status, UploadResult::Status::ConnectionFailed);
}

TEST(FtpUpload, CancelStopsTheTransfersAndLeavesNoHalfFile)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    RecordingObserver observer;
    observer.cancelWhen = [](int started) { return started >= 2; }; // asked while the second file runs
    const UploadResult result = uploadFiles(jobFor(server, gallery, QStringLiteral("/")), observer);
    EXPECT_EQ(result.status, UploadResult::Status::Cancelled);
    EXPECT_LT(result.filesSent, gallery.files.size());
    // Whatever lies there under its own name is whole; the rest never appeared under it.
    expectOnlySentArrived(server, QStringLiteral("/"), gallery, result.sent);
    for (const QString &name : server.stored())
        EXPECT_FALSE(name.endsWith(QLatin1String(".vtm-teil"))) << qPrintable(name);
}

TEST(FtpUpload, MissingLocalFileIsReportedAndTheOthersArrive)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg")});
    UploadJob job = jobFor(server, gallery, QStringLiteral("/"));
    const QString missing = gallery.saveDir() + QStringLiteral("/index_img/weg.jpg");
    job.files.insert(1, missing);
    RecordingObserver observer;
    const UploadResult result = uploadFiles(job, observer);
    EXPECT_EQ(result.status, UploadResult::Status::Completed);
    EXPECT_EQ(result.failedFiles, QStringList{missing});
    EXPECT_EQ(result.filesSent, gallery.files.size());
    expectArrived(server, QStringLiteral("/"), gallery, int(gallery.files.size()));
}

TEST(FtpUpload, TlsWithTheServersCertificateAndRefusedWithoutIt)
{
    for (const bool implicit : {false, true}) {
        SCOPED_TRACE(implicit ? "implicit, ftps://" : "explicit, plain address");
        FtpTestServer::Options options;
        options.tls = true; // the server refuses any plain login
        options.implicitTls = implicit;
        FtpTestServer server(options);
        ASSERT_TRUE(server.running());
        const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a.jpg")});

        UploadJob untrusted = jobFor(server, gallery, QStringLiteral("/"));
        if (implicit)
            untrusted.server = QStringLiteral("ftps://") + server.address();
        RecordingObserver first;
        EXPECT_EQ(uploadFiles(untrusted, first).status, UploadResult::Status::ConnectionFailed);
        EXPECT_TRUE(QDir(server.root()).isEmpty());

        UploadJob trusted = untrusted;
        trusted.caFile = server.caCertificate();
        RecordingObserver second;
        const UploadResult result = uploadFiles(trusted, second);
        EXPECT_EQ(result.status, UploadResult::Status::Completed) << qPrintable(result.detail);
        expectArrived(server, QStringLiteral("/"), gallery, int(gallery.files.size()));
        EXPECT_TRUE(second.notices.isEmpty()) << qPrintable(second.notices.join(QLatin1Char('\n')));
    }
}

// A server without TLS once got the password in clear without a word to the user. The gallery
// holds a backslash in a name, which belongs to the name: it arrives under it, as the pages link it.
TEST(FtpUpload, PlainServerIsNamedBeforeThePasswordGoesOut)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Gallery gallery(QStringLiteral("index"), {QStringLiteral("a\\b.jpg")});
    RecordingObserver observer;
    EXPECT_EQ(uploadFiles(jobFor(server, gallery, QStringLiteral("/")), observer).status,
              UploadResult::Status::Completed);
    ASSERT_EQ(observer.notices.size(), 1);
    EXPECT_EQ(observer.noticesBeforeFirstFile, 1);
    EXPECT_TRUE(observer.notices[0].contains(server.address())) << qPrintable(observer.notices[0]);
    EXPECT_TRUE(observer.notices[0].contains(QStringLiteral("unverschlüsselt")));
    expectArrived(server, QStringLiteral("/"), gallery, int(gallery.files.size()));
    EXPECT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/index_img/a\\b.jpg")));
}

// The server field may hold a login; no message, prompt or listing shows it.
TEST(ServerAddress, CredentialsInTheServerFieldAreMasked)
{
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("ftp://user:secret@host"), QStringLiteral("ftp://***@host")},
        {QStringLiteral("user:secret@host:21/x@y"), QStringLiteral("***@host:21/x@y")},
        {QStringLiteral("sftp://a@b:c@host"), QStringLiteral("sftp://***@host")},
        {QStringLiteral("ftp.example.org"), QStringLiteral("ftp.example.org")},
        {QStringLiteral("ftp://host/pfad@x"), QStringLiteral("ftp://host/pfad@x")},
    };
    for (const auto &[server, shown] : cases) {
        EXPECT_EQ(maskedServer(server), shown) << qPrintable(server);
        EXPECT_FALSE(connectionFailureMessage(server).contains(QStringLiteral("secret")))
            << qPrintable(server);
        EXPECT_FALSE(plainLoginNotice(server).contains(QStringLiteral("secret"))) << qPrintable(server);
    }
}

TEST(UploadRoot, TheTargetFolderOrElseTheFolderHoldingTheWholeList)
{
    const QStringList gallery = {QStringLiteral("/srv/out/index.html"),
                                 QStringLiteral("/srv/out/index_img/a.jpg")};
    const QList<std::tuple<QStringList, QString, QString>> cases = {
        {gallery, QStringLiteral("/srv/out"), QStringLiteral("/srv/out")},
        {gallery, QStringLiteral("/home/anna/web"),
         QStringLiteral("/srv/out")}, // written with another folder
        {gallery, QString(), QStringLiteral("/srv/out")},
        {{QStringLiteral("/srv/out/index_img/a.jpg")},
         QStringLiteral("/srv/out"),
         QStringLiteral("/srv/out")},
        {{QStringLiteral("/srv/outside/a.html"), QStringLiteral("/srv/out/b.html")},
         QStringLiteral("/srv/out"),
         QStringLiteral("/srv")},
    };
    for (const auto &[files, saveDir, expected] : cases)
        EXPECT_EQ(uploadRoot(files, saveDir), expected) << qPrintable(saveDir);
}
