// SPDX-License-Identifier: GPL-3.0-or-later
// `vignettarium-cli generate`, run as the real program.
#include "clirun.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>

namespace vtm {
namespace {

using Result = test::CliOutcome;

// The user's settings of the program are a temporary folder's, never the real ones.
class CliSettings {
public:
    // The settings file lies below the folder given as XDG_CONFIG_HOME, so a test can write it
    // before the program starts.
    QString file() const { return m_dir.filePath(QStringLiteral("Vignettarium/Vignettarium.ini")); }
    // Builds the program's environment from the system's. The configuration home points at the
    // temporary folder, and any inherited VIGNETTARIUM_ALLOW_CONVERTER is removed so that only a
    // test case can allow a converter.
    QProcessEnvironment environment(const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
        env.remove(QStringLiteral("VIGNETTARIUM_ALLOW_CONVERTER"));
        for (const QString &pair : extra)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        return env;
    }
    // For tests that start a QProcess themselves instead of going through runCli.
    void prepare(QProcess &process) const { process.setProcessEnvironment(environment()); }

private:
    // The temporary folder and its settings exist only as long as this object. A default
    // CliSettings argument to runCli lives until that call returns.
    QTemporaryDir m_dir;
};

// Each call gets a fresh, empty settings folder unless the caller passes one, so no run sees
// settings left by another.
Result runCli(const QStringList &arguments, const QStringList &environment = {},
              const CliSettings &settings = CliSettings())
{
    return test::runCliProgram(arguments, {}, settings.environment(environment));
}

// A project file with two pictures and an own template, saved as the program saves it.
class CliProject {
public:
    CliProject()
    {
        // The target folder exists before any run, so generate does not stop over a missing
        // folder.
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        project.ProjectFile = m_dir.filePath(QStringLiteral("galerie.vtmini"));
        ProjectSettings &s = project.Settings;
        s.SaveDir = out();
        // optPattern 1 together with txtPattern selects the project's own template file. That
        // template holds only the source placeholder, which keeps the generated pages small.
        s.optPattern = 1;
        s.txtPattern = m_dir.filePath(QStringLiteral("design.html"));
        s.chkGenThumbnails = 1;
        test::writeFile(s.txtPattern, "<VIGNETTARIUM_SOURCE>");
        for (const char *name : {"a.jpg", "b.jpg"}) {
            // Two 32×24 JPEGs in the "bilder" folder are the project's pictures.
            test::writePicture(m_dir.filePath(QStringLiteral("bilder/") + QLatin1String(name)), 32, 24,
                               "JPEG");
            project.Pictures.append({m_dir.filePath(QStringLiteral("bilder")), QLatin1String(name),
                                     QLatin1String(name), QString()});
        }
    }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString out() const { return m_dir.filePath(QStringLiteral("out")); }
    // Writes the project, with the temporary folder as the program folder, and returns the project
    // file's path. Tests can change the project and call this again to rewrite the file.
    QString save()
    {
        QString error;
        // A failed save is recorded as a test failure, but the path is still returned.
        EXPECT_TRUE(saveProject(project, m_program.path(), &error)) << error.toStdString();
        return project.ProjectFile;
    }

    // Public so that a test can change the settings or pictures before calling save.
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
    // The upload list is compared in full and in order: both thumbnails, then each picture's copy
    // followed by its page, and index.html last.
    EXPECT_EQ(r.out, pf + "tn_a.jpg\n" + pf + "tn_b.jpg\n" + pf + "a.jpg\n" + pf + "a.jpg.html\n" + pf +
                         "b.jpg\n" + pf + "b.jpg.html\n" + p.out() + "/index.html\n");
    // The test reads standard error through a pipe, so the run must draw no progress on it.
    EXPECT_TRUE(r.err.isEmpty()) << "no progress bar when stderr is no terminal: " << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(pf + QStringLiteral("tn_b.jpg")));
}

TEST(CliGenerate, SaveDirOverridesTheProjectsTargetFolder)
{
    CliProject p;
    // The other target folder is created first, because --save-dir takes an existing folder here.
    QDir().mkpath(p.path(QStringLiteral("anders")));
    const Result r = runCli({QStringLiteral("generate"), p.save(), QStringLiteral("--save-dir"),
                             p.path(QStringLiteral("anders"))});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(p.path(QStringLiteral("anders/index.html"))));
    EXPECT_FALSE(QFileInfo::exists(p.path(QStringLiteral("out/index.html"))));
}

