// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list with the pictures' own metadata: captions and the shooting order, read on a
// worker while the window goes on.
#include "fakes.h"
#include "metadatafixtures.h"
#include "testsupport.h"
#include "ui/picturelist/picturelisthistory.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

class PictureListMetadataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.setDocument(&document);
        panel.setPrompter(&prompter);
        panel.resize(700, 450);
        panel.show();
        // Shot on the days the names do not tell: c first, then a; b has no date.
        picture("a.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:02 10:00:00"},
                          {"Xmp.dc.title", "lang=x-default Abend"},
                          {"Xmp.dc.description", "lang=x-default Am Hafen"}});
        picture("b.jpg", {});
        picture("c.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00"}});
        picture("d.jpg", {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"}});
    }

    void picture(const char *name, const test::Tags &tags)
    {
        const QString path = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(test::writePicture(path, 16, 12));
        if (!tags.empty())
            test::tagPicture(path, tags);
    }
    void fill(const QString &letters)
    {
        QList<PictureEntry> entries;
        for (QChar c : letters)
            entries << newPictureEntry(dir.path(), QString(c) + QStringLiteral(".jpg"));
        panel.placeValues(0, entries);
        document.markSaved();
    }
    QString order() const
    {
        QString letters;
        for (int row = 0; row < project.Pictures.size(); ++row) {
            EXPECT_EQ(list()->model()->index(row, 0).data().toString(), project.Pictures[row].fullPath());
            letters += project.Pictures[row].FileName.front();
        }
        return letters;
    }
    QListView *list() const { return panel.findChild<QListView *>(QStringLiteral("lstGFX")); }
    QModelIndex row(int row) const { return list()->model()->index(row, 0); }
    void select(int row) const
    {
        list()->selectionModel()->select(this->row(row), QItemSelectionModel::Select);
    }
    QAction *entry(const char *name) const
    {
        return panel.contextMenu()->findChild<QAction *>(QLatin1String(name));
    }
    // The commands deliver when the worker is done; the window never waits for it.
    void waitForMetadata() { QTRY_VERIFY_WITH_TIMEOUT(!panel.readingMetadata(), 20000); }
    void sortByDate()
    {
        panel.sortByCaptureDate();
        waitForMetadata();
    }
    void takeCaptions()
    {
        panel.takeCaptions();
        waitForMetadata();
    }

    QTemporaryDir dir;
    ProjectDocument document;
    Project &project = document.project();
    test::ScriptedPrompter prompter;
    PictureListPanel panel;
    PictureListHistory history{*panel.model()}; // "Rückgängig" as the window has it
};

TEST_F(PictureListMetadataTest, SortByDateKeepsUndatedAtTheEndAndUndoRestores)
{
    fill(QStringLiteral("abcd")); // the order adding by name gives: no question
    select(1);
    panel.updateContextMenu();
    ASSERT_TRUE(entry("ml_SortDate")->isEnabled());
    entry("ml_SortDate")->trigger();
    EXPECT_EQ(order(), QStringLiteral("abcd")) << "the dates are read on a worker";
    waitForMetadata();
    EXPECT_EQ(order(), QStringLiteral("cadb"));
    EXPECT_TRUE(prompter.silent()) << testing::PrintToString(prompter.shown);
    EXPECT_TRUE(project.Modified);
    EXPECT_TRUE(list()->selectionModel()->isSelected(row(3))) << "the selection moves with its picture";

    history.undo();
    EXPECT_EQ(order(), QStringLiteral("abcd"));
    history.undo(); // nothing more to undo
    EXPECT_EQ(order(), QStringLiteral("abcd"));
}

TEST_F(PictureListMetadataTest, AHandMadeOrderIsReplacedOnlyWhenTheUserSaysYes)
{
    for (const Prompter::Answer answer :
         {Prompter::Answer::No, Prompter::Answer::Cancel, Prompter::Answer::Yes}) {
        fill(QStringLiteral("dbac"));
        prompter.shown.clear();
        prompter.answers = {answer};
        sortByDate();
        ASSERT_EQ(prompter.shown.size(), 1);
        EXPECT_EQ(prompter.shown[0].kind, test::ScriptedPrompter::Kind::Question)
            << testing::PrintToString(prompter.shown[0]);
        EXPECT_EQ(order(), answer == Prompter::Answer::Yes ? QStringLiteral("cadb") : QStringLiteral("dbac"));
        EXPECT_EQ(project.Modified, answer == Prompter::Answer::Yes);
    }
    history.undo();
    EXPECT_EQ(order(), QStringLiteral("dbac"));
}

