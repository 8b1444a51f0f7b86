// `vignettarium-cli generate`, run as the real program.
#include "clirun.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using Result = test::CliOutcome;

Result runCli(const QStringList &arguments, const QString &workingDir = {})
{
    return test::runCliProgram(arguments, workingDir);
}

// A project file with two pictures and an own template, saved as the program saves it.
class CliProject {
public:
    CliProject()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        project.ProjectFile = m_dir.filePath(QStringLiteral("galerie.vtmini"));
        ProjectSettings &s = project.Settings;
        s.SaveDir = out();
        s.optPattern = 1;
        s.txtPattern = m_dir.filePath(QStringLiteral("design.html"));
        s.chkGenThumbnails = 1;
        test::writeFile(s.txtPattern, "<VIGNETTARIUM_SOURCE>");
        for (const char *name : {"a.jpg", "b.jpg"}) {
            test::writePicture(m_dir.filePath(QStringLiteral("bilder/") + QLatin1String(name)), 32, 24,
                               "JPEG");
            project.Pictures.append({m_dir.filePath(QStringLiteral("bilder")), QLatin1String(name),
                                     QLatin1String(name), QString()});
        }
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    QString save()
    {
        QString error;
        EXPECT_TRUE(saveProject(project, m_program.path(), &error)) << error.toStdString();
        return project.ProjectFile;
    }

    Project project;

private:
    test::TempProgramFolder m_program;
    QTemporaryDir m_dir;
};

TEST(CliGenerate, CompletedRunPrintsTheUploadListAndExitsZero)
{
    CliProject p;
    const Result r = runCli({QStringLiteral("generate"), p.save()});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString pf = p.out() + QStringLiteral("/index_img/");
    EXPECT_EQ(r.out, pf + "tn_a.jpg\n" + pf + "tn_b.jpg\n" + pf + "a.jpg\n" + pf + "a.jpg.html\n" + pf +
                         "b.jpg\n" + pf + "b.jpg.html\n" + p.out() + "/index.html\n");
    EXPECT_TRUE(r.err.isEmpty()) << "no progress bar when stderr is no terminal: " << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pf + QStringLiteral("tn_b.jpg")));
}

TEST(CliGenerate, SaveDirOverridesTheProjectsTargetFolder)
{
    CliProject p;
    QDir().mkpath(p.path(QStringLiteral("anders")));
    const Result r = runCli({QStringLiteral("generate"), p.save(), QStringLiteral("--save-dir"),
                             p.path(QStringLiteral("anders"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(p.path(QStringLiteral("anders/index.html"))));
    EXPECT_FALSE(QFileInfo::exists(p.path(QStringLiteral("out/index.html"))));
}

// A budget below every picture's need still makes the whole gallery: each picture runs alone.
TEST(CliGenerate, SmallMemoryBudgetStillMakesEveryFile)
{
    CliProject p;
    const Result r = runCli(
        {QStringLiteral("generate"), p.save(), QStringLiteral("--memory-budget"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(p.out() + QStringLiteral("/index_img/tn_b.jpg")));
    EXPECT_TRUE(QFileInfo::exists(p.out() + QStringLiteral("/index_img/a.jpg")));
}

TEST(CliGenerate, ExitCodesOfFailures)
{
    struct Case {
        const char *name;
        std::function<QStringList(CliProject &)> arguments;
        int exitCode;
        QString errContains;
    };
    const Case cases[] = {
        {"missing project file",
         [](CliProject &p) {
             return QStringList{QStringLiteral("generate"), p.path(QStringLiteral("fehlt.vtmini"))};
         },
         1, QStringLiteral("fehlt.vtmini")},
        {"no project given", [](CliProject &) { return QStringList{QStringLiteral("generate")}; }, 1,
         QStringLiteral("Aufruf")},
        {"memory budget that is no number",
         [](CliProject &p) {
             return QStringList{QStringLiteral("generate"), p.save(), QStringLiteral("--memory-budget"),
                                QStringLiteral("viel")};
         },
         1, QStringLiteral("Speicherbudget \"viel\"")},
        {"memory budget of nothing",
         [](CliProject &p) {
             return QStringList{QStringLiteral("generate"), p.save(), QStringLiteral("--memory-budget=0")};
         },
         1, QStringLiteral("Speicherbudget \"0\"")},
        {"failed check",
         [](CliProject &p) {
             QFile::remove(p.project.Pictures[1].fullPath());
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         2, QStringLiteral("\" existiert nicht.")},
        {"question answered No",
         [](CliProject &p) {
             test::writeFile(p.project.Settings.txtPattern, "kein Platzhalter");
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         2, QStringLiteral("Soll die Vignettarium-Hilfedatei nun geöffnet werden?")},
        {"a picture that cannot be converted",
         [](CliProject &p) {
             test::writeFile(p.project.Pictures[0].fullPath(), "kein JPEG");
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         3, QStringLiteral("tn_a.jpg")},
    };
    for (const Case &c : cases) {
        CliProject p;
        const Result r = runCli(c.arguments(p));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.errContains)) << c.name << ": " << r.err.toStdString();
        if (c.exitCode != 3)
            EXPECT_TRUE(r.out.isEmpty()) << c.name;
        else
            EXPECT_TRUE(r.out.contains(QStringLiteral("index.html"))) << c.name;
    }
}

// Every file a run lists, by its path below the target folder, with its bytes.
std::map<QString, QByteArray> listedFiles(const QString &out, const QString &uploadList)
{
    std::map<QString, QByteArray> files;
    for (const QString &path : uploadList.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files[QDir(out).relativeFilePath(path)] = test::readFile(path);
    return files;
}

// A run killed at any moment, while the settings changed since the last one, leaves nothing that
// lets the next run keep a picture it must make again: that run writes what a full run writes.
TEST(CliGenerate, ARunKilledAtAnyPointLeavesNothingThatCausesAWrongSkip)
{
    const QString program =
        qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath()) + "/vignettarium-cli";
    for (const int killAfterMs : {0, 40, 120, 300}) {
        SCOPED_TRACE(killAfterMs);
        CliProject p;
        ProjectSettings &s = p.project.Settings;
        s.chkConvertOPics = 1;
        p.project.Pictures.clear();
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("bild%1.jpg").arg(i);
            test::writePicture(p.path(QStringLiteral("bilder/") + name), 900 + i, 700, "JPEG");
            p.project.Pictures.append({p.path(QStringLiteral("bilder")), name, name, QString()});
        }
        ASSERT_EQ(runCli({QStringLiteral("generate"), p.save()}).exitCode, 0);

        s.txtSize0 = QStringLiteral("60");
        s.OPicQuality = -80;
        const QString project = p.save();
        QProcess killed;
        killed.start(program, {QStringLiteral("generate"), project});
        ASSERT_TRUE(killed.waitForStarted(30000));
        QThread::msleep(killAfterMs);
        killed.kill();
        killed.waitForFinished(30000);

        const Result incremental = runCli({QStringLiteral("generate"), project});
        ASSERT_EQ(incremental.exitCode, 0) << incremental.err.toStdString();
        const auto afterKill = listedFiles(p.out(), incremental.out);
        QDir(p.out()).removeRecursively();
        QDir().mkpath(p.out());
        const Result full = runCli({QStringLiteral("generate"), project, QStringLiteral("--full")});
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const auto reference = listedFiles(p.out(), full.out);
        ASSERT_EQ(afterKill.size(), reference.size());
        for (const auto &[file, bytes] : reference)
            EXPECT_TRUE(afterKill.count(file) && afterKill.at(file) == bytes) << file.toStdString();
    }
}

} // namespace
} // namespace vtm
