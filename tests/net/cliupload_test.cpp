// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftptestserver.h"
#include "metadatafixtures.h"
#include "net/ftpupload.h"
#include "project/inifile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using vtm::test::FtpTestServer;

namespace {

// The build lays the programs and the test executables into one folder.
QString programDir()
{
    // A set variable wins; when it is empty or unset, the folder of the running test executable is
    // used.
    const QString dir = qEnvironmentVariable("VTM_PROGRAM_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

// exitCode stays -1 when the program did not start, did not finish in time or did not exit
// normally, and err then says why.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// The command-line program with the FTP password in its environment and the upload records in
// `dataHome`, never the developer's.
void startCli(QProcess &cli, const QStringList &args, const QString &password, const QString &dataHome,
              const QString &workingDir = {})
{
    // The test's own environment with three changes: the password comes through the environment
    // rather than the arguments, no session bus is reachable, and upload records go under
    // dataHome.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIGNETTARIUM_FTP_PASSWORD"), password);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // never the developer's keyring
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);  // upload records
    cli.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        cli.setWorkingDirectory(workingDir);
    // start only launches the program; finishCli must follow to feed stdin and wait for the
    // outcome.
    cli.start(programDir() + QStringLiteral("/vignettarium-cli"), args);
}

// `input` on stdin, then the outcome.
CliRun finishCli(QProcess &cli, const QByteArray &input = {})
{
    CliRun run;
    // Both waits are bounded, 30 s to start and 120 s to finish, so a stuck program fails the test
    // instead of hanging it, and err names which wait ran out.
    if (!cli.waitForStarted(30000)) {
        run.err = QStringLiteral("not started: ") + cli.errorString();
        return run;
    }
    cli.write(input);
    // Closing the write channel gives the program end of file after the input, which a list read
    // from '-' needs to end. With no input, stdin is empty at once.
    cli.closeWriteChannel();
    if (!cli.waitForFinished(120000)) {
        run.err = QStringLiteral("not finished: ") + cli.errorString();
        return run;
    }
    // A crash or a kill is reported as -1, the same as a program that never ran, and the error
    // string is added to stderr's text.
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromUtf8(cli.readAllStandardOutput());
    run.err = QString::fromUtf8(cli.readAllStandardError());
    if (run.exitCode < 0)
        run.err += cli.errorString();
    return run;
}

// A gallery in S, a project file naming S and the server, and the upload list of the run.
struct Deployment {
    // Members initialise in declaration order, so dir must come first: saveDir and project are
    // paths inside it, and the folder goes away with the Deployment.
    QTemporaryDir dir;
    QString saveDir = dir.filePath(QStringLiteral("Mein Web"));
    // The names hold a space and a non-ASCII letter, which the upload must carry to the server
    // unchanged for expectOnServer to find the files.
    QStringList relative = {QStringLiteral("index.html"), QStringLiteral("index_img/tn_Blüte 1.jpg"),
                            QStringLiteral("index_img/Blüte 1.jpg"),
                            QStringLiteral("index_img/Blüte 1.jpg.html")};
    // Absolute local paths of relative, filled by the constructor in the same order; these are
    // what the upload lists name.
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
        // Pass is left empty in the project file, so the password of a run comes only from the
        // environment set by startCli.
        const QString ini =
            QStringLiteral("[Settings]\r\nSaveDir=%1\r\ntxtBaseName=index\r\n[FTP]\r\nServer=%2\r\n"
                           "User=%3\r\nPass=\r\nServerDir=%4\r\n")
                .arg(saveDir, server.address(), server.options().user, serverDir);
        vtm::test::writeFile(project, ini.toUtf8());
    }
    // File i is 20000*(i+1) bytes of the letter 'a'+i followed by a line end, so every file
    // differs in size and content; for example, file 2 is 60000 bytes of 'c'.
    static QByteArray content(int i) { return QByteArray(20000 * (i + 1), char('a' + i)) + "\r\n\0\xff"; }

    // Every run of one Deployment uses the same records folder inside dir, so a later run can skip
    // what an earlier one sent.
    void start(QProcess &cli, const QStringList &args, const QString &password) const
    {
        startCli(cli, QStringList{QStringLiteral("upload")} + args, password,
                 dir.filePath(QStringLiteral("data")));
    }

    CliRun upload(const QStringList &args, const QString &password, const QByteArray &input = {}) const
    {
        QProcess cli;
        start(cli, args, password);
        return finishCli(cli, input);
    }
};

// Files 0 to count-1 must be on the server byte for byte, and the rest must not exist there.
// cleanPath removes the double slash that a folder of '/' would give.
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

// Once with a list file named after --list and once with '-' and the list on stdin. Each pass has
// its own server and Deployment, so nothing sent in the first pass can be skipped in the second.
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
        // No progress when stderr is no terminal; only the word that the login went out in clear.
        EXPECT_EQ(run.err.trimmed(),
                  QStringLiteral("vignettarium-cli: ") + vtm::plainLoginNotice(server.address()));
        QStringList sent;
        for (const QString &path : d.paths)
            sent << QStringLiteral("gesendet: ") + path;
        // Standard output holds exactly one sent line per file in list order and the closing count
        // line, nothing else.
        EXPECT_EQ(run.out, sent.join(QLatin1Char('\n')) +
                               QStringLiteral("\n4 gesendet, 0 unverändert übersprungen.\n"));
        // ServerDir was given with a trailing slash and no leading one; the files still land under
        // /web/galerie.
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
    // A failed connection ends with 4, unlike 3 for single failed files and 1 for usage errors
    // below.
    EXPECT_EQ(run.exitCode, 4) << qPrintable(run.err);
    EXPECT_TRUE(
        run.err.contains(QStringLiteral("Es konnte keine Verbindung zum Server \"%1\" hergestellt werden.")
                             .arg(server.address())))
        << qPrintable(run.err);
    // The rejected password must not show up in stderr, and nothing may be stored on the server.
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
    // A path that does not exist goes second in the list: the run ends with 3 and names it, yet
    // all four real files arrive.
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
    const QString listFile = d.dir.filePath(QStringLiteral("upload.txt"));
    vtm::test::writeFile(listFile, d.paths.join(QLatin1Char('\n')).toUtf8());
    // Every call must end with 1 and a message on stderr before anything reaches the server, which
    // is checked once after all calls. Counts of 0 and 9 both lie outside what --connections
    // accepts.
    const QList<QStringList> calls = {
        {},
        {d.dir.filePath(QStringLiteral("fehlt.vtmini"))},
        {d.project, QStringLiteral("--list"), d.dir.filePath(QStringLiteral("fehlt.txt"))},
        {d.project, QStringLiteral("--bogus")},
        {d.project, QStringLiteral("--list"), QStringLiteral("-")}, // an empty list
        {d.project}, // the gallery was never generated: its first index page is missing
        // A good list, so that only the count can be the fault.
        {d.project, QStringLiteral("--connections"), QStringLiteral("0"), QStringLiteral("--list"), listFile},
        {d.project, QStringLiteral("--connections"), QStringLiteral("9"), QStringLiteral("--list"), listFile},
        {d.project, QStringLiteral("--connections"), QStringLiteral("viele"), QStringLiteral("--list"),
         listFile},
    };
    for (const QStringList &args : calls) {
        const CliRun run = d.upload(args, server.options().password);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(args.join(QLatin1Char(' ')));
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_TRUE(QDir(server.root()).isEmpty());
}

TEST(CliUpload, SendsOnlyChangesAllOnRequestAndRemovesStaleFilesOnlyWhenAsked)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Deployment d(server, QStringLiteral("/web"));
    const QString list = d.dir.filePath(QStringLiteral("liste.txt"));
    const auto writeList = [&](const QStringList &paths) {
        vtm::test::writeFile(list, (paths.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    };
    writeList(d.paths);
    const QString password = server.options().password;
    const QStringList args{d.project, QStringLiteral("--list"), list};

    // Four runs share one records folder: the first sends all four files, the second skips all
    // four as unchanged, and --all sends them again.
    CliRun run = d.upload(args, password);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QStringLiteral("4 gesendet, 0 unverändert übersprungen.")))
        << qPrintable(run.out);
    // The server's count of stored files goes 4, 4, 8 over these runs, because the skipping run
    // sends nothing.
    EXPECT_EQ(server.stored().size(), 4);

