// SPDX-License-Identifier: GPL-3.0-or-later
// Folders in the picture list: dropped from a file manager or chosen with "Ordner hinzufügen...",
// a folder gives its pictures as `vignettarium-cli new` takes them; and the list's changes go on
// the window's undo stack under "Bearbeiten".
#include "fakes.h"
#include "imaging/folderscan.h"
#include "metadatafixtures.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistmodel.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/filedialog.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

// Builds a folder "Urlaub" with mixed-case picture names, a webp file that is not a real picture,
// a text file and a sub-folder, plus a single picture and an empty folder "leer". The window is
// assembled with a scripted prompter and a folder dialog whose backend records each request and
// answers with folderAnswer; an empty answer stands for a cancelled dialog.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : {"b10.jpg", "a.png"})
            ASSERT_TRUE(
                test::writePicture(folder.file(QStringLiteral("Urlaub/") + QLatin1String(name)), 8, 6));
        // The upper-case name and extension check that the folder's order ignores case.
        ASSERT_TRUE(test::writePicture(folder.file(QStringLiteral("Urlaub/B2.JPG")), 8, 6, "JPEG"));
        // Adding goes by the name; the picture is read when it is shown.
        ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("Urlaub/c.webp")), "RIFF"));
        // A file that is no picture must be left out when its folder is added.
        ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("Urlaub/notiz.txt")), "x"));
        // A picture one folder deeper must not be taken when "Urlaub" is added.
        ASSERT_TRUE(test::writePicture(folder.file(QStringLiteral("Urlaub/tiefer/d.jpg")), 8, 6));
        ASSERT_TRUE(test::writePicture(folder.file(QStringLiteral("einzeln.jpg")), 8, 6));
        ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("leer"))));
        parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        // The answer is read when the dialog is asked, so a test sets folderAnswer before it
        // triggers the action.
        window.folderDialog().setBackend([this](const FolderDialog::Request &r) {
            folderRequests << r;
            return folderAnswer;
        });
        // Default settings for the program folder start each test with an empty picture list.
        Project p;
        p.Settings = defaultSettings(folder.path());
        window.applyValues(p);
        window.show();
        window.activateWindow();
        // Waiting until the window is active lets the key clicks in later tests reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QStringList names() const
    {
        QStringList list;
        for (const PictureEntry &e : window.project().Pictures)
            list << e.FileName;
        return list;
    }
    // Sends the enter and drop events straight to the list's viewport, as a file manager's drag
    // would. Adding runs in the background, so it polls until the adder stops, then handles
    // pending events before returning.
    void drop(const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        QMimeData mime;
        mime.setUrls(urls);
        QWidget *rows = parts.pictures->list()->viewport();
        QDragEnterEvent enter(rows->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows, &enter);
        // Without an accepted enter event a real drag would never deliver the drop.
        ASSERT_TRUE(enter.isAccepted()) << "a folder may be dropped";
        QDropEvent dropped(QPointF(rows->rect().center()), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(rows, &dropped);
        QTRY_VERIFY(!parts.pictures->adder()->running());
        QCoreApplication::processEvents(); // the user's next action comes in a later turn
    }
    // Found by object name; null when the window has no such action.
    QAction *action(const char *name) const { return window.findChild<QAction *>(QLatin1String(name)); }

    test::TempProgramFolder folder;
    test::ScriptedPrompter prompter;
    MainWindow window;
    DesktopParts parts;
    QList<FolderDialog::Request> folderRequests;
    QString folderAnswer;
};