// The popup window's position texts are not checked: whatever the project holds goes into the
// link as it stands.
TEST(CliGenerate, PopupPositionsReachTheLinksAsTheyStand)
{
    CliProject p;
    ProjectSettings &s = p.project.Settings;
    s.chkNewWin = 1;
    s.chkUseJS = 1;
    s.PosX = QStringLiteral("abcd");
    s.PosY = QStringLiteral("123456");
    const Result r = runCli({QStringLiteral("generate"), p.save()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString index = QString::fromUtf8(test::readFile(p.out() + QStringLiteral("/index.html")));
    // The position texts appear unchanged in the window options of the link, for example
    // "left=abcd".
    EXPECT_TRUE(index.contains(QStringLiteral("top=123456,screenX=100,left=abcd,"))) << index.toStdString();
    const Result shown = runCli({QStringLiteral("show"), p.project.ProjectFile});
    // show prints the stored value under the key JavaScript.PosX.
    EXPECT_TRUE(shown.out.contains(QStringLiteral("JavaScript.PosX=abcd\n"))) << shown.out.toStdString();
}

// Runs on one gallery folder take turns: a second run started while one works says so and
// exits 2 (or waits its turn with --wait), and never removes the part files of the other.
TEST(CliGenerate, RunsOnOneGalleryFolderTakeTurns)
{
    CliProject p;
    // Six extra 1200×900 pictures make each run take longer, so the three runs below overlap.
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("gross%1.jpg").arg(i);
        test::writePicture(p.path(QStringLiteral("bilder/") + name), 1200, 900, "JPEG");
        p.project.Pictures.append({p.path(QStringLiteral("bilder")), name, name, QString()});
    }
    const QString project = p.save();
    {
        // Another run holds the folder; its part file is no leftover.
        QLockFile other(p.out() + QStringLiteral("/.vignettarium-lock"));
        // tryLock(0) takes the lock without waiting or fails at once.
        ASSERT_TRUE(other.tryLock(0));
        // A part file under the name another run would use; the refused run must not remove it.
        const QString part = p.out() + QStringLiteral("/.index.html.3.vtm-part");
        test::writeFile(part, "halb");
        const Result refused = runCli({QStringLiteral("generate"), project});
        // Exit code 2 means the run was refused while the lock was held, and it wrote no
        // index.html.
        EXPECT_EQ(refused.exitCode, 2) << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("von einem anderen Lauf erstellt")))
            << refused.err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(part)) << "the other run's part file stays";
        EXPECT_FALSE(QFileInfo::exists(p.out() + QStringLiteral("/index.html")));
        // The part file is removed by hand before the lock is released at the end of the block, so
        // the later runs start from a clean folder.
        QFile::remove(part);
    }

    // Three runs started together, each waiting for its turn: all end whole.
    std::vector<std::unique_ptr<QProcess>> runs;
    // All three runs share one settings folder.
    const CliSettings settings;
    for (int i = 0; i < 3; ++i) {
        auto process = std::make_unique<QProcess>();
        settings.prepare(*process);
        // --wait makes each run queue for the lock instead of exiting 2, and --full makes each one
        // write the whole gallery.
        process->start(test::cliProgramPath(), {QStringLiteral("generate"), project, QStringLiteral("--full"),
                                                QStringLiteral("--wait")});
        runs.push_back(std::move(process));
    }
    for (auto &run : runs) {
        ASSERT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    // After all runs end, the lock file is gone, so each run removed it when it finished.
    EXPECT_FALSE(QFileInfo::exists(p.out() + QStringLiteral("/.vignettarium-lock")))
        << "the lock goes with the run";

    // A lock left by a process that has ended is taken over.
    QProcess ended;
    // The process id of a process that has already ended is needed. The true command exits at
    // once, and its id is read before the wait.
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    // The lock file is written by hand in QLockFile's layout: process id, program name and host
    // name, one per line. It names this host and a process that no longer runs, so the lock counts
    // as stale.
    test::writeFile(p.out() + QStringLiteral("/.vignettarium-lock"),
                    QByteArray::number(endedPid) + "\nvignettarium-cli\n" +
                        QSysInfo::machineHostName().toUtf8() + "\n");
    const Result after = runCli({QStringLiteral("generate"), project});
    // The stale lock is taken over, and the run completes with exit code 0.
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

// A budget below every picture's need still makes the whole gallery: each picture runs alone.
TEST(CliGenerate, SmallMemoryBudgetStillMakesEveryFile)
{
    CliProject p;
    // A budget of 1, far too small for any picture, must still let the run finish.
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
        // The arguments are built from a fresh project, so a case can change files or settings
        // before the project is saved.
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
             // The second picture's file is removed after the project lists it, so the check
             // before the run fails and the program exits 2.
             QFile::remove(p.project.Pictures[1].fullPath());
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         2, QStringLiteral("\" existiert nicht.")},
        {"question answered No",
         [](CliProject &p) {
             // A template without the placeholder makes the program ask a question. A run without
             // a terminal takes the answer No and exits 2.
             test::writeFile(p.project.Settings.txtPattern, "kein Platzhalter");
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         2, QStringLiteral("Soll die Vignettarium-Hilfedatei nun geöffnet werden?")},
        {"a picture that cannot be converted",
         [](CliProject &p) {
             // The first picture becomes unreadable text. Its thumbnail fails, exit code 3 reports
             // a partial run, and the other picture's files are still made.
             test::writeFile(p.project.Pictures[0].fullPath(), "kein JPEG");
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         3, QStringLiteral("tn_a.jpg")},
        {"a page that would grow without end",
         [](CliProject &p) {
             test::writeFile(p.project.Settings.txtPattern, "<VIGNETTARIUM_TITLE><VIGNETTARIUM_SOURCE>");
             // Three hundred placeholders in the title and in the link text, each expanding to
             // more text, would make the page grow without bound, so the program stops that page
             // with exit code 3.
             p.project.Settings.txtTitle = QStringLiteral("<VIGNETTARIUM_OPICLINK>").repeated(300);
             p.project.Settings.txtLinkWeb = QStringLiteral("<VIGNETTARIUM_SITETITLE>").repeated(300);
             return QStringList{QStringLiteral("generate"), p.save()};
         },
         3, QStringLiteral("index.html\" würde grösser")},
    };
    for (const Case &c : cases) {
        // Each case gets its own project, so the files one case breaks do not affect the next.
        CliProject p;
        const Result r = runCli(c.arguments(p));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.errContains)) << c.name << ": " << r.err.toStdString();
        // Only exit code 3 allows output. The partial run still lists the files it made, here the
        // second picture's thumbnail.
        if (c.exitCode != 3)
            EXPECT_TRUE(r.out.isEmpty()) << c.name;
        else
            EXPECT_TRUE(r.out.contains(QStringLiteral("tn_b.jpg"))) << c.name;
    }
}