    run = d.upload(args, password);
    EXPECT_TRUE(run.out.contains(QStringLiteral("0 gesendet, 4 unverändert übersprungen.")))
        << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains(QStringLiteral("unverändert: ") + d.paths[1])) << qPrintable(run.out);
    EXPECT_EQ(server.stored().size(), 4);

    run = d.upload(args + QStringList{QStringLiteral("--all")}, password);
    EXPECT_TRUE(run.out.contains(QStringLiteral("4 gesendet, 0 unverändert übersprungen.")))
        << qPrintable(run.out);
    EXPECT_EQ(server.stored().size(), 8);

    // The list now leaves out the fourth file. Without --delete-stale it is only reported by its
    // relative path and stays on the server; with the flag it is deleted, and the count stays 8
    // since nothing was sent.
    writeList(d.paths.mid(0, 3));
    const QString staleOnServer = server.root() + QStringLiteral("/web/") + d.relative[3];
    run = d.upload(args, password);
    EXPECT_TRUE(run.out.contains(QStringLiteral("nicht mehr Teil der Galerie: ") + d.relative[3]))
        << qPrintable(run.out);
    EXPECT_TRUE(QFileInfo::exists(staleOnServer));
    run = d.upload(args + QStringList{QStringLiteral("--delete-stale")}, password);
    EXPECT_TRUE(run.out.contains(QStringLiteral("gelöscht: ") + d.relative[3])) << qPrintable(run.out);
    EXPECT_FALSE(QFileInfo::exists(staleOnServer));
    EXPECT_EQ(server.stored().size(), 8);
}

