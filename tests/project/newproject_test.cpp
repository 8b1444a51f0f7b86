// SPDX-License-Identifier: GPL-3.0-or-later
// What a new project starts with, and that older files keep meaning what they meant.
#include "printers.h"
#include "project/inifile.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// HOME pointed at an empty folder while it lives; XDG leaves the pictures folder at ~/Pictures then.
class TempHome {
public:
    TempHome() : m_previous(qgetenv("HOME")) { qputenv("HOME", m_home.path().toUtf8()); }
    ~TempHome() { qputenv("HOME", m_previous); }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    QByteArray m_previous;
};

// "Neues Projekt" used to put the gallery into the program folder (read-only once installed) and
// publish GPS positions.
TEST(NewProject, RemovesGpsAndWritesIntoThePicturesFolderWhileTheOldKeysKeepTheirValues)
{
    const test::TempProgramFolder folder;
    const TempHome home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Pictures")));
    const ProjectSettings fresh = newProjectSettings(folder.path());
    const QString target = userPicturesFolder() + QStringLiteral("/Vignettarium");

    EXPECT_EQ(fresh.chkRemoveGPS, 1);
    EXPECT_EQ(fresh.chkWriteAuthor, 0); // the user's name goes into no picture unasked
    EXPECT_EQ(fresh.SaveDir, target);
    EXPECT_TRUE(target.startsWith(home.path())) << qPrintable(target);
    EXPECT_TRUE(QDir(target).exists());

    ProjectSettings rest = fresh;
    rest.chkRemoveGPS = defaultSettings(folder.path()).chkRemoveGPS;
    rest.SaveDir = defaultSettings(folder.path()).SaveDir;
    EXPECT_EQ(rest, defaultSettings(folder.path()));
}

// Without a pictures folder the target folder is named but nothing is made in the home folder.
TEST(NewProject, MakesNoFolderWithoutAPicturesFolder)
{
    const TempHome home;
    const QString target = newProjectTargetFolder();
    EXPECT_TRUE(target.endsWith(QStringLiteral("/Vignettarium"))) << qPrintable(target);
    EXPECT_FALSE(QDir(target).exists());
}

// A file saved before GPS removal existed, or with it switched off, holds no key for it: loading
// it must not change what the user's gallery publishes, and saving it after switching it on keeps it.
TEST(NewProject, AnOlderFileWithoutTheKeyKeepsItsMeaning)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("alt.vtmini"));
    ASSERT_TRUE(test::writeFile(path, "[Settings]\r\ntxtTitle=alt\r\n"));
    EXPECT_EQ(loadProjectFile(path, folder.path()).Settings.chkRemoveGPS, 0);

    Project p;
    p.Settings = newProjectSettings(folder.path());
    p.ProjectFile = folder.file(QStringLiteral("neu.vtmini"));
    ASSERT_TRUE(saveProject(p, folder.path()));
    EXPECT_EQ(loadProjectFile(p.ProjectFile, folder.path()).Settings.chkRemoveGPS, 1);
}

} // namespace
} // namespace vtm