// A project names its converter program; from someone else it could name any program.
TEST(CliGenerate, ConverterOfAProjectRunsOnlyWhenAllowed)
{
    struct Case {
        const char *name;
        bool missing;
        // Extra arguments after the project path; @PROGRAM@ is replaced by the converter script's
        // path.
        QStringList arguments;   // after the project
        // Extra environment entries written as NAME=value, also with @PROGRAM@ replaced.
        QStringList environment; // NAME=value
        // Whether the user's settings file already lists this converter as confirmed.
        bool confirmedInSettings;
        int exitCode;
    };
    const Case cases[] = {
        {"not allowed", false, {}, {}, false, 2},
        {"missing converter: its own message first", true, {}, {}, false, 2},
        {"--allow-converter",
         false,
         {QStringLiteral("--allow-converter"), QStringLiteral("@PROGRAM@")},
         {},
         false,
         0},
        {"environment, one of two",
         false,
         {},
         {QStringLiteral("VIGNETTARIUM_ALLOW_CONVERTER=/usr/bin/anderes:@PROGRAM@")},
         false,
         0},
        {"confirmed in the user's settings", false, {}, {}, true, 0},
        {"another program allowed", false, {QStringLiteral("--allow-converter=/bin/sh")}, {}, false, 2},
    };
    for (const Case &c : cases) {
        CliProject p;
        const QString program = p.path(QStringLiteral("umwandler.sh"));
        const QString started = p.path(QStringLiteral("gestartet"));
        if (!c.missing) {
            // The script marks that it was started by creating the file "gestartet". It then
            // copies its first argument to its third, with a leading "/convert=" removed.
            test::writeFile(program, "#!/bin/sh\ntouch '" + QFile::encodeName(started) +
                                         "'\ncp \"$1\" \"${3#/convert=}\"\n");
            // Only the owner may run the script.
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // These two settings make the project name the script as its external converter.
        p.project.Settings.optGFXConverter = 1;
        p.project.Settings.txtIrfanView = program;
        // The script's path is known only inside the loop, so the placeholder in the case's
        // arguments and environment is filled in here.
        const auto fill = [&](QStringList list) {
            list.replaceInStrings(QStringLiteral("@PROGRAM@"), program);
            return list;
        };
        const CliSettings settings;
        if (c.confirmedInSettings) {
            QDir().mkpath(QFileInfo(settings.file()).path());
            // The confirmation is stored as the program's path under [ExternalConverter] Confirmed
            // in the settings the run reads.
            test::writeFile(settings.file(),
                            "[ExternalConverter]\nConfirmed=" + QFile::encodeName(program) + "\n");
        }
        const Result r = runCli(QStringList{QStringLiteral("generate"), p.save()} + fill(c.arguments),
                                fill(c.environment), settings);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        // The marker file exists exactly when the run succeeded, so the script ran only when it
        // was allowed.
        EXPECT_EQ(QFileInfo::exists(started), c.exitCode == 0) << c.name;
        if (c.exitCode != 0) {
            // With no script present, the missing-program message comes first. Otherwise the
            // refusal names the script's path.
            EXPECT_TRUE(r.err.contains(c.missing ? QStringLiteral("IrfanView-Programmdatei existiert nicht")
                                                 : program + QStringLiteral("\" ist auf diesem Rechner")))
                << c.name << ": " << r.err.toStdString();
            // A refused run leaves the target folder empty.
            EXPECT_TRUE(QDir(p.out()).isEmpty()) << c.name;
        }
    }
}

TEST(CliGenerate, WriteErrorOnStandardOutputIsExit1)
{
    // /dev/full accepts no writes, so every write of the upload list to standard output fails.
    if (!QFileInfo(QStringLiteral("/dev/full")).isWritable())
        GTEST_SKIP() << "no /dev/full";
    CliProject p;
    QProcess process;
    CliSettings().prepare(process);
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(test::cliProgramPath(), {QStringLiteral("generate"), p.save()});
    ASSERT_TRUE(process.waitForFinished(120000));
    // A failed write of the upload list makes the run exit 1, with an error that names standard
    // output.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(
        QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("Standardausgabe")));
}

