// SPDX-License-Identifier: GPL-3.0-or-later
// The same odd project files through the command-line program and through the window's load path
// give the same settings and the same gallery, byte for byte.
#include "fakes.h"
#include "project/settingkeys.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/generationcontroller.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"

#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

// Each odd project below is written into a temporary program folder, shown and generated by the
// command-line program, and loaded by the main window from the same file. The window's stored
// settings are compared key by key with the lines `show` printed. Whether the window's generate
// button completes is compared with the command line's exit code. Then the window's output folder
// "fenster" and the command line's output folder "kommandozeile" must hold the same relative file
// names with equal bytes. The metatype declaration lets the test read the Outcome that runFinished
// carries out of a QVariant.
Q_DECLARE_METATYPE(vtm::GenerationReport::Outcome)

namespace vtm {
namespace {

// The name only labels the trace of a failing case; the lines are separated by "\n", and
// writeProject turns each into "\r\n" like the rest of the file.
struct OddFile {
    const char *name;
    const char *lines; // added to the section "Settings"; "[...]" starts another section
};

// Each file holds what the window would never write itself.
const OddFile kOddFiles[] = {
    {"both relativity boxes on", "chkRelativity=1\nchkRelativityH2B=1\ntxtSize0=30\ntxtSize1=20\n"},
    {"slideshow without picture pages", "chkMetaRef=1\ntxtMetaRef=3\nchkPicInSite=0\n"},
    {"slideshow and script windows", "chkMetaRef=1\nchkNewWin=1\nchkUseJS=1\n"},
    {"height longer than its field", "txtSize0=5000\nchkRelativity=1\n"},
    {"percent with blanks and a fraction", "optSize=1\ntxtSize2= 150,5 \n"},
    {"originals wider than their field",
     "chkConvertOPics=1\nchkORelativity=0\ntxtSize3=123456\ntxtSize4=20\n"},
    {"seconds with a point", "chkMetaRef=1\ntxtMetaRef=1.5\n"},
    {"per page no number", "txtMaxPicsPerPage=neun\n"},
    {"choices without their option", "optSize=7\noptLanguage=9\noptBG=-1\n"},
    {"qualities beyond the bar", "TNQuality=-150\nOPicQuality=12\nchkGenThumbnails=1\n"},
    {"flags that are no flags", "chkBorder=2\nchkShowFileName0=ja\nchkToolTips=-1\n"},
    {"design that is gone", "cboPattern=Verschwunden\n"},
    {"popup positions too long", "chkNewWin=1\nchkUseJS=1\n[JavaScript]\nPosX=123456\nPosY=-98765\n"},
};

// Keys are paths relative to the folder, sub-folders included, so two output trees compare by
// name; a missing or empty folder gives an empty map.
std::map<QString, QByteArray> filesUnder(const QString &folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = test::readFile(path);
    }
    return files;
}

// Every "Section.key=value" line of `vignettarium-cli show`, by key.
std::map<QString, QString> shownSettings(const QString &out)
{
    std::map<QString, QString> shown;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        // The key is everything before the first '='. For "Settings.txtSize0=30" the key is
        // "Settings.txtSize0" and the value "30"; any further '=' stays in the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' (eq is -1), lines starting with '=' and lines whose key part holds a
        // tab are skipped.
        if (eq > 0 && !line.left(eq).contains(QLatin1Char('\t')))
            shown[line.left(eq)] = line.mid(eq + 1);
    }
    return shown;
}

class OddProjects : public ::testing::Test {
protected:
    // Two 64x48 pictures in "fotos" that every project's GfxFiles section refers to.
    void SetUp() override
    {
        folder.copyAssets();
        for (const char *name : {"a.jpg", "b.png"})
            ASSERT_TRUE(
                test::writePicture(folder.file(QStringLiteral("fotos/") + QLatin1String(name)), 64, 48));
    }

