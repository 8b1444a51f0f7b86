// SPDX-License-Identifier: GPL-3.0-or-later
// The command lines of both programs: every command answers --help and --version, names the
// option at fault, and takes "--" as the end of its options.
#include "clirun.h"
#include "project/version.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using Result = test::CliOutcome;

// Runs the command-line program with the system environment and an optional working folder, so
// that relative project and picture names resolve against that folder.
Result runCli(const QStringList &arguments, const QString &workingDir = {})
{
    return test::runCliProgram(arguments, workingDir);
}

// The empty entry stands for the program called without a command, so the loops below also check
// the top-level answers.
const QStringList kCommands = {QString(),
                               QStringLiteral("new"),
                               QStringLiteral("add"),
                               QStringLiteral("show"),
                               QStringLiteral("generate"),
                               QStringLiteral("upload")};

// Builds the argument list for one entry of kCommands: call("", {"-h"}) gives {"-h"} and
// call("new", {"-h"}) gives {"new", "-h"}.
QStringList call(const QString &command, const QStringList &arguments)
{
    return command.isEmpty() ? arguments : QStringList{command} + arguments;
}

TEST(CliCommandLine, EveryCommandAnswersHelpAndVersion)
{
    // The version answer is compared whole with EXPECT_EQ, so the program must print exactly this
    // one line, including its final newline, and nothing else.
    const QString version = QStringLiteral("vignettarium-cli %1\n").arg(QLatin1String(kVersion));
    for (const QString &command : kCommands) {
        // Both the long and the short help switch must give the same kind of answer for every
        // command.
        for (const QString &help : {QStringLiteral("--help"), QStringLiteral("-h")}) {
            const Result r = runCli(call(command, {help}));
            EXPECT_EQ(r.exitCode, 0) << qPrintable(command);
            // Help begins with the usage line for every command, including the bare program call.
            EXPECT_TRUE(r.out.startsWith(QStringLiteral("Aufruf: vignettarium-cli"))) << qPrintable(command);
            EXPECT_TRUE(r.out.contains(QStringLiteral("--version"))) << qPrintable(command);
            // Help and version go only to standard output; any text on standard error fails the
            // test.
            EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
        }
        const Result r = runCli(call(command, {QStringLiteral("--version")}));
        EXPECT_EQ(r.exitCode, 0) << qPrintable(command);
        EXPECT_EQ(r.out, version) << qPrintable(command);
        EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
    }
}

TEST(CliCommandLine, EveryCommandNamesTheOptionAtFault)
{
    for (const QString &command : kCommands) {
        for (const QString &bad :
             {QStringLiteral("--bogus"), QStringLiteral("-x"), QStringLiteral("-bogus")}) {
            // With a command, a project name comes before the bad option, so that the only fault
            // left is the option itself. Each spelling, such as "--bogus", "-x" or "-bogus", must
            // be reported as it was typed.
            const Result r =
                runCli(command.isEmpty() ? QStringList{bad} : QStringList{command, "p.vtmini", bad});
            EXPECT_EQ(r.exitCode, 1) << qPrintable(command + QLatin1Char(' ') + bad);
            // The error must quote the option exactly, in double quotes, for example "--bogus"
            // written as "\"--bogus\"".
            EXPECT_TRUE(r.err.contains(QLatin1Char('"') + bad + QLatin1Char('"')))
                << qPrintable(command + QLatin1Char(' ') + bad + QStringLiteral(": ") + r.err);
            // A rejected call writes nothing to standard output.
            EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
        }
    }
    // An option that needs a value, given none; a switch given one.
    const struct {
        // The full call, starting with the command.
        QStringList arguments;
        // The option the error must name in quotes; for "--full=ja" this is "--full" without its
        // value.
        QString named;
    } cases[] = {
        {{"generate", "p.vtmini", "--memory-budget"}, "--memory-budget"},
        {{"generate", "p.vtmini", "--save-dir"}, "--save-dir"},
        {{"generate", "p.vtmini", "--allow-converter"}, "--allow-converter"},
        {{"new", "p.vtmini", "Bilder", "--sort"}, "--sort"},
        {{"new", "p.vtmini", "Bilder", "--design"}, "--design"},
        {{"upload", "p.vtmini", "--list"}, "--list"},
        {{"generate", "p.vtmini", "--full=ja"}, "--full"},
        {{"add", "p.vtmini", "Bilder", "--captions=1"}, "--captions"},
        // Options of another command are unknown here.
        {{"add", "p.vtmini", "Bilder", "--sort", "date"}, "--sort"},
        {{"show", "p.vtmini", "--full"}, "--full"},
    };
    for (const auto &c : cases) {
        // These calls are run from the test's own working folder; only the exit code and the
        // quoted option name are checked.
        const Result r = runCli(c.arguments);
        EXPECT_EQ(r.exitCode, 1) << qPrintable(c.arguments.join(QLatin1Char(' ')));
        EXPECT_TRUE(r.err.contains(QLatin1Char('"') + c.named + QLatin1Char('"')))
            << qPrintable(c.arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err);
    }
}