// A folder dropped from a file manager was ignored without a word.
TEST_F(FolderTest, ADroppedFolderAddsItsPicturesInTheOrderOfNew)
{
    const QString urlaub = folder.file(QStringLiteral("Urlaub"));
    drop({folder.file(QStringLiteral("einzeln.jpg")), urlaub});
    // Dropped files come first, then the folder's pictures by name with numbers counted: B2 before
    // b10 since 2 is less than 10. notiz.txt and tiefer/d.jpg are left out.
    EXPECT_EQ(names(), (QStringList{"einzeln.jpg", "a.png", "B2.JPG", "b10.jpg", "c.webp"}))
        << "files as dropped, the folder's pictures by name as people count, no sub-folder";
    QStringList expected{folder.file(QStringLiteral("einzeln.jpg"))};
    // folderPictures is the scan the expected paths are built from, so the window's list must
    // match it path for path.
    expected << folderPictures(urlaub);
    QStringList paths;
    for (const PictureEntry &e : window.project().Pictures)
        paths << e.fullPath();
    EXPECT_EQ(paths, expected) << "the scan `vignettarium-cli new` makes";
    EXPECT_TRUE(window.project().Modified);

    // A folder without pictures is named in the status line and adds nothing.
    drop({folder.file(QStringLiteral("leer"))});
    // Still the five pictures from the first drop.
    EXPECT_EQ(window.project().Pictures.size(), 5);
}

TEST_F(FolderTest, OrdnerHinzufuegenTakesTheChosenFolder)
{
    QAction *addFolder = action("ml_AddFolder");
    ASSERT_NE(addFolder, nullptr);
    EXPECT_EQ(addFolder->text(), QStringLiteral("&Ordner hinzufügen..."));
    EXPECT_TRUE(window.editMenu()->actions().contains(addFolder));

    // An empty answer is a cancel: the dialog was asked once and nothing is added.
    folderAnswer.clear(); // cancelled
    addFolder->trigger();
    ASSERT_EQ(folderRequests.size(), 1);
    EXPECT_TRUE(window.project().Pictures.isEmpty());

    folderAnswer = folder.file(QStringLiteral("Urlaub"));
    addFolder->trigger();
    QTRY_VERIFY(!parts.pictures->adder()->running());
    EXPECT_EQ(names(), (QStringList{"a.png", "B2.JPG", "b10.jpg", "c.webp"}));
    // Triggered a third time only to see the folder the dialog is offered; folderAnswer still
    // names "Urlaub".
    addFolder->trigger();
    EXPECT_EQ(folderRequests.last().defaultPath, folderAnswer) << "it starts where pictures came from last";
}

// "Alle Einträge löschen" asked nothing and could not be undone; Ctrl+Z undid only the date sort.
TEST_F(FolderTest, BearbeitenUndoesAndRedoesWithTheDesktopsKeys)
{
    drop({folder.file(QStringLiteral("Urlaub"))});
    ASSERT_EQ(names().size(), 4);
    QAction *undo = action("ml_Undo");
    QAction *redo = action("ml_Redo");
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    EXPECT_TRUE(window.editMenu()->actions().contains(undo));
    // The argument true deletes every entry rather than the selected ones.
    parts.pictures->deleteEntries(true);
    ASSERT_TRUE(names().isEmpty());
    // Polled, since the undo text may change only after the event loop runs.
    QTRY_COMPARE(undo->text(), QStringLiteral("Rückgängig: Alle Einträge löschen"));

    parts.pictures->list()->setFocus();
    // The first Ctrl+Z undoes the deletion, the second undoes the drop; Ctrl+Shift+Z then redoes
    // the drop.
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(names().size(), 4) << "Ctrl+Z";
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(names().isEmpty()) << "Ctrl+Z again: the drop undone";
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(names().size(), 4) << "Ctrl+Umschalt+Z";
    EXPECT_EQ(
        parts.pictures->findChild<QWidget *>(QStringLiteral("lblCountPics"))->property("text").toString(),
        QStringLiteral("4 Grafiken ausgewählt."));
}