// The rows may change while the metadata is read: the result lands on the pictures it was read
// from, wherever they stand now.
TEST_F(PictureListMetadataTest, RowsChangedWhileReadingTakeTheResultByTheirPictures)
{
    fill(QStringLiteral("bad"));
    panel.takeCaptions();
    select(0);
    panel.moveToBottom(); // a d b
    waitForMetadata();
    EXPECT_EQ(order(), QStringLiteral("adb"));
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("Abend"));
    EXPECT_EQ(project.Pictures[2].FileTitle, QStringLiteral("b.jpg"));

    fill(QStringLiteral("abd"));
    prompter.answers = {Prompter::Answer::Yes}; // c after d is an order of the user's
    panel.sortByCaptureDate();
    panel.addPictures(dir.path(), {QStringLiteral("c.jpg")}); // dated, but added after the read began
    waitForMetadata();
    EXPECT_EQ(order(), QStringLiteral("adbc")) << "what came later counts as undated";

    // A project loaded meanwhile drops the read for the one before; the next read is its own.
    fill(QStringLiteral("a"));
    panel.takeCaptions();
    fill(QStringLiteral("ab"));
    sortByDate();
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("a.jpg"));
    EXPECT_FALSE(project.Modified);
}

// The old panel waited for the metadata in a nested event loop, in which the window's own events
// ran half-way through a command.
TEST_F(PictureListMetadataTest, CaptionsArriveAsOneStepWithoutHoldingTheWindow)
{
    fill(QStringLiteral("aab"));
    QSignalSpy done(&panel, &PictureListPanel::metadataDone);
    panel.takeCaptions();
    EXPECT_TRUE(panel.readingMetadata());
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("a.jpg")) << "the command returns at once";
    EXPECT_FALSE(project.Modified);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("Abend"));
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("Abend"));
    history.undo();
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("a.jpg"));
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("a.jpg")) << "both rows in one step";
    EXPECT_FALSE(history.stack()->canUndo());
}

TEST_F(PictureListMetadataTest, CaptionsFillOnlyWhatTheUserLeftAsAddingGaveIt)
{
    fill(QStringLiteral("aab"));
    project.Pictures[1].FileTitle = QStringLiteral("Mein Titel");
    project.Pictures[1].FileDesc = QStringLiteral("Meine Zeilen");
    select(0);
    panel.updateContextMenu();
    entry("ml_Captions")->trigger();
    waitForMetadata();
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("Abend"));
    EXPECT_EQ(project.Pictures[0].FileDesc, QStringLiteral("Am Hafen"));
    EXPECT_EQ(panel.findChild<QLineEdit *>(QStringLiteral("txtPicProp(0)"))->text(), QStringLiteral("Abend"));
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("Mein Titel")) << "not selected";
    EXPECT_TRUE(project.Modified);

    // Without a selection every entry is looked at; typed texts stay.
    list()->clearSelection();
    takeCaptions();
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("Mein Titel"));
    EXPECT_EQ(project.Pictures[1].FileDesc, QStringLiteral("Meine Zeilen"));
    EXPECT_EQ(project.Pictures[2].FileTitle, QStringLiteral("b.jpg"));
}

TEST_F(PictureListMetadataTest, AddingTakesCaptionsWhenTheBoxIsChecked)
{
    fill(QString());
    panel.addPictures(dir.path(), {QStringLiteral("a.jpg")});
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("a.jpg"));
    panel.captionsOnAdd()->setChecked(true);
    panel.addPictures(dir.path(), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    waitForMetadata();
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("a.jpg")) << "only the added ones";
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("Abend"));
    EXPECT_EQ(project.Pictures[1].FileDesc, QStringLiteral("Am Hafen"));
    EXPECT_EQ(project.Pictures[2].FileTitle, QStringLiteral("b.jpg"));
}

TEST_F(PictureListMetadataTest, DamagedMetadataIsNamedAndNothingElseChanges)
{
    // An EXIF block whose first directory lies far beyond its end.
    const QString broken = dir.filePath(QStringLiteral("e.jpg"));
    QByteArray bytes = test::readFile(dir.filePath(QStringLiteral("b.jpg")));
    bytes.insert(2, QByteArray("\xFF\xE1\x00\x10"
                               "Exif\0\0MM\0\x2a\x7f\xff\xff\xf0",
                               18));
    test::writeFile(broken, bytes);
    const QString gone = dir.filePath(QStringLiteral("f.jpg"));
    fill(QStringLiteral("efa"));
    QFile::remove(gone);
    takeCaptions();
    EXPECT_EQ(project.Pictures[2].FileTitle, QStringLiteral("Abend"));
    ASSERT_FALSE(prompter.shown.isEmpty());
    EXPECT_EQ(prompter.shown.last().kind, test::ScriptedPrompter::Kind::Warning);
    EXPECT_TRUE(prompter.shown.last().text.contains(gone)) << prompter.shown.last().text.toStdString();
    EXPECT_EQ(project.Pictures[0].FileTitle, QStringLiteral("e.jpg"));
}

} // namespace