// A project and a picture whose names start with a dash, as "--" lets them through.
TEST(CliCommandLine, DoubleDashEndsTheOptions)
{
    QTemporaryDir dir;
    // The picture's name starts with a dash, so without "--" it would be taken for an option.
    ASSERT_TRUE(test::writePicture(dir.filePath(QStringLiteral("-bild.jpg")), 40, 30));
    // Options come before "--", and the project and picture names after it. The working folder is
    // the temporary one, so "-g.vtmini" is created there.
    Result r = runCli({"new", "--sort", "name", "--", "-g.vtmini", "-bild.jpg"}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("-g.vtmini"))));
    r = runCli({"show", "--", "-g.vtmini"}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // show prints the picture list with tab-separated columns, so the file name must appear framed
    // by tabs.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t-bild.jpg\t"))) << qPrintable(r.out);
    r = runCli({"generate", "--", "-g.vtmini", "--full"}, dir.path());
    // Everything after "--" is a positional argument, so "--full" here counts as a second project
    // file and generate rejects the call with exit code 1.
    EXPECT_EQ(r.exitCode, 1) << "--full after -- is a second project file";
}

// generate --mkdir makes a missing target folder when its parent exists, and nothing more.
TEST(CliCommandLine, MkdirMakesTheTargetFolderBelowAnExistingOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(test::writePicture(dir.filePath(QStringLiteral("a.jpg")), 40, 30));
    // All cases share this one project and folder, so they depend on running in the order listed.
    ASSERT_EQ(runCli({"new", "g.vtmini", "a.jpg"}, dir.path()).exitCode, 0);
    const struct {
        const char *name;
        QStringList arguments;
        int exitCode;
        // The folder, relative to the temporary folder, that must exist after the case; empty
        // means nothing is checked.
        QString made;
        // The folder that must still be missing after the case; empty means nothing is checked.
        QString notMade;
    } cases[] = {
        {"without --mkdir the missing folder is the check's failure",
         {"generate", "g.vtmini", "--save-dir", "neu"},
         2,
         {},
         "neu"},
        {"parent exists", {"generate", "g.vtmini", "--save-dir", "neu", "--mkdir"}, 0, "neu", {}},
        {"parent missing", {"generate", "g.vtmini", "--save-dir", "fehlt/neu", "--mkdir"}, 1, {}, "fehlt"},
        {"folder exists already", {"generate", "g.vtmini", "--mkdir"}, 0, "g", {}},
    };
    for (const auto &c : cases) {
        // The first case runs before "neu" exists and must leave it missing. The second case then
        // creates it. The third case shows that --mkdir creates only one level: with "fehlt"
        // missing it exits 1 and creates neither folder. The last case gives no --save-dir, so the
        // project's own target folder "g" is used.
        const Result r = runCli(c.arguments, dir.path());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << qPrintable(r.err);
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(c.made))) << c.name;
        }
        if (!c.notMade.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(c.notMade))) << c.name;
        }
    }
}

// The desktop program answers --help and --version on the terminal without a window or even a
// display, and names a bad option instead of opening the window.
TEST(DesktopCommandLine, AnswersWithoutOpeningTheWindow)
{
    // The desktop program is expected beside the command-line program.
    const QString program =
        QFileInfo(test::cliProgramPath()).absolutePath() + QStringLiteral("/vignettarium");
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    noDisplay.remove(QStringLiteral("DISPLAY"));
    noDisplay.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // With no display variables and the xcb platform forced, any attempt to open a window cannot
    // reach a display, so a passing case shows that the answer came before any window was made.
    noDisplay.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // a window would fail here
    const struct {
        QStringList arguments;
        int exitCode;
        QString out, err;
    } cases[] = {
        {{"--version"}, 0, QStringLiteral("vignettarium %1\n").arg(QLatin1String(kVersion)), {}},
        {{"--help"}, 0, QStringLiteral("Aufruf: vignettarium [OPTIONEN] [PROJEKT.vtmini]"), {}},
        {{"-h", "projekt.vtmini"}, 0, QStringLiteral("Aufruf: vignettarium"), {}},
    };
    for (const auto &c : cases) {
        QProcess process;
        process.setProcessEnvironment(noDisplay);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << qPrintable(c.arguments.join(QLatin1Char(' ')));
        // Only the start of standard output is compared, so the help text may continue after the
        // usage line.
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardOutput()).startsWith(c.out));
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
    }

    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // For bad options the offscreen platform is used, on which a window could open. If it did, the
    // program would keep running, and the 30-second wait below would fail.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &bad : {QStringLiteral("--bogus"), QStringLiteral("-bogus")}) {
        QProcess process;
        process.setProcessEnvironment(offscreen);
        process.start(program, {bad});
        ASSERT_TRUE(process.waitForFinished(30000)) << "the window must not open";
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError())
                        .contains(QLatin1Char('"') + bad + QLatin1Char('"')));
    }
}

} // namespace
} // namespace vtm