// The worst moment to die: the server has begun to take a changed file. Whatever the local
// file holds next, the next upload must send it again.
TEST(CliUpload, AnUploadKilledDuringAFileNeverLeadsToAWrongSkip)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    const Deployment d(server, QStringLiteral("/web"));
    const QString password = server.options().password;
    const QStringList args{d.project, QStringLiteral("--list"), d.dir.filePath(QStringLiteral("liste.txt"))};
    vtm::test::writeFile(args[2], d.paths.join(QLatin1Char('\n')).toUtf8());
    // This first upload writes the records that the later runs compare against.
    ASSERT_EQ(d.upload(args, password).exitCode, 0);

    QByteArray changed = Deployment::content(2);
    // The change keeps the size of file 2, so only its content tells it apart from the recorded
    // file.
    changed[0] = 'X';
    vtm::test::writeFile(d.paths[2], changed);
    // The server stops while taking that file name, so the program can be killed with the transfer
    // open. The loop polls every 10 ms for up to 30 s until the server reports that it is holding.
    server.holdNext(QFileInfo(d.paths[2]).fileName());
    QProcess cli;
    d.start(cli, args, password);
    ASSERT_TRUE(cli.waitForStarted(30000));
    for (int i = 0; i < 3000 && !server.holding(); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(server.holding());
    cli.kill();
    cli.waitForFinished(30000);
    // release comes only after the program is gone, so the held transfer never completes while the
    // program still runs.
    server.release();

    // Back to what the record of the first upload named.
    vtm::test::writeFile(d.paths[2], Deployment::content(2));
    // The local file matches the first upload's records again, yet the server may hold a partial
    // or changed copy, so file 2 must be sent again and all four files must end up equal to
    // content(i).
    const CliRun run = d.upload(args, password);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains(QStringLiteral("gesendet: ") + d.paths[2])) << qPrintable(run.out);
    expectOnServer(server, QStringLiteral("/web"), d, 4);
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
    const QString password = server.options().password;
    const auto cli = [&](const QStringList &args) {
        QProcess process;
        // Each run works in dir, so the relative names g.vtmini and Bilder resolve there.
        startCli(process, args, password, dir.filePath(QStringLiteral("data")), dir.path());
        return finishCli(process);
    };

    // A project of the shipped default settings, which remove GPS data, pointed at the server.
    const CliRun made = cli({"new", "g.vtmini", "Bilder"});
    ASSERT_EQ(made.exitCode, 0) << qPrintable(made.err);
    // The project made by new is edited in place, pointed at the test server, and told to copy
    // originals unconverted; generate and upload then run on it.
    vtm::IniFile ini;
    const QString project = dir.filePath(QStringLiteral("g.vtmini"));
    ASSERT_TRUE(ini.load(project));
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("Server"), server.address());
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("User"), server.options().user);
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("ServerDir"), QStringLiteral("web"));
    // Originals copied as they are: the path where the GPS data has to be taken out.
    ini.setValue(QStringLiteral("Settings"), QStringLiteral("chkConvertOPics"), QStringLiteral("0"));
    ASSERT_TRUE(ini.save(project));

    const CliRun generated = cli({"generate", "g.vtmini"});
    ASSERT_EQ(generated.exitCode, 0) << qPrintable(generated.err);
    // No --list: the gallery's own files, the same that generate printed.
    const CliRun sent = cli({"upload", "g.vtmini", "--progress"});
    ASSERT_EQ(sent.exitCode, 0) << qPrintable(sent.err);
    // generate prints one written file per line, below the folder g, and --progress writes one
    // 'Datei ' line on stderr per file, so the two counts must match.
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

