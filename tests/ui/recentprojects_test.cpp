// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakes.h"
#include "project/programfolder.h"
#include "project/projectfile.h"
#include "project/recentprojects.h"
#include "scriptedfiledialog.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/mainwindow/recentprojectsmenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

class RecentProjectsTest : public ::testing::Test {
protected:
    // User-scope INI settings point into the temporary folder, and the assert confirms the
    // settings resolve there. The quitter is a no-op, so the lifecycle never ends the test
    // process.
    void SetUp() override
    {
        // Settings of this test alone: never the user's, and no other test process writes them.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           folder.file(QStringLiteral("einstellungen")));
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                           QStringLiteral("Vignettarium"));
        ASSERT_TRUE(settings.fileName().startsWith(folder.path())) << settings.fileName().toStdString();
        parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        parts.lifecycle->setQuitter([] {});
    }
    // A name containing '/' is a path relative to the folder. Any other name goes under Projekte.
    // The title is set to the name, so a test can tell which project was opened.
    QString writeProject(const QString &name)
    {
        Project p;
        p.Settings = defaultSettings(programFolder());
        p.Settings.txtTitle = name;
        p.ProjectFile = folder.file(name.contains(QLatin1Char('/'))
                                        ? name + QStringLiteral(".vtmini")
                                        : QStringLiteral("Projekte/") + name + QStringLiteral(".vtmini"));
        EXPECT_TRUE(saveProject(p, programFolder()));
        return p.ProjectFile;
    }
    // The entries as the menu shows them when it opens.
    QStringList shown()
    {
        QStringList files;
        // Emitting aboutToShow reproduces what happens when the menu opens. Each entry must be
        // numbered &1, &2 and so on in order, and its status tip carries the file path.
        Q_EMIT window.projectMenu()->aboutToShow();
        for (const QAction *entry : parts.recent->entries()) {
            EXPECT_TRUE(entry->text().startsWith(QStringLiteral("&%1 ").arg(files.size() + 1)))
                << entry->text().toStdString();
            files << entry->statusTip();
        }
        return files;
    }

    void TearDown() override
    {
        // Restores the standard settings path, so later tests in the process do not use this
        // test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    // The folder comes first so it exists before the window. dialogs needs the window's file
    // dialog, so it is declared after the window.
    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    MainWindow window;
    test::ScriptedFileDialog dialogs{window.fileDialog()};
    DesktopParts parts;
};

} // namespace

TEST_F(RecentProjectsTest, TheLastEightNewestFirstAndOpenedFromTheMenu)
{
    // The shipped default project is the program's and never listed.
    writeProject(QStringLiteral("vtmini/Standard"));
    // Starting up with only the program name lists nothing, even though the default project file
    // exists.
    parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
    EXPECT_TRUE(shown().isEmpty());

    QStringList opened;
    // prepend keeps the list newest first. After nine opens, p9 is opened[0], so mid(0,
    // kRecentProjects) is the newest entries and opened[3] is p6.
    for (int i = 1; i <= 9; ++i) {
        opened.prepend(writeProject(QStringLiteral("p%1").arg(i)));
        ASSERT_TRUE(parts.lifecycle->openProjectFile(opened.first()));
    }
    EXPECT_EQ(shown(), opened.mid(0, kRecentProjects));
    // Kept in the user's settings: a new window lists the same.
    EXPECT_EQ(recentProjects(), opened.mid(0, kRecentProjects));

    // An entry opens its project, which moves to the top.
    parts.recent->entries().at(3)->trigger();
    EXPECT_EQ(window.project().ProjectFile, opened[3]);
    EXPECT_EQ(window.project().Settings.txtTitle, QStringLiteral("p6"));
    EXPECT_EQ(shown().first(), opened[3]);

    // Saving under a new name puts that file first.
    const QString copy = folder.file(QStringLiteral("Kopien/p6-kopie.vtmini"));
    // The scripted dialog answers the Save As request with this path.
    dialogs.choices << QStringList{copy};
    ASSERT_TRUE(parts.lifecycle->saveProjectAs());
    EXPECT_EQ(shown().first(), copy);
    EXPECT_EQ(shown().size(), kRecentProjects);
}

TEST_F(RecentProjectsTest, MissingProjectsAreDroppedWithANote)
{
    const QString a = writeProject(QStringLiteral("a")), b = writeProject(QStringLiteral("b"));
    parts.lifecycle->openProjectFile(a);
    parts.lifecycle->openProjectFile(b);
    ASSERT_EQ(shown(), (QStringList{b, a}));

    // Deleting a file makes the next menu opening drop it, note its path in the status bar and
    // write the shorter list to the settings.
    ASSERT_TRUE(QFile::remove(a));
    EXPECT_EQ(shown(), QStringList{b});
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(a))
        << window.statusBar()->currentMessage().toStdString();
    EXPECT_EQ(recentProjects(), QStringList{b});

    // Gone between opening the menu and choosing the entry: nothing is opened, the entry goes.
    const QString c = writeProject(QStringLiteral("c"));
    parts.lifecycle->openProjectFile(c);
    ASSERT_EQ(shown(), (QStringList{c, b}));
    ASSERT_TRUE(QFile::remove(b));
    // Entry 1 is b, which was deleted after the menu was shown.
    parts.recent->entries().at(1)->trigger();
    EXPECT_EQ(window.project().ProjectFile, c);
    EXPECT_EQ(shown(), QStringList{c});
    EXPECT_TRUE(window.statusBar()->currentMessage().contains(b));

    // A modified project asks first; Cancel keeps it.
    const QString d = writeProject(QStringLiteral("d"));
    parts.lifecycle->openProjectFile(d);
    window.markModified();
    // The scripted Cancel answers the question about the modified project, so the current project
    // stays open and modified.
    prompter.answers = {Prompter::Answer::Cancel};
    parts.recent->entries().at(1)->trigger();
    EXPECT_EQ(window.project().ProjectFile, d);
    EXPECT_TRUE(window.project().Modified);
}