    QString writeProject(const OddFile &odd) const
    {
        QByteArray text = "[GfxFiles]\r\nCount=2\r\n";
        int n = 1;
        for (const char *name : {"a.jpg", "b.png"}) {
            // The first arg fills every %1 with the running number, then %2 and %3 with the folder
            // and the name: for a.jpg, n is 1 and gives "FilePath1=<folder>/fotos",
            // "FileName1=a.jpg", "FileTitle1=Bild 1".
            text += QStringLiteral("FilePath%1=%2\r\nFileName%1=%3\r\nFileTitle%1=Bild %1\r\n")
                        .arg(n++)
                        .arg(folder.file(QStringLiteral("fotos")), QLatin1String(name))
                        .toUtf8();
        }
        // The odd lines come last, so a "[JavaScript]" line among them opens a new section after
        // Settings. SaveDir points the loaded project at "fenster".
        text +=
            "[Settings]\r\nShowWizard=False\r\nSaveDir=" + folder.file(QStringLiteral("fenster")).toUtf8() +
            "\r\n" + QByteArray(odd.lines).replace("\n", "\r\n");
        const QString path = folder.file(QStringLiteral("odd.vtmini"));
        // EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions
        // returning void.
        EXPECT_TRUE(test::writeFile(path, text));
        return path;
    }

    test::TempProgramFolder folder;
};

TEST_F(OddProjects, CommandLineAndWindowAgreeOnSettingsAndGallery)
{
    for (const OddFile &odd : kOddFiles) {
        SCOPED_TRACE(odd.name);
        // Both output folders are emptied and made again for each case, so files left by the
        // previous odd project never enter the comparison.
        QDir(folder.file(QStringLiteral("fenster"))).removeRecursively();
        QDir(folder.file(QStringLiteral("kommandozeile"))).removeRecursively();
        for (const char *out : {"fenster", "kommandozeile"})
            QDir(folder.path()).mkpath(QLatin1String(out));
        const QString project = writeProject(odd);

        const test::ProgramResult shown = test::runCli({QStringLiteral("show"), project});
        // Show must work for every odd file; generate may fail, and its exit code is only compared
        // with the window's outcome.
        ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        const test::ProgramResult made =
            test::runCli({QStringLiteral("generate"), project, QStringLiteral("--save-dir"),
                          folder.file(QStringLiteral("kommandozeile"))});

        // The window as the program starts it with this project, then its generate button.
        test::ScriptedPrompter prompter;
        MainWindow window;
        const DesktopParts parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        parts.lifecycle->startUp({QStringLiteral("vignettarium"), project}, folder.path());
        const std::map<QString, QString> cli = shownSettings(shown.out);
        // cli.at throws when `show` printed no line for a key, which fails the test with that
        // exception.
        for (const SettingKey &key : settingKeys()) {
            if (key.text == &ProjectSettings::SaveDir)
                continue;
            const QString name = QLatin1String(key.section) + QLatin1Char('.') + QLatin1String(key.key);
            EXPECT_EQ(storedText(window.project().Settings, key).toStdString(), cli.at(name).toStdString())
                << name.toStdString();
        }
        window.tabs()->setCurrentIndex(3);
        window.show();
        QSignalSpy started(parts.generation, &GenerationController::runStarted);
        QSignalSpy finished(parts.generation, &GenerationController::runFinished);
        QTest::mouseClick(window.createButton(), Qt::LeftButton);
        // If the click started no run, nothing is awaited: finished stays empty, so ran is false
        // and the command line must have failed too.
        if (!started.isEmpty()) {
            EXPECT_TRUE(finished.wait(60000));
        }
        const bool ran = !finished.isEmpty() && finished.first().first().value<GenerationReport::Outcome>() ==
                                                    GenerationReport::Outcome::Completed;
        EXPECT_EQ(ran, made.exitCode == 0)
            << "window ran: " << ran << ", command line: " << made.exitCode << " " << made.err.toStdString();

        const auto byWindow = filesUnder(folder.file(QStringLiteral("fenster")));
        const auto byCli = filesUnder(folder.file(QStringLiteral("kommandozeile")));
        // Together with the loop, which finds each command-line file in the window's output, equal
        // sizes mean the window wrote no extra file.
        EXPECT_EQ(byWindow.size(), byCli.size());
        for (const auto &[name, bytes] : byCli) {
            const auto other = byWindow.find(name);
            ASSERT_NE(other, byWindow.end()) << name.toStdString();
            EXPECT_TRUE(other->second == bytes) << name.toStdString() << " differs";
        }
    }
}

} // namespace
} // namespace vtm
