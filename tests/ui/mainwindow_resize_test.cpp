// SPDX-License-Identifier: GPL-3.0-or-later
// The main window grows with the user's wish, never below what its content needs, and comes back
// at the size and place it had; its title shows unsaved changes the desktop's way.
#include "fakes.h"
#include "project/programfolder.h"
#include "scriptedfiledialog.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"
#include "ui/mainwindow/windowmemory.h"
#include "ui/picturelist/picturelistpanel.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace vtm;

namespace {

// Removes the stored window group from the user's INI settings, so the next window starts without
// a remembered size and place.
void forgetGeometry()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
              QStringLiteral("Vignettarium"))
        .remove(QStringLiteral("Hauptfenster"));
}

// Builds the window the way the started program does, with a scripted prompter, and waits until it
// is on screen so its sizes are final.
struct Desktop {
    Desktop()
    {
        parts = assembleMainWindow(window);
        window.setPrompter(&prompter);
        // The quitter does nothing, so a quit() in a test leaves the test application running.
        parts.lifecycle->setQuitter([] {});
        parts.lifecycle->startUp({"vignettarium"}, QDir::currentPath());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Declared before the window, the prompter is built before it and destroyed after it, so the
    // window's pointer to it stays valid.
    test::ScriptedPrompter prompter;
    MainWindow window;
    // Declared after the window, the parts are destroyed first.
    DesktopParts parts;
};

} // namespace

// 844 x 618 and not one pixel more: 66 pictures showed in 7 rows and the window could not grow.
TEST(MainWindowResize, GrowsAndTheListTakesTheRoom)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    forgetGeometry();
    Desktop d;
    MainWindow &w = d.window;
    const QSize first = w.size();
    // The offscreen screen is 800 x 600: the window's content needs more, the screen bounds it.
    EXPECT_EQ(w.minimumSize(), mainWindowMinimum(w.sizeHint(), w.screen()->availableGeometry()));
    EXPECT_GE(first.width(), w.minimumWidth());
    EXPECT_LT(w.minimumSize().width(), w.maximumSize().width()) << "the window can grow";
    EXPECT_FALSE(w.windowFlags() & Qt::CustomizeWindowHint) << "the desktop's own frame, maximise button too";

    auto *list = w.findChild<QListView *>(QStringLiteral("lstGFX"));
    ASSERT_NE(list, nullptr);
    const QSize listBefore = list->size();
    // Growing by 400 x 300, the list must get at least 250 of the new height and 200 of the new
    // width.
    w.resize(first + QSize(400, 300));
    QTRY_COMPARE(w.size(), first + QSize(400, 300));
    EXPECT_GE(list->height(), listBefore.height() + 250) << "the rows get the new height";
    EXPECT_GE(list->width(), listBefore.width() + 200) << "and much of the new width";

    // A request below the minimum is held at the minimum.
    w.resize(100, 100);
    QTRY_COMPARE(w.size(), w.minimumSize()); // today's size is the smallest
}

// A screen smaller than the window's content (1366 x 768 at 125 %) still shows the whole window.
TEST(MainWindowResize, TheMinimumNeverExceedsTheScreen)
{
    // The minimum is the content bounded by the screen's available area: 1055 x 772 on a 1093 x
    // 582 area keeps the width 1055, which fits, and cuts the height to 582; an empty screen
    // rectangle leaves the content size as it is.
    const struct {
        QSize content;
        QRect screen;
        QSize expected;
    } cases[] = {
        {{844, 618}, {0, 0, 1920, 1040}, {844, 618}},
        {{1055, 772}, {0, 0, 1093, 582}, {1055, 582}},
        {{844, 618}, {}, {844, 618}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mainWindowMinimum(c.content, c.screen), c.expected);
}

TEST(MainWindowResize, SizeAndPlaceComeBackAfterAQuit)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    forgetGeometry();
    {
        Desktop d;
        // The quit writes the window's geometry under the group that forgetGeometry removes.
        ASSERT_TRUE(d.parts.lifecycle->quit());
    }
    EXPECT_TRUE(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                          QStringLiteral("Vignettarium"))
                    .contains(QStringLiteral("Hauptfenster/Geometrie")))
        << "a quit keeps the window's size and place in the user's settings";

    QWidget before;
    before.setGeometry(40, 50, 320, 240);
    before.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&before));
    // A plain widget stores its geometry and a second one reads it back; only the size is
    // compared, not the place.
    storeWindowGeometry(before);
    QWidget after;
    ASSERT_TRUE(restoreWindowGeometry(after));
    EXPECT_EQ(after.size(), QSize(320, 240));
    forgetGeometry();
    // After the group is removed, restoreWindowGeometry has nothing to read and returns false.
    QWidget fresh;
    EXPECT_FALSE(restoreWindowGeometry(fresh)) << "without a stored geometry the window is centred";
}