// Many large pictures, so that a run takes long enough to be stopped on its way.
class LongRun {
public:
    LongRun()
    {
        // Copies at full size: no decode at a smaller scale makes them quick.
        ProjectSettings &s = p.project.Settings;
        // The original copies are converted at a fixed size of 2400×1600, the size of the
        // pictures, so each copy needs a full decode.
        s.chkConvertOPics = 1;
        s.chkORelativity = 0;
        s.txtSize3 = QStringLiteral("2400");
        s.txtSize4 = QStringLiteral("1600");
        const QString first = p.project.Pictures[0].fullPath();
        test::writePicture(first, 2400, 1600, "JPEG");
        // The first picture, now 2400×1600, is copied 150 times, giving 152 pictures together with
        // the small second one.
        for (int i = 0; i < 150; ++i) {
            const QString name = QStringLiteral("bild%1.jpg").arg(i);
            QFile::copy(first, p.path(QStringLiteral("bilder/") + name));
            p.project.Pictures.append({p.path(QStringLiteral("bilder")), name, name, QString()});
        }
        CliSettings().prepare(process);
        process.start(test::cliProgramPath(), {QStringLiteral("generate"), p.save()});
        process.waitForStarted();
        // The run has begun once its workers write (on a busy machine that may take long).
        const QDir folder(p.out() + QStringLiteral("/index_img"));
        // The loop waits up to 30000 × 10 ms, about five minutes, until a part file or a thumbnail
        // appears. Hidden files are included because part files start with a dot. If nothing
        // appears, begun stays false and the tests stop at their assertion.
        for (int i = 0; i < 30000 && !begun; ++i) {
            begun = !folder
                         .entryList({QStringLiteral("*.vtm-part*"), QStringLiteral("tn_*")},
                                    QDir::Files | QDir::Hidden)
                         .isEmpty();
            if (!begun)
                QThread::msleep(10);
        }
    }
    // Initialized before the constructor body runs, so the polling loop starts from false.
    bool begun = false;
    // Lists leftover part files, hidden ones included, in the target folder and in its index_img
    // folder.
    QStringList partFiles() const
    {
        QStringList found;
        for (const QString &dir : {p.out(), p.out() + QStringLiteral("/index_img")})
            found += QDir(dir).entryList({QStringLiteral("*vtm-part*")}, QDir::Files | QDir::Hidden);
        return found;
    }
    CliProject p;
    // Declared after p, so it is destroyed first: QProcess's destructor ends a program that is
    // still running before p's folders are removed.
    QProcess process;
};

