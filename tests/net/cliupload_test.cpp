#include "ftptestserver.h"
#include "metadatafixtures.h"
#include "project/inifile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using vtm::test::FtpTestServer;

namespace {

// The build lays the programs and the test executables into one folder.
QString programDir()
{
    const QString dir = qEnvironmentVariable("VTM_PROGRAM_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// The command-line program with the FTP password in its environment and `input` on stdin.
CliRun runCli(const QStringList &args, const QString &password, const QByteArray &input = {},
              const QString &workingDir = {})
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIGNETTARIUM_FTP_PASSWORD"), password);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // never the developer's keyring
    cli.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        cli.setWorkingDirectory(workingDir);
    cli.start(programDir() + QStringLiteral("/vignettarium-cli"), args);
    CliRun run;
    if (!cli.waitForStarted(30000)) {
        run.err = QStringLiteral("not started: ") + cli.errorString();
        return run;
    }
    cli.write(input);
    cli.closeWriteChannel();
    if (!cli.waitForFinished(120000)) {
        run.err = QStringLiteral("not finished: ") + cli.errorString();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    if (run.exitCode < 0)
        run.err += cli.errorString();
    return run;
}

// A gallery in S, a project file naming S and the server, and the upload list of the run.
struct Deployment {
    QTemporaryDir dir;
    QString saveDir = dir.filePath(QStringLiteral("Mein Web"));
    QStringList relative = {QStringLiteral("index.html"), QStringLiteral("index_img/tn_Blüte 1.jpg"),
                            QStringLiteral("index_img/Blüte 1.jpg"),
                            QStringLiteral("index_img/Blüte 1.jpg.html")};
    QStringList paths;
    QString project = dir.filePath(QStringLiteral("galerie.vtmini"));

    Deployment(const FtpTestServer &server, const QString &serverDir)
    {
        for (int i = 0; i < relative.size(); ++i) {
            const QString path = saveDir + QLatin1Char('/') + relative[i];
            QDir().mkpath(QFileInfo(path).absolutePath());
            vtm::test::writeFile(path, content(i));
            paths << path;
        }
        const QString ini =
            QStringLiteral("[Settings]\r\nSaveDir=%1\r\ntxtBaseName=index\r\n[FTP]\r\nServer=%2\r\n"
                           "User=%3\r\nPass=\r\nServerDir=%4\r\n")
                .arg(saveDir, server.address(), server.options().user, serverDir);
        vtm::test::writeFile(project, ini.toUtf8());
    }
    static QByteArray content(int i) { return QByteArray(20000 * (i + 1), char('a' + i)) + "\r\n\0\xff"; }

    CliRun upload(const QStringList &args, const QString &password, const QByteArray &input = {}) const
    {
        return runCli(QStringList{QStringLiteral("upload")} + args, password, input);
    }
};

void expectOnServer(const FtpTestServer &server, const QString &folder, const Deployment &d, int count)
{
    for (int i = 0; i < d.relative.size(); ++i) {
        const QString path = QDir::cleanPath(server.root() + folder + QLatin1Char('/') + d.relative[i]);
        if (i < count)
            EXPECT_TRUE(vtm::test::readFile(path) == Deployment::content(i)) << qPrintable(path);
        else
            EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    }
}

} // namespace

TEST(CliUpload, UploadsTheListFromAFileOrStandardInput)
{
    for (const bool fromStdin : {false, true}) {
        SCOPED_TRACE(fromStdin ? "stdin" : "--list");
        FtpTestServer server;
        ASSERT_TRUE(server.running());
        const Deployment d(server, QStringLiteral("web/galerie/"));
        const QByteArray list = d.paths.join(QLatin1Char('\n')).toUtf8() + '\n';
        const QString listFile = d.dir.filePath(QStringLiteral("upload.txt"));
        vtm::test::writeFile(listFile, list);
        const CliRun run =
            fromStdin ? d.upload({d.project, QStringLiteral("--list"), QStringLiteral("-")},
                                 server.options().password, list)
                      : d.upload({d.project, QStringLiteral("--list"), listFile}, server.options().password);
        EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
        EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err); // no progress when stderr is no terminal
        EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
        expectOnServer(server, QStringLiteral("/web/galerie"), d, int(d.paths.size()));
    }
}

TEST(CliUpload, WrongPasswordExitsWithTheConnectionCodeAndTheMessage)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Deployment d(server, QString());
    const QByteArray list = d.paths.join(QLatin1Char('\n')).toUtf8();
    const CliRun run = d.upload({d.project, QStringLiteral("--list"), QStringLiteral("-")},
                                QStringLiteral("falsch-XYZ"), list);
    EXPECT_EQ(run.exitCode, 4) << qPrintable(run.err);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Es konnte keine Verbindung zum Server \"%1\" hergestellt werden.")
                             .arg(server.address())))
        << qPrintable(run.err);
    EXPECT_FALSE(run.err.contains(QStringLiteral("falsch-XYZ")));
    EXPECT_TRUE(QDir(server.root()).isEmpty());
}