// Turning AVIF on makes only the AVIF files and the pages that offer them new; the upload after
// it sends exactly those, and the one after that sends nothing.
TEST(CliUpload, TurningAvifOnSendsOnlyTheNewFiles)
{
    FtpTestServer server;
    ASSERT_TRUE(server.running());
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Bilder")));
    for (const char *name : {"a.jpg", "b.jpg"})
        ASSERT_TRUE(
            vtm::test::writePicture(dir.filePath(QStringLiteral("Bilder/") + QLatin1String(name)), 64, 48));
    const QString password = server.options().password;
    const auto cli = [&](const QStringList &args) {
        QProcess process;
        startCli(process, args, password, dir.filePath(QStringLiteral("data")), dir.path());
        return finishCli(process);
    };
    // Lines of out that start with prefix, with the prefix cut off; an empty prefix returns every
    // line.
    const auto lines = [](const QString &out, const QString &prefix) {
        QStringList found;
        for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        return found;
    };

    // --formats none starts without extra formats, so the first upload must send no .avif file.
    ASSERT_EQ(cli({"new", "g.vtmini", "Bilder", "--formats", "none"}).exitCode, 0);
    const QString project = dir.filePath(QStringLiteral("g.vtmini"));
    vtm::IniFile ini;
    ASSERT_TRUE(ini.load(project));
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("Server"), server.address());
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("User"), server.options().user);
    ini.setValue(QStringLiteral("FTP"), QStringLiteral("ServerDir"), QStringLiteral("web"));
    ASSERT_TRUE(ini.save(project));
    ASSERT_EQ(cli({"generate", "g.vtmini"}).exitCode, 0);
    const CliRun first = cli({"upload", "g.vtmini"});
    ASSERT_EQ(first.exitCode, 0) << qPrintable(first.err);
    EXPECT_TRUE(lines(first.out, QStringLiteral("gesendet: ")).filter(QStringLiteral(".avif")).isEmpty());

    ASSERT_TRUE(ini.load(project));
    // optExtraFormats set to 1 turns AVIF on; the following generate writes the new files and the
    // pages that offer them.
    ini.setValue(QStringLiteral("Settings"), QStringLiteral("optExtraFormats"), QStringLiteral("1"));
    ASSERT_TRUE(ini.save(project));
    const CliRun generated = cli({"generate", "g.vtmini"});
    ASSERT_EQ(generated.exitCode, 0) << qPrintable(generated.err);
    const CliRun second = cli({"upload", "g.vtmini"});
    ASSERT_EQ(second.exitCode, 0) << qPrintable(second.err);
    // Each file the second upload sends must be an .avif file, an .html page or vtm-bilder.js, and
    // on the server must equal the local file.
    const QStringList sent = lines(second.out, QStringLiteral("gesendet: "));
    const QStringList avif = sent.filter(QRegularExpression(QStringLiteral("\\.avif$")));
    EXPECT_GE(avif.size(), 4) << qPrintable(second.out); // at least each thumbnail and copy
    for (const QString &path : sent) {
        // The pages offer the new files, and so does the viewer's data.
        EXPECT_TRUE(path.endsWith(QLatin1String(".avif")) || path.endsWith(QLatin1String(".html")) ||
                    path.endsWith(QLatin1String("/vtm-bilder.js")))
            << "sent again: " << qPrintable(path);
        const QString relative = QDir(dir.filePath(QStringLiteral("g"))).relativeFilePath(path);
        EXPECT_TRUE(vtm::test::readFile(server.root() + QStringLiteral("/web/") + relative) ==
                    vtm::test::readFile(path))
            << qPrintable(relative);
    }
    // Each .avif file that generate printed must be among those sent.
    for (const QString &path : lines(generated.out, QString()))
        if (path.endsWith(QLatin1String(".avif"))) {
            EXPECT_TRUE(avif.contains(path)) << qPrintable(path);
        }

    // With nothing changed, the third run sends no file.
    const CliRun third = cli({"upload", "g.vtmini"});
    ASSERT_EQ(third.exitCode, 0) << qPrintable(third.err);
    EXPECT_TRUE(lines(third.out, QStringLiteral("gesendet: ")).isEmpty()) << qPrintable(third.out);
}