TEST(CliGenerate, TermAndHupStopTheRunLikeInterrupt)
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        LongRun run;
        ASSERT_TRUE(run.begun) << signal;
        // The signal must reach a run that is still working, not one that has already finished.
        ASSERT_EQ(run.process.state(), QProcess::Running) << signal;
        ::kill(pid_t(run.process.processId()), signal);
        ASSERT_TRUE(run.process.waitForFinished(120000)) << signal;
        // The program catches the signal and exits on its own with 128 plus the signal's number;
        // on Linux, SIGTERM (15) gives 143.
        EXPECT_EQ(run.process.exitCode(), 128 + signal) << signal;
        EXPECT_TRUE(
            QString::fromUtf8(run.process.readAllStandardError()).contains(QStringLiteral("abgebrochen")))
            << signal;
        // A stopped run removes all of its part files.
        EXPECT_EQ(run.partFiles(), QStringList()) << signal;
    }
}

// A second signal does not wait for the decodes in flight: the program ends at once, and the
// part files of those decodes go with it. Whether the second one comes before or after the run
// has wound down, the exit code and the clean folder are the same.
TEST(CliGenerate, SecondSignalEndsTheRunAndLeavesNoPartFiles)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        LongRun run;
        ASSERT_TRUE(run.begun) << signal;
        const auto pid = pid_t(run.process.processId());
        ::kill(pid, signal);
        ::kill(pid, signal);
        ASSERT_TRUE(run.process.waitForFinished(120000)) << signal;
        // Even after two signals the program ends through its own exit, not by being killed by the
        // signal.
        EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit) << signal;
        EXPECT_EQ(run.process.exitCode(), 128 + signal) << signal;
        EXPECT_EQ(run.partFiles(), QStringList()) << signal;
    }
}

// Every file a run lists, by its path below the target folder, with its bytes.
std::map<QString, QByteArray> listedFiles(const QString &out, const QString &uploadList)
{
    // A std::map keeps the paths sorted, so two runs compare equal whatever order they list files
    // in.
    std::map<QString, QByteArray> files;
    for (const QString &path : uploadList.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        files[QDir(out).relativeFilePath(path)] = test::readFile(path);
    return files;
}

// A run killed at any moment, while the settings changed since the last one, leaves nothing that
// lets the next run keep a picture it must make again: that run writes what a full run writes.
TEST(CliGenerate, ARunKilledAtAnyPointLeavesNothingThatCausesAWrongSkip)
{
    const QString program = test::cliProgramPath();
    // The kill comes at several points of the second run, from right after it starts to 300 ms in.
    for (const int killAfterMs : {0, 40, 120, 300}) {
        SCOPED_TRACE(killAfterMs);
        CliProject p;
        ProjectSettings &s = p.project.Settings;
        s.chkConvertOPics = 1;
        p.project.Pictures.clear();
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("bild%1.jpg").arg(i);
            // Each picture is one pixel wider than the one before, so no two pictures are the same
            // file.
            test::writePicture(p.path(QStringLiteral("bilder/") + name), 900 + i, 700, "JPEG");
            p.project.Pictures.append({p.path(QStringLiteral("bilder")), name, name, QString()});
        }
        // A complete first run with the old settings leaves files that the later incremental run
        // could keep.
        ASSERT_EQ(runCli({QStringLiteral("generate"), p.save()}).exitCode, 0);

        // The thumbnail size and the copy quality change, so every file from the first run is now
        // stale.
        s.txtSize0 = QStringLiteral("60");
        s.OPicQuality = -80;
        const QString project = p.save();
        QProcess killed;
        killed.start(program, {QStringLiteral("generate"), project});
        ASSERT_TRUE(killed.waitForStarted(30000));
        QThread::msleep(killAfterMs);
        // kill() sends SIGKILL, so the run gets no chance to clean up.
        killed.kill();
        killed.waitForFinished(30000);

        // The incremental run starts from whatever the killed run left.
        const Result incremental = runCli({QStringLiteral("generate"), project});
        ASSERT_EQ(incremental.exitCode, 0) << incremental.err.toStdString();
        const auto afterKill = listedFiles(p.out(), incremental.out);
        // The target folder is emptied and created again, so the --full run gives a reference made
        // from nothing.
        QDir(p.out()).removeRecursively();
        QDir().mkpath(p.out());
        const Result full = runCli({QStringLiteral("generate"), project, QStringLiteral("--full")});
        ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
        const auto reference = listedFiles(p.out(), full.out);
        // Both runs must list the same files with identical bytes; any file kept from the first
        // run would show up here as a difference.
        ASSERT_EQ(afterKill.size(), reference.size());
        for (const auto &[file, bytes] : reference)
            EXPECT_TRUE(afterKill.count(file) && afterKill.at(file) == bytes) << file.toStdString();
    }
}

} // namespace
} // namespace vtm