TEST(MainWindowTitle, ShowsUnsavedChangesTheDesktopsWay)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    forgetGeometry();
    Desktop d;
    MainWindow &w = d.window;
    // "[*]" is Qt's placeholder that shows a modification mark only while the window is marked
    // modified.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[*]")));
    EXPECT_FALSE(w.windowTitle().contains(programFolder())) << "never the shipped project's path";
    EXPECT_FALSE(w.isWindowModified());

    auto *title = w.findChild<QLineEdit *>(QStringLiteral("txtTitle"));
    ASSERT_NE(title, nullptr);
    // Shows the tab holding the title field, since only the shown tab's frame takes input.
    for (int i = 0; i < w.tabs()->count(); ++i)
        if (w.tabs()->widget(i)->isAncestorOf(title))
            w.tabs()->setCurrentIndex(i);
    QTest::keyClicks(title, QStringLiteral("x"));
    EXPECT_TRUE(w.isWindowModified());

    // The scripted dialog answers the save dialog with p.vtmini in the temporary folder.
    test::ScriptedFileDialog dialogs{w.fileDialog()};
    dialogs.choices << QStringList{folder.file(QStringLiteral("p.vtmini"))};
    ASSERT_TRUE(d.parts.lifecycle->saveProject());
    EXPECT_FALSE(w.isWindowModified());
    // After saving, the title names the saved file and the modification mark is gone.
    EXPECT_TRUE(w.windowTitle().contains(folder.file(QStringLiteral("p.vtmini"))));
}

// The list grew with the window but the preview stayed a stamp of 211 x 219 on a large screen.
TEST(MainWindowResize, ThePreviewGrowsButNeverBeyondThePicture)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    // A 1600 x 1200 picture has the preview's 4:3 shape; the 150 x 100 one is smaller than any
    // preview box.
    ASSERT_TRUE(test::writePicture(folder.file("quer.jpg"), 1600, 1200));
    ASSERT_TRUE(test::writePicture(folder.file("klein.png"), 150, 100));
    forgetGeometry();
    Desktop d;
    MainWindow &w = d.window;
    PictureListPanel *pictures = d.parts.pictures;
    pictures->addPictures(folder.path(), {QStringLiteral("quer.jpg"), QStringLiteral("klein.png")});
    auto *preview = w.findChild<QLabel *>(QStringLiteral("imgPreview"));
    auto *box = w.findChild<QFrame *>(QStringLiteral("picPreview"));
    ASSERT_TRUE(preview && box);
    // previewFinished carries a bool in its first argument; show() returns it, so false means no
    // preview was made within five seconds.
    QSignalSpy finished(pictures, &PictureListPanel::previewFinished);
    const auto show = [&](int row) {
        finished.clear();
        pictures->list()->setCurrentIndex(pictures->model()->index(row));
        return finished.wait(5000) && finished.first().first().toBool();
    };
    // Resizes and waits until the window has the requested size, raised to the minimum where it is
    // smaller; the one-second wait may time out when the preview is not redone.
    const auto settle = [&](QSize size) {
        w.resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.size() == size.expandedTo(w.minimumSize()); }));
        finished.clear();
        finished.wait(1000); // the preview made anew at its new size, if it changed
    };

    settle(QSize(100, 100));
    ASSERT_TRUE(show(0));
    // At the smallest window the 1600 x 1200 picture fills the 211 wide box: 211 x 1200 / 1600 =
    // 158.25, shown as 211 x 158.
    EXPECT_EQ(box->size(), QSize(211, 219)) << "the smallest window is as it always was";
    EXPECT_EQ(preview->size(), QSize(211, 158));

    // Growing 600 x 400 past the minimum must widen the preview by more than 150 and keep 4:3
    // within 0.02.
    settle(w.minimumSize() + QSize(600, 400));
    EXPECT_GT(preview->width(), 211 + 150) << "the preview takes part of the room";
    EXPECT_NEAR(double(preview->width()) / preview->height(), 4.0 / 3.0, 0.02);
    EXPECT_LE(preview->width(), box->width());
    EXPECT_LE(preview->height(), box->height());
    // The pixmap matches the label's size, so the picture is scaled to the shown size rather than
    // stretched by the label.
    EXPECT_EQ(preview->pixmap().size(), preview->size()) << "made at the size shown, not stretched";
    const QRect inWindow(preview->mapTo(&w, QPoint(0, 0)), preview->size());
    EXPECT_TRUE(w.rect().contains(inWindow)) << "and stays inside the window";

    ASSERT_TRUE(show(1));
    // The small picture stays at 150 x 100 even in the larger box.
    EXPECT_EQ(preview->size(), QSize(150, 100)) << "never enlarged beyond the picture's own size";

    // Shrinking back brings box, label and pixmap to the same sizes as at the start.
    ASSERT_TRUE(show(0));
    settle(QSize(100, 100));
    EXPECT_EQ(box->size(), QSize(211, 219));
    EXPECT_EQ(preview->size(), QSize(211, 158));
    EXPECT_EQ(preview->pixmap().size(), QSize(211, 158));
}
