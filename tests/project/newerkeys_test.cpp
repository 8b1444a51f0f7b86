// SPDX-License-Identifier: GPL-3.0-or-later
// Keys newer than the old file format, and the pictures-folder placeholder of the shipped
// default project.
#include "project/projectfile.h"
#include "testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

Project savedAndLoaded(const test::TempProgramFolder &folder, const QByteArray &before, int thumbs2x,
                       QByteArray *written)
{
    const QString path = folder.file(QStringLiteral("neu.vtmini"));
    test::writeFile(path, before);
    Project p = loadProjectFile(path, folder.path());
    p.Settings.chkThumbs2x = thumbs2x;
    EXPECT_TRUE(saveProject(p, folder.path(), nullptr, SettingsDuringRun::Write));
    *written = test::readFile(path);
    return loadProjectFile(path, folder.path());
}

// An older project keeps its bytes unless the user turns a newer setting on.
TEST(NewerKeys, WrittenOnlyWhenSetOrAlreadyThere)
{
    const test::TempProgramFolder folder;
    const struct {
        const char *name;
        QByteArray before;
        int value;
        bool written;
    } cases[] = {
        {"older file, off", "", 0, false},
        {"older file, on", "", 1, true},
        {"file that holds it, off again", "[Settings]\r\nchkThumbs2x=1\r\n", 0, true},
    };
    for (const auto &c : cases) {
        QByteArray written;
        const Project loaded = savedAndLoaded(folder, c.before, c.value, &written);
        EXPECT_EQ(written.contains("chkThumbs2x="), c.written) << c.name;
        EXPECT_EQ(loaded.Settings.chkThumbs2x, c.value) << c.name;
    }
}

// The upload's connection count: an older project loads with 4 and keeps its bytes; another
// count is written into the FTP section.
TEST(NewerKeys, ConnectionsWrittenOnlyWhenChanged)
{
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("alt.vtmini"));
    const QByteArray before = "[FTP]\r\nServer=ftp.example.org\r\n";
    test::writeFile(path, before);
    Project p = loadProjectFile(path, folder.path());
    EXPECT_EQ(p.Settings.Connections, 4);
    ASSERT_TRUE(saveProject(p, folder.path(), nullptr, SettingsDuringRun::Write));
    EXPECT_FALSE(test::readFile(path).contains("Connections="));

    p.Settings.Connections = 2;
    ASSERT_TRUE(saveProject(p, folder.path(), nullptr, SettingsDuringRun::Write));
    EXPECT_TRUE(test::readFile(path).contains("Connections=2\r\n"));
    EXPECT_EQ(loadProjectFile(path, folder.path()).Settings.Connections, 2);
}

TEST(NewerKeys, PicturesPlaceholderLeadsIntoThePicturesFolder)
{
    const QString pictures = QStringLiteral("/home/anna/Bilder");
    const struct {
        const char *stored;
        const char *expanded;
    } cases[] = {
        {"$PICTURES/Vignettarium", "/home/anna/Bilder/Vignettarium"},
        {"$PICTURES", "/home/anna/Bilder"},
        {"$PICTURESQUE/x", "$PICTURESQUE/x"},
        {"/srv/$PICTURES", "/srv/$PICTURES"},
        {"$APPPATH/galerie", "$APPPATH/galerie"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandPicturesFolder(QString::fromUtf8(c.stored), pictures), QString::fromUtf8(c.expanded))
            << c.stored;

    // Loaded, the folder is made when the pictures folder exists, so the first run finds it.
    const test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("vtmini/Standard.vtmini"));
    test::writeFile(path, "[Settings]\r\nSaveDir=$PICTURES/Vignettarium-Test\r\n");
    const Project p = loadProjectFile(path, folder.path());
    EXPECT_EQ(p.Settings.SaveDir, userPicturesFolder() + QStringLiteral("/Vignettarium-Test"));
    if (QFileInfo(userPicturesFolder()).isDir()) {
        EXPECT_TRUE(QFileInfo(p.Settings.SaveDir).isDir());
        QDir(p.Settings.SaveDir).removeRecursively();
    }
}

} // namespace
} // namespace vtm