TEST(CliUpload, FilesThatFailAreNamedAndTheRestArrives)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Deployment d(server, QStringLiteral("/"));
    const QString missing = d.saveDir + QStringLiteral("/index_img/verloren.jpg");
    QStringList paths = d.paths;
    paths.insert(1, missing);
    const CliRun run = d.upload({d.project, QStringLiteral("--list"), QStringLiteral("-")},
                                server.options().password, paths.join(QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains(missing)) << qPrintable(run.err);
    expectOnServer(server, QStringLiteral("/"), d, int(d.paths.size()));
}

TEST(CliUpload, BadCallsAreUsageErrors)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Deployment d(server, QStringLiteral("/"));
    const QList<QStringList> calls = {
        {},
        {d.dir.filePath(QStringLiteral("fehlt.vtmini"))},
        {d.project, QStringLiteral("--list"), d.dir.filePath(QStringLiteral("fehlt.txt"))},
        {d.project, QStringLiteral("--bogus")},
        {d.project, QStringLiteral("--list"), QStringLiteral("-")}, // an empty list
        {d.project}, // the gallery was never generated: its first index page is missing
    };
    for (const QStringList &args : calls) {
        const CliRun run = d.upload(args, server.options().password);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_TRUE(QDir(server.root()).isEmpty());
}

TEST(CliUpload, APhonePictureArrivesWithoutItsPositionButWithItsCopyright)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    const QString phone = dir.filePath(QStringLiteral("Bilder/handy.jpg"));
    QDir().mkpath(dir.filePath(QStringLiteral("Bilder")));
    ASSERT_TRUE(vtm::test::writePicture(phone, 48, 36));
    vtm::test::Tags tags = vtm::test::gpsTags();
    tags.push_back({"Exif.Image.Artist", "Anna Berg"});
    tags.push_back({"Exif.Image.Copyright", "(c) 2024 Anna Berg"});
    vtm::test::tagPicture(phone, tags);

    // A project of the shipped default settings, which remove GPS data, pointed at the server.
    const QString password = server.options().password;
    const CliRun made = runCli({"new", "g.vtmini", "Bilder"}, password, {}, dir.path());
    ASSERT_EQ(made.exitCode, 0) << qPrintable(made.err);
    vtm::IniFile ini;
    const QString project = dir.filePath(QStringLiteral("g.vtmini"));
    ASSERT_TRUE(ini.load(project));
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("Server"), server.address());
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("User"), server.options().user);
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("ServerDir"), QStringLiteral("web"));
    ASSERT_TRUE(ini.save(project));

    const CliRun generated = runCli({"generate", "g.vtmini"}, password, {}, dir.path());
    ASSERT_EQ(generated.exitCode, 0) << qPrintable(generated.err);
    // No --list: the gallery's own files, the same that generate printed.
    const CliRun sent = runCli({"upload", "g.vtmini", "--progress"}, password, {}, dir.path());
    ASSERT_EQ(sent.exitCode, 0) << qPrintable(sent.err);
    const QStringList printed = generated.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(sent.err.count(QStringLiteral("Datei ")), printed.size()) << qPrintable(sent.err);
    for (const QString &file : printed) {
        const QString relative = QDir(dir.filePath(QStringLiteral("g"))).relativeFilePath(file);
        EXPECT_TRUE(QFileInfo::exists(server.root() + QStringLiteral("/web/") + relative))
            << qPrintable(relative);
    }

    const QString arrived = server.root() + QStringLiteral("/web/index_img/handy.jpg");
    ASSERT_TRUE(QFileInfo::exists(arrived));
    for (const std::string &key : vtm::test::tagKeys(arrived))
        EXPECT_EQ(key.find("GPS"), std::string::npos) << key;
    EXPECT_EQ(vtm::test::tagValue(arrived, "Exif.Image.Copyright"), "(c) 2024 Anna Berg");
    EXPECT_EQ(vtm::test::tagValue(arrived, "Exif.Image.Artist"), "Anna Berg");
    EXPECT_EQ(QImage(arrived), QImage(phone));
    EXPECT_FALSE(vtm::test::tagValue(phone, "Exif.GPSInfo.GPSLatitude").empty()) << "the original keeps it";
}
