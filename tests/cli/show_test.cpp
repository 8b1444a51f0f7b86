// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/projectfile.h"
#include "project/settingkeys.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace vtm {
namespace {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

CliResult runCli(const QStringList &args, const QString &workingDirectory = {})
{
    QProcess process;
    // The tests lie beside the programs they run.
    const QString folder = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath());
    process.setProgram(folder + QStringLiteral("/vignettarium-cli"));
    process.setArguments(args);
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment()); // VIGNETTARIUM_HOME of the test
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start();
    EXPECT_TRUE(process.waitForFinished(120000)) << qPrintable(process.errorString());
    CliResult run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList lines(const QString &out)
{
    QStringList l = out.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

TEST(CliShow, PrintsEverySettingInFileOrderThenThePictures)
{
    const test::TempProgramFolder folder;
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("vtmdesign/Herbst.vtmdesign")), "x"));
    Project p;
    p.ProjectFile = folder.file(QStringLiteral("vtmini/urlaub.vtmini"));
    p.Settings = defaultSettings(folder.path());
    p.Settings.cboPattern = QStringLiteral("Herbst");
    p.Settings.txtTitle = QStringLiteral("Grüße aus Köln");
    p.Settings.ShowWizard = false;
    p.Settings.newBGColor = 255;
    p.Settings.optDialog = 2;
    p.Settings.Pass = QStringLiteral("geheim");
    p.Settings.Server = QStringLiteral("ftp://galerie:geheim@ftp.example.org"); // a login in the field
    p.Settings.PosY = QStringLiteral("7");
    p.Pictures = {
        PictureEntry{QStringLiteral("/bilder"), QStringLiteral("a.jpg"), QStringLiteral("Ä"),
                     QStringLiteral("Zeile 1\r\nZeile 2")},
        PictureEntry{QString(), QStringLiteral("wurzel.jpg"), QStringLiteral("mit\tTab"), QString()},
    };
    QString error;
    ASSERT_TRUE(saveProject(p, folder.path(), &error)) << qPrintable(error);
    QFile::remove(folder.path() + QStringLiteral("/vtmini/defaultprj.dat"));
    // Saves write the password key empty; an old project file may still hold one.
    QByteArray saved = test::readFile(p.ProjectFile);
    ASSERT_TRUE(saved.contains("\r\nPass=\r\n"));
    test::writeFile(p.ProjectFile, saved.replace("\r\nPass=\r\n", "\r\nPass=geheim\r\n"));

    const CliResult run = runCli({QStringLiteral("show"), p.ProjectFile});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
    const QStringList out = lines(run.out);
    const auto keys = settingKeys();
    ASSERT_EQ(out.size(), qsizetype(keys.size()) + 2) << qPrintable(run.out);
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString name = QLatin1String(keys[i].section) + QLatin1Char('.') + QLatin1String(keys[i].key);
        EXPECT_TRUE(out[qsizetype(i)].startsWith(name + QLatin1Char('='))) << qPrintable(out[qsizetype(i)]);
    }
    EXPECT_EQ(out.first(), QStringLiteral("Settings.cboPattern=Herbst"));
    EXPECT_EQ(out[keys.size() - 1], QStringLiteral("JavaScript.PosY=7"));
    for (const QString &expected :
         {QStringLiteral("Settings.txtTitle=Grüße aus Köln"), QStringLiteral("Settings.ShowWizard=False"),
          QStringLiteral("Settings.newBGColor=255"), QStringLiteral("Settings.optDialog=2"),
          QStringLiteral("Settings.OPicQuality=-100"), QStringLiteral("FTP.Pass=***"),
          QStringLiteral("FTP.Server=ftp://***@ftp.example.org"),
          QStringLiteral("Settings.SaveDir=") + folder.path()})
        EXPECT_TRUE(out.contains(expected)) << qPrintable(expected);
    EXPECT_FALSE(run.out.contains(QStringLiteral("geheim")));
    EXPECT_EQ(out[keys.size()], QStringLiteral("1\t/bilder\ta.jpg\tÄ\tZeile 1\\nZeile 2"));
    EXPECT_EQ(out[keys.size() + 1], QStringLiteral("2\t\twurzel.jpg\tmit\\tTab\t"));
    // Showing a project is no use of it: the last project stays as it was.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/vtmini/defaultprj.dat")));
}

TEST(CliShow, FilesOfEveryKind)
{
    const test::TempProgramFolder folder;
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("projekte/alt.vtmini")),
                                "[Settings]\r\ntxtTitle=Gr\xFC\xDF\x65\r\n[GfxFiles]\r\nCount=2\r\n"
                                "FileName1=\xE4.jpg\r\nFileDesc1=a!NEWLINE!b\r\n"));
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("projekte/leer.vtmini")), ""));
    const struct {
        const char *name;
        QStringList args;
        QString workingDirectory;
        QStringList expectedLines; // lines that must be in the output
        int pictureLines;
    } cases[] = {
        {"old platform, relative path",
         {QStringLiteral("show"), QStringLiteral("projekte/alt.vtmini")},
         folder.path(),
         {QStringLiteral("Settings.txtTitle=Grüße"), QStringLiteral("1\t\tä.jpg\t\ta\\nb"),
          QStringLiteral("2\t\t\t\t"), QStringLiteral("FTP.Pass=")},
         2},
        {"empty file: defaults",
         {QStringLiteral("show"), folder.path() + QStringLiteral("/projekte/leer.vtmini")},
         {},
         {QStringLiteral("Settings.txtTitle=Meine Bildergalerie"), QStringLiteral("Settings.ShowWizard=True"),
          QStringLiteral("JavaScript.chkResizable=1"), QStringLiteral("FTP.Connections=4")},
         0},
    };
    for (const auto &c : cases) {
        const CliResult run = runCli(c.args, c.workingDirectory);
        EXPECT_EQ(run.exitCode, 0) << c.name << qPrintable(run.err);
        const QStringList out = lines(run.out);
        for (const QString &line : c.expectedLines)
            EXPECT_TRUE(out.contains(line)) << c.name << ": " << qPrintable(line) << "\n"
                                            << qPrintable(run.out);
        EXPECT_EQ(out.size(), qsizetype(settingKeys().size()) + c.pictureLines) << c.name;
    }
}

TEST(CliShow, RefusesWhatIsNoProject)
{
    const test::TempProgramFolder folder;
    // A default project exists: a missing file must not fall back to it.
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("vtmini/Standard.vtmini")), "[Settings]\r\n"));
    const QString missing = folder.path() + QStringLiteral("/fehlt.vtmini");
    const struct {
        const char *name;
        QStringList args;
        QString inMessage;
    } cases[] = {
        {"missing file",
         {QStringLiteral("show"), missing},
         QStringLiteral("\"%1\" wurde nicht gefunden").arg(missing)},
        {"a folder", {QStringLiteral("show"), folder.path()}, folder.path()},
        {"no project named", {QStringLiteral("show")}, QStringLiteral("vignettarium-cli show PROJEKT")},
        {"two projects named", {QStringLiteral("show"), missing, missing}, QStringLiteral("show PROJEKT")},
    };
    for (const auto &c : cases) {
        const CliResult run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name << qPrintable(run.out);
        EXPECT_TRUE(run.err.contains(c.inMessage)) << c.name << ": " << qPrintable(run.err);
    }
}

} // namespace
} // namespace vtm