// Each change of the list as the user makes it in the window, undone through "Bearbeiten":
// the rows come back exactly, and "Wiederholen" gives the change again. The commands that read
// metadata deliver later, as one step. Under load this hung now and then while the panel waited
// for the metadata in a nested event loop.
TEST_F(FolderTest, EveryListOperationOfTheWindowUndoes)
{
    const QString urlaub = folder.file(QStringLiteral("Urlaub"));
    // Only b10.jpg and a.png get dates, and b10.jpg also a title; B2.JPG and c.webp stay undated,
    // so sorting by date and reading captions both change the list.
    test::tagPicture(
        urlaub + QStringLiteral("/b10.jpg"),
        {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00"}, {"Xmp.dc.title", "lang=x-default Hafen"}});
    test::tagPicture(urlaub + QStringLiteral("/a.png"),
                     {{"Exif.Photo.DateTimeOriginal", "2024:05:03 10:00:00"}});
    PictureListPanel *panel = parts.pictures;
    // Clears the selection, selects the given rows and makes the first of them current; rows must
    // not be empty, since its first element is read.
    const auto select = [panel](std::initializer_list<int> rows) {
        panel->list()->selectionModel()->clear();
        for (int row : rows)
            panel->list()->selectionModel()->select(panel->model()->index(row), QItemSelectionModel::Select);
        panel->list()->setCurrentIndex(panel->model()->index(*rows.begin()));
    };
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"add", [&] { panel->addPictures(folder.path(), {QStringLiteral("einzeln.jpg")}); }},
        {"delete selected",
         [&] {
             select({0, 2});
             panel->deleteEntries(false);
         }},
        {"delete all", [&] { panel->deleteEntries(true); }},
        {"move up",
         [&] {
             select({2});
             panel->moveUp();
         }},
        {"move down",
         [&] {
             select({0});
             panel->moveDown();
         }},
        {"to top",
         [&] {
             select({3});
             panel->moveToTop();
         }},
        {"to bottom",
         [&] {
             select({0, 1});
             panel->moveToBottom();
         }},
        {"sort by date",
         [&] {
             // A scripted Yes for any question the sort asks, so the sort goes ahead.
             prompter.answers = {Prompter::Answer::Yes};
             panel->sortByCaptureDate();
             QTRY_VERIFY_WITH_TIMEOUT(!panel->readingMetadata(), 20000);
         }},
        {"captions from metadata",
         [&] {
             prompter.shown.clear();
             panel->takeCaptions();
             // The captions arrive only when the worker is done, so the check waits for it.
             QTRY_VERIFY_WITH_TIMEOUT(!panel->readingMetadata(), 20000);
             // A message box of its own would wait for a click that never comes.
             EXPECT_TRUE(prompter.texts().join(QLatin1Char('\n')).contains(QStringLiteral("c.webp")))
                 << "the list warns through the window's prompter";
         }},
        {"title typed",
         [&] {
             select({1});
             auto *title = panel->findChild<QLineEdit *>(QStringLiteral("txtPicProp(0)"));
             // Selecting the whole title first makes the typed text replace it.
             title->selectAll();
             QTest::keyClicks(title, QStringLiteral("Am Meer"));
         }},
        {"description typed",
         [&] {
             select({2});
             QTest::keyClicks(panel->findChild<QPlainTextEdit *>(QStringLiteral("txtPicProp(1)")),
                              QStringLiteral("Abendlicht"));
         }},
    };
    QAction *undo = action("ml_Undo");
    QAction *redo = action("ml_Redo");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh project and the same four dropped pictures, so every
        // change works on the same rows.
        Project fresh;
        fresh.Settings = defaultSettings(folder.path());
        window.applyValues(fresh);
        drop({urlaub});
        ASSERT_EQ(names().size(), 4);
        const QList<PictureEntry> before = window.project().Pictures;
        c.change();
        const QList<PictureEntry> after = window.project().Pictures;
        // A change that leaves the list as it was would let the undo check pass without testing
        // anything.
        ASSERT_NE(after, before);
        // Undo must restore the rows exactly, and redo must give back the changed list; the
        // project stays modified after the redo.
        undo->trigger();
        EXPECT_EQ(window.project().Pictures, before);
        redo->trigger();
        EXPECT_EQ(window.project().Pictures, after);
        EXPECT_TRUE(window.project().Modified);
    }
}

} // namespace
