// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "germanlocale.h"
#include "modalwatch.h"
#include "project/projectdocument.h"
#include "project/startfolders.h"
#include "testsupport.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/picturelist/iconloader.h"
#include "ui/picturelist/pictureadder.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/filedialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

class PictureListTest : public ::testing::Test {
protected:
    // Wires the panel to this fixture's document and dialog, and makes beeps increment `beeps` and
    // status notes land in `notes`, so tests can assert on both. The panel is shown at 700 x 450
    // so that rows get a real viewport for synthetic drops, visual rects and the in-sight decoding
    // that the preview tests measure.
    void SetUp() override
    {
        panel.setDocument(&document);
        panel.setFileDialog(&files);
        // Replaces the audible beep with a counter; MovesKeepBlocksAndSelection resets it to 0
        // before each case and compares the count afterwards.
        panel.setBeep([this] { ++beeps; });
        QObject::connect(&panel, &PictureListPanel::note, &panel,
                         [this](const QString &text) { notes << text; });
        panel.resize(700, 450);
        panel.show();
    }

    // Rows named by one letter each, e.g. "ABCDE", all in /bilder.
    void fill(const QString &letters)
    {
        QList<PictureEntry> entries;
        for (QChar c : letters)
            entries << newPictureEntry(QStringLiteral("/bilder"), QString(c) + QStringLiteral(".jpg"));
        // The first argument is the chkGFX setting: 0 shows full paths, and 1 shows file names
        // only, as the two cases of AddingThreeFilesFromTheDialog show. order() depends on 0,
        // because it compares each row with fullPath().
        panel.placeValues(0, entries);
        // Cleared after loading so that every later check of `Modified` measures only the step
        // under test.
        project.Modified = false;
    }
    // The order of the entries as letters, checked against the rows on the way.
    QString order() const
    {
        QString letters;
        for (int row = 0; row < project.Pictures.size(); ++row) {
            const PictureEntry &e = project.Pictures[row];
            EXPECT_EQ(rowText(row), e.fullPath());
            // Entries made by fill() are named "<letter>.jpg", so the first character is the
            // letter that select() and the case tables use.
            letters += e.FileName.front();
        }
        EXPECT_EQ(rows(), project.Pictures.size());
        return letters;
    }
    // Reports the selected rows in row order, not in the order they were selected: with C and A
    // selected it returns "AC".
    QString selection() const
    {
        QString letters;
        for (int row = 0; row < rows(); ++row)
            if (list()->selectionModel()->isSelected(list()->model()->index(row, 0)))
                letters += project.Pictures[row].FileName.front();
        return letters;
    }
    // Clears the selection first, then selects each row whose letter appears in `letters`. An
    // empty string leaves nothing selected. The current index is not touched, so tests that depend
    // on the current row use setCurrentRow().
    void select(const QString &letters)
    {
        list()->clearSelection();
        for (int row = 0; row < rows(); ++row)
            if (letters.contains(project.Pictures[row].FileName.front()))
                list()->selectionModel()->select(list()->model()->index(row, 0), QItemSelectionModel::Select);
    }
    // Widgets are found by object name, and findChild returns nullptr when none matches, so every
    // helper relies on these names staying as they are.
    QListView *list() const { return panel.findChild<QListView *>(QStringLiteral("lstGFX")); }
    int rows() const { return list()->model()->rowCount(); }
    QString rowText(int row, int role = Qt::DisplayRole) const
    {
        return list()->model()->index(row, 0).data(role).toString();
    }
    QIcon rowIcon(int row) const
    {
        return list()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
    }
    void setCurrentRow(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    QLineEdit *title() const { return panel.findChild<QLineEdit *>(QStringLiteral("txtPicProp(0)")); }
    QPlainTextEdit *desc() const
    {
        return panel.findChild<QPlainTextEdit *>(QStringLiteral("txtPicProp(1)"));
    }
    // Drags the files over the list, drops them and waits until the add has ended.
    bool drop(const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        // Both events use the same point, so the drop lands where the enter was accepted.
        const QPoint at = list()->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list()->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(list()->viewport(), &dropped);
        // Checked immediately after sendEvent returns, so the test requires the add to continue
        // after the drop handler has finished rather than inside it.
        EXPECT_TRUE(panel.adder()->running());
        EXPECT_FALSE(panel.findChild<QPushButton *>(QStringLiteral("cmdDir"))->isEnabled())
            << "one add at a time";
        return QTest::qWaitFor([this] { return !panel.adder()->running(); }, 60000);
    }
    QLabel *label(const char *name) const { return panel.findChild<QLabel *>(QLatin1String(name)); }
    QAction *entry(const char *name) const { return panel.findChild<QAction *>(QLatin1String(name)); }
    // Returns whether the title field is enabled and expects the description field and both field
    // labels to share that state, so a single boolean stands for the whole detail area.
    bool fieldsEnabled() const
    {
        const bool on = title()->isEnabled();
        EXPECT_EQ(desc()->isEnabled(), on);
        EXPECT_EQ(label("lblChoose(0)")->isEnabled(), on);
        EXPECT_EQ(label("lblChoose(16)")->isEnabled(), on);
        return on;
    }

    // Members are built in declaration order and destroyed in reverse, so `files` and `document`
    // exist before the panel is given pointers to them in SetUp and outlive it.
    FileDialog files;
    ProjectDocument document;
    // Bound to the document's own project, so writes made through the panel and the test's direct
    // edits of `project` touch the same data.
    Project &project = document.project();
    PictureListPanel panel;
    int beeps = 0;
    // Collects every text emitted by the panel's note signal, in emission order.
    QStringList notes; // of the status line
};

TEST_F(PictureListTest, ControlsCarryTheirNamesAndCaptions)
{
    EXPECT_EQ(label("lblChoose(1)")->text(),
              QStringLiteral("Wählen Sie hier die Grafiken, die Sie verwenden möchten:"));
    EXPECT_EQ(panel.findChild<QPushButton *>(QStringLiteral("cmdDir"))->text(),
              QStringLiteral("Auswählen..."));
    EXPECT_EQ(panel.findChild<QCheckBox *>(QStringLiteral("chkGFX"))->text(),
              QStringLiteral("Nur Dateinamen anzeigen"));
    EXPECT_EQ(label("lblCountPics")->text(), QStringLiteral("0 Grafiken ausgewählt."));
    EXPECT_EQ(label("lblChoose(0)")->text(), QStringLiteral("Titel:"));
    EXPECT_EQ(label("lblChoose(16)")->text(), QStringLiteral("Zusatz:"));
    EXPECT_FALSE(fieldsEnabled());
    // Empty strings stand for the two separators, whose actions have empty text; the test expects
    // both the order and the separators' positions to be exactly as listed.
    const QStringList captions{"Markierte Einträge löschen",
                               "Alle Einträge löschen",
                               "",
                               "Nach oben verschieben",
                               "Nach unten verschieben",
                               "An Anfang verschieben",
                               "An Ende verschieben",
                               "",
                               "Titel und Zusatz aus Metadaten übernehmen",
                               "Nach Aufnahmedatum sortieren"};
    QStringList shown;
    for (QAction *a : panel.contextMenu()->actions())
        shown << a->text();
    EXPECT_EQ(shown, captions);
    // F2 and F3 are the keys that KeysMoveWithoutModifiedAndTitleFollowsTheMovedEntry presses to
    // move rows up and down.
    EXPECT_EQ(entry("ml_Up")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(entry("ml_Down")->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(PictureListTest, AddingThreeFilesFromTheDialog)
{
    struct Case {
        int chkGFX;
        QStringList rows;
    };
    // The same three chosen files are shown as full paths under chkGFX 0 and as bare names under
    // chkGFX 1, while the stored entries stay the same in both cases.
    for (const Case &c : {Case{0, {"/bilder/a.jpg", "/bilder/b.jpg", "/bilder/c.jpg"}},
                          Case{1, {"a.jpg", "b.jpg", "c.jpg"}}}) {
        panel.placeValues(c.chkGFX, {});
        project.Modified = false;
        // Value-initialised, so both flags start false and the checks below pass only if the panel
        // itself asks for multiselect and for files that must exist.
        FileDialog::Request seen{};
        files.setBackend([&](const FileDialog::Request &r) {
            seen = r;
            return QStringList{"/bilder/a.jpg", "/bilder/b.jpg", "/bilder/c.jpg"};
        });
        QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("cmdDir")), Qt::LeftButton);
        EXPECT_TRUE(seen.allowMultiselect);
        EXPECT_TRUE(seen.fileMustExist);
        EXPECT_EQ(seen.filter, FileDialog::pictureFilter(FileDialog::Clips::Offered));
        EXPECT_TRUE(seen.filter.contains(QLatin1String("|MP4-Videos (*.mp4, *.m4v)|*.mp4;*.m4v|")));
        QStringList rows;
        for (int i = 0; i < this->rows(); ++i)
            rows << rowText(i);
        EXPECT_EQ(rows, c.rows);
        ASSERT_EQ(project.Pictures.size(), 3);
        // The title defaults to the file name and the description is empty; the folder and the
        // name are stored apart.
        EXPECT_EQ(project.Pictures[1], (PictureEntry{"/bilder", "b.jpg", "b.jpg", ""}));
        EXPECT_EQ(label("lblCountPics")->text(), QStringLiteral("3 Grafiken ausgewählt."));
        EXPECT_TRUE(project.Modified);
        EXPECT_FALSE(fieldsEnabled()) << "adding changes neither selection nor fields";
        // The dialog remembers the folder of the last choice in FilePath.
        EXPECT_EQ(files.FilePath, QStringLiteral("/bilder"));
    }
}

TEST_F(PictureListTest, RootFolderDuplicatesAndCancel)
{
    fill("");
    auto &dialog = files;
    dialog.setBackend([](const FileDialog::Request &) { return QStringList{"/bild.jpg"}; });
    // Choosing the same file twice is expected to add it twice, with no duplicate check.
    panel.choosePictures();
    panel.choosePictures();
    ASSERT_EQ(project.Pictures.size(), 2);
    // A file in the root folder is stored with an empty folder, yet its row still shows
    // "/bild.jpg".
    EXPECT_EQ(project.Pictures[0].FilePath, QString());
    EXPECT_EQ(rowText(0), QStringLiteral("/bild.jpg"));
    EXPECT_EQ(label("lblCountPics")->text(), QStringLiteral("2 Grafiken ausgewählt."));
    project.Pictures[0].FileTitle = QStringLiteral("eigener");
    // Renaming the first entry must leave the second one's title at the default, so the two
    // entries share no data.
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("bild.jpg")) << "entries are independent";

    project.Modified = false;
    // An empty result is how the backend reports a cancel: nothing is added and `Modified` stays
    // false.
    dialog.setBackend([](const FileDialog::Request &) { return QStringList{}; });
    panel.choosePictures();
    EXPECT_EQ(project.Pictures.size(), 2);
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(dialog.InitDir, pictureDialogFolder()) << "a cancel keeps the folder of the last choice";
}

// Through Qt's own dialog: a cancel leaves the folder the next picture dialog opens in as it was,
// even when another dialog chose a file elsewhere in between.
TEST_F(PictureListTest, CancelledDialogKeepsItsStartFolder)
{
    test::TempProgramFolder folder;
    const QString fotos = folder.file(QStringLiteral("fotos")),
                  projekte = folder.file(QStringLiteral("projekte"));
    ASSERT_TRUE(test::writePicture(fotos + QStringLiteral("/a.jpg"), 8, 8));
    ASSERT_TRUE(test::writePicture(fotos + QStringLiteral("/b.jpg"), 8, 8));
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("anderswo/p.vtmini")), "[Settings]\r\n"));
    ASSERT_TRUE(QDir().mkpath(projekte));
    FileDialog &dialog = files;
    // An empty backend makes the panel open Qt's real QFileDialog, which whenModalOpens then
    // drives from inside its modal loop.
    dialog.setBackend({});
    auto *cmdDir = panel.findChild<QPushButton *>(QStringLiteral("cmdDir"));
    // Opens the picture dialog, notes where it starts, then types `choice` or cancels.
    auto choosePictures = [cmdDir](const QString &choice) {
        QString start;
        test::whenModalOpens<QFileDialog>([&start, choice](QFileDialog *qt) {
            start = qt->directory().absolutePath();
            if (choice.isEmpty()) {
                qt->reject();
                return;
            }
            qt->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(choice);
            QMetaObject::invokeMethod(qt, "accept");
        });
        QTest::mouseClick(cmdDir, Qt::LeftButton);
        return start;
    };

    // Sets the start folder for the first picture dialog.
    rememberPictureFolder(fotos);
    // Quoted names separated by a space choose both files at once in Qt's file-name field.
    EXPECT_EQ(choosePictures(QStringLiteral("\"a.jpg\" \"b.jpg\"")), fotos);
    EXPECT_EQ(order(), QStringLiteral("ab"));

    // The project dialog starts in its own folder; the user picks a file somewhere else.
    dialog.Filter = QStringLiteral("Vignettarium-Projektdatei (*.vtmini)|*.vtmini");
    dialog.InitDir = projekte;
    dialog.Flag_AllowMultiselect = false;
    test::whenModalOpens<QFileDialog>([&folder](QFileDialog *qt) {
        qt->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
            ->setText(folder.file(QStringLiteral("anderswo/p.vtmini")));
        QMetaObject::invokeMethod(qt, "accept");
    });
    dialog.ShowOpen(nullptr);
    ASSERT_EQ(dialog.FileName, folder.file(QStringLiteral("anderswo/p.vtmini")));

    // The picture dialog goes back to where pictures were chosen, not where the project was.
    EXPECT_EQ(choosePictures(QString()), fotos);
    // The second cancel must start in the same place as the first, so a cancel must not move the
    // start folder.
    EXPECT_EQ(choosePictures(QString()), fotos) << "the cancel before moved the start folder";
    EXPECT_EQ(order(), QStringLiteral("ab"));
}

// Qt's own dialog lists the files of every readable type, whatever the case of their names
// (cameras write "IMG_0001.JPG"), and nothing else.
TEST_F(PictureListTest, DialogListsEveryReadableTypeInAnyCase)
{
    test::TempProgramFolder folder;
    // Sorted by their first letters a to j, so that after listed.sort() the two lists can be
    // compared directly. They mix upper- and lower-case extensions, and the .MOV and .mp4 files
    // must be listed next to the stills.
    const QStringList pictures = {"a.JPG", "b.gif",  "c.webp", "d.tiff", "e.Png",
                                  "f.bmp", "g.jpeg", "h.tif",  "i.MOV",  "j.mp4"};
    for (const QString &name : pictures)
        ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("fotos/") + name), "x"));
    ASSERT_TRUE(test::writeFile(folder.file(QStringLiteral("fotos/notiz.txt")), "x"));
    FileDialog &dialog = files;
    dialog.setBackend({});
    rememberPictureFolder(folder.file(QStringLiteral("fotos")));
    QStringList listed;
    test::whenModalOpens<QFileDialog>([&listed, &pictures](QFileDialog *qt) {
        auto *view = qt->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        // The dialog fills its listing after it opens, so the handler waits until at least ten
        // rows exist before it reads them; notiz.txt appearing would make the final comparison
        // fail.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->model()->rowCount(view->rootIndex()) >= pictures.size(); }, 5000));
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
        qt->reject();
    });
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("cmdDir")), Qt::LeftButton);
    listed.sort();
    EXPECT_EQ(listed, pictures);
}

// With full paths shown, each row carries a small preview, made without holding up the window
// and decoded once however often the rows are laid out anew.
TEST_F(PictureListTest, RowsShowSmallPreviewsMadeOnceInTheBackground)
{
    test::TempProgramFolder folder;
    QList<PictureEntry> entries;
    // The paths are built before the files exist, and absolutePath and fileName split each one
    // into the folder and the name that an entry stores.
    for (const char *name : {"quer.jpg", "hoch.png", "kaputt.jpg"}) {
        const QString path = folder.file(QStringLiteral("fotos/") + QLatin1String(name));
        entries << newPictureEntry(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    }
    ASSERT_TRUE(test::writePicture(entries[0].fullPath(), 300, 200));
    ASSERT_TRUE(test::writePicture(entries[1].fullPath(), 100, 400));
    // Text saved under a picture name, which must cost a decode attempt without breaking the other
    // rows.
    ASSERT_TRUE(test::writeFile(entries[2].fullPath(), "kein Bild"));
    panel.placeValues(0, entries);
    IconLoader *icons = panel.icons();
    // Read right after placeValues returns: decoding is expected to start only later, once the
    // view asks for icons.
    EXPECT_EQ(icons->picturesDecoded(), 0) << "nothing is decoded while the rows are laid out";
    const auto iconSize = [this](int row) {
        return rowIcon(row).pixmap(QSize(IconLoader::kIconSize, IconLoader::kIconSize)).size();
    };
    // Until then the rows hold an empty 48 x 48 place.
    const auto opaque = [this](int row, int x, int y) {
        return rowIcon(row).pixmap(QSize(48, 48)).toImage().pixelColor(x, y).alpha() > 0;
    };
    // Waits for all three files to be tried and for the portrait row's centre to be painted, so
    // the shape checks below read final icons.
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons->picturesDecoded() >= 3 && opaque(1, 24, 24); }, 30000));
    // Lets any late decodes finish before the count is taken as the baseline for the cache check
    // at the end.
    QTest::qWait(100);
    const int decoded = icons->picturesDecoded();
    EXPECT_GE(decoded, 3);
    // Every icon is square, the picture centred in it: a portrait row's text once started further
    // left than a landscape row's.
    EXPECT_EQ(iconSize(0), QSize(48, 48));
    EXPECT_EQ(iconSize(1), QSize(48, 48));
    // 300 x 200 scaled to a width of 48 becomes 48 x 32, centred with 8 transparent rows above and
    // below. Row 2 lies in the top margin, and row 45 lies past row 39, the last painted one.
    EXPECT_TRUE(opaque(0, 24, 24) && !opaque(0, 24, 2) && !opaque(0, 24, 45)) << "48 x 32 in the middle";
    // 100 x 400 scaled to a height of 48 becomes 12 x 48, centred in columns 18 to 29, so columns
    // 2 and 45 stay transparent.
    EXPECT_TRUE(opaque(1, 24, 24) && !opaque(1, 2, 24) && !opaque(1, 45, 24)) << "12 x 48 in the middle";
    EXPECT_EQ(list()->iconSize(), QSize(48, 48));

    // Only file names: no previews. Back to full paths: the icons come from the cache.
    QTest::mouseClick(panel.findChild<QCheckBox *>(QStringLiteral("chkGFX")), Qt::LeftButton, {},
                      QPoint(5, 5));
    // The first click switches to names only, where the rows carry no icon at all.
    EXPECT_TRUE(rowIcon(0).isNull());
    QTest::mouseClick(panel.findChild<QCheckBox *>(QStringLiteral("chkGFX")), Qt::LeftButton, {},
                      QPoint(5, 5));
    EXPECT_EQ(iconSize(0), QSize(48, 48));
    panel.placeValues(0, entries);
    QTest::qWait(100);
    // Showing full paths again and reloading the same entries must take the icons from the cache:
    // the decode count stays at the baseline.
    EXPECT_EQ(icons->picturesDecoded(), decoded);
}

// A list of 2000 pictures decodes only the rows in sight, also while it is scrolled, so that it
// stays smooth.
TEST_F(PictureListTest, ThousandsOfRowsDecodeOnlyWhatIsInSight)
{
    test::TempProgramFolder folder;
    QList<PictureEntry> entries;
    for (int i = 0; i < 2000; ++i) {
        const QString name = QStringLiteral("bild%1.png").arg(i, 4, 10, QLatin1Char('0'));
        entries << newPictureEntry(folder.file(QStringLiteral("viele")), name);
        ASSERT_TRUE(test::writePicture(entries.last().fullPath(), 16, 12));
    }
    panel.placeValues(0, entries);
    IconLoader *icons = panel.icons();
    // Rows are at least one 48-pixel icon tall, so the viewport height divided by kIconSize bounds
    // the fully visible rows, and 2 more allow for rows cut at the top and bottom. A 400-pixel
    // viewport, for example, gives 400 / 48 = 8, plus 2, which is 10.
    const int inSight = list()->viewport()->height() / IconLoader::kIconSize + 2;
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons->picturesDecoded() >= inSight - 2; }, 10000));
    QTest::qWait(100);
    // Up to three screens' worth are allowed, because a row asked for twice may decode twice;
    // decoding every row would be 2000.
    EXPECT_LE(icons->picturesDecoded(), 3 * inSight)
        << "a row asked for twice may decode twice, the rest never";

    QScrollBar *bar = list()->verticalScrollBar();
    // Twenty jumps to evenly spaced positions imitate a fast drag. Only the last position is
    // expected to be decoded in full.
    for (int step = 1; step <= 20; ++step)
        bar->setValue(bar->maximum() * step / 20); // a fast drag to the end
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The last row counts as done when it has a non-null 48 x 48 icon.
            return !rowIcon(1999).pixmap(48).isNull() && rowIcon(1999).pixmap(48).size() == QSize(48, 48);
        },
        10000));
    QTest::qWait(100);
    // Decoding every one of the twenty positions would reach about 20 screens; staying below that
    // shows that positions scrolled past are skipped.
    EXPECT_LT(icons->picturesDecoded(), 20 * inSight) << "rows passed by are not all decoded";
}

TEST_F(PictureListTest, MovesKeepBlocksAndSelection)
{
    struct Case {
        QString select;
        void (PictureListPanel::*move)();
        QString order, selected;
        int beeps;
    };
    // Traced for "BCE" with moveUp: the block B,C steps above A, and E steps above D, giving
    // "BCAED". "A" at the top cannot move, so the order stays the same and one beep sounds. Moves
    // to the top or bottom are expected to beep even when they succeed: 2 for one entry and 4 for
    // two.
    const Case cases[] = {
        {"BCE", &PictureListPanel::moveUp, "BCAED", "BCE", 0},
        {"A", &PictureListPanel::moveUp, "ABCDE", "A", 1},
        {"ACD", &PictureListPanel::moveDown, "BAECD", "ACD", 0},
        {"E", &PictureListPanel::moveDown, "ABCDE", "E", 1},
        {"D", &PictureListPanel::moveToTop, "DABCE", "D", 2},
        {"B", &PictureListPanel::moveToBottom, "ACDEB", "B", 2},
        {"BD", &PictureListPanel::moveToTop, "BADCE", "BD", 4},
    };
    for (const Case &c : cases) {
        fill("ABCDE");
        select(c.select);
        beeps = 0;
        (panel.*c.move)();
        EXPECT_EQ(order(), c.order) << c.select.toStdString();
        EXPECT_EQ(selection(), c.selected) << c.select.toStdString();
        EXPECT_EQ(beeps, c.beeps) << c.select.toStdString();
        // Modified is expected exactly when the order changed, so a blocked move leaves it false.
        EXPECT_EQ(project.Modified, c.order != "ABCDE") << c.select.toStdString();
    }
}

TEST_F(PictureListTest, KeysMoveWithoutModifiedAndTitleFollowsTheMovedEntry)
{
    fill("ABCDE");
    list()->setFocus();
    select("C");
    ASSERT_TRUE(fieldsEnabled());
    // F2 moves C above B. Unlike the menu call at the end, key moves must not set Modified while
    // LoadingFinished is true.
    QTest::keyClick(list(), Qt::Key_F2);
    EXPECT_EQ(order(), QStringLiteral("ACBDE"));
    EXPECT_EQ(selection(), QStringLiteral("C"));
    EXPECT_FALSE(project.Modified);
    QTest::keyClick(list(), Qt::Key_F3);
    QTest::keyClick(list(), Qt::Key_F3);
    EXPECT_EQ(order(), QStringLiteral("ABDCE"));
    EXPECT_FALSE(project.Modified);
    EXPECT_TRUE(project.LoadingFinished);

    title()->setFocus();
    // Focusing the title field selects its old text, so the typed "Neu" replaces "C.jpg" instead
    // of being appended to it.
    QTRY_VERIFY(title()->hasSelectedText());
    QTest::keyClicks(title(), QStringLiteral("Neu"));
    // After one move up and two down, C sits at row 3, and the typed title must land on that
    // entry.
    EXPECT_EQ(project.Pictures[3].FileName, QStringLiteral("C.jpg"));
    EXPECT_EQ(project.Pictures[3].FileTitle, QStringLiteral("Neu")) << "focus selected the old title";
    EXPECT_TRUE(project.Modified);

    project.Modified = false;
    select("D");
    // Called directly, the way the menu entry calls it; this path is expected to set Modified.
    panel.moveUp(); // the menu entry
    EXPECT_TRUE(project.Modified);
}

TEST_F(PictureListTest, DeletingSelectsTheRowAboveTheTopmostRemoved)
{
    struct Case {
        QString select;
        bool all;
        QString order, selected;
    };
    // Traced: removing "CD" leaves "ABE" and selects B, the row above C, the topmost removed.
    // Removing "A" has no row above it, so B, now first, is selected. With nothing selected
    // nothing is removed, yet A becomes selected and Modified is still set. Deleting all leaves
    // nothing to select.
    const Case cases[] = {
        {"CD", false, "ABE", "B"}, {"A", false, "BCDE", "B"}, {"", false, "ABCDE", "A"},
        {"BE", false, "ACD", "A"}, {"C", true, "", ""},
    };
    for (const Case &c : cases) {
        fill("ABCDE");
        select(c.select);
        panel.deleteEntries(c.all);
        EXPECT_EQ(order(), c.order) << c.select.toStdString();
        EXPECT_EQ(selection(), c.selected) << c.select.toStdString();
        EXPECT_TRUE(project.Modified);
        EXPECT_EQ(label("lblCountPics")->text(),
                  QString::number(c.order.size()) + QStringLiteral(" Grafiken ausgewählt."));
        // The detail fields are enabled whenever a row remains, since the remaining selection is
        // then a single row.
        EXPECT_EQ(fieldsEnabled(), !c.order.isEmpty());
    }
}

TEST_F(PictureListTest, DeleteKeyWithNothingSelected)
{
    fill("ABC");
    list()->setFocus();
    list()->clearSelection();
    // The Delete key on an unselected list removes nothing but selects the first row, whose title
    // then fills the field.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(order(), QStringLiteral("ABC"));
    EXPECT_EQ(selection(), QStringLiteral("A"));
    EXPECT_TRUE(project.Modified);
    EXPECT_EQ(title()->text(), QStringLiteral("A.jpg"));
}

TEST_F(PictureListTest, FieldsFollowTheSelectionAndStoreOnlyUserEdits)
{
    fill("ABC");
    // Stored with CRLF line breaks, while the field shows plain LF; the typed line below must be
    // stored with CRLF again.
    project.Pictures[1].FileDesc = QStringLiteral("Zeile 1\r\nZeile 2");
    select("B");
    EXPECT_TRUE(fieldsEnabled());
    EXPECT_EQ(title()->text(), QStringLiteral("B.jpg"));
    EXPECT_EQ(desc()->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
    // Filling the fields from the selected entry is a programmatic write and must not count as an
    // edit.
    EXPECT_FALSE(project.Modified) << "the system's own writes are not edits";

    desc()->setFocus();
    desc()->moveCursor(QTextCursor::End);
    QTest::keyClick(desc(), Qt::Key_Return);
    QTest::keyClicks(desc(), QStringLiteral("3"));
    EXPECT_EQ(project.Pictures[1].FileDesc, QStringLiteral("Zeile 1\r\nZeile 2\r\n3"));
    EXPECT_TRUE(project.Modified);

    // With two rows selected the fields are disabled and emptied, but emptying them must not
    // overwrite B's stored title.
    select("AB");
    EXPECT_FALSE(fieldsEnabled());
    EXPECT_TRUE(title()->text().isEmpty());
    EXPECT_TRUE(desc()->toPlainText().isEmpty());
    EXPECT_EQ(project.Pictures[1].FileTitle, QStringLiteral("B.jpg"));
    EXPECT_NE(title()->palette().color(QPalette::Base), desc()->palette().color(QPalette::Text));
}

TEST_F(PictureListTest, SwitchingRowTextsSetsModifiedOnlyAfterLoading)
{
    fill("AB");
    auto *chk = panel.findChild<QCheckBox *>(QStringLiteral("chkGFX"));
    // A user click while loading is finished stores chkGFX and marks the project; in names-only
    // mode the tooltip also shows the name.
    chk->click();
    EXPECT_EQ(rowText(1), QStringLiteral("B.jpg"));
    EXPECT_EQ(rowText(1, Qt::ToolTipRole), QStringLiteral("B.jpg"));
    EXPECT_EQ(project.Settings.chkGFX, 1);
    EXPECT_TRUE(project.Modified);
    project.Modified = false;
    // With LoadingFinished false, the same switch is treated as part of loading: the rows change,
    // but Modified stays false.
    project.LoadingFinished = false;
    chk->click();
    EXPECT_EQ(rowText(1), QStringLiteral("/bilder/B.jpg"));
    EXPECT_FALSE(project.Modified);
}

TEST_F(PictureListTest, ContextMenuEnabling)
{
    struct Case {
        QString rows, select;
        bool delAll, delSel, up, down;
    };
    // The cases follow one rule: up and to-top are disabled when a selected row is the first row,
    // down and to-end when one is the last, and both pairs when nothing is selected. "AC"
    // therefore disables all four moves.
    const Case cases[] = {
        {"", "", false, false, false, false},  {"ABC", "", true, false, false, false},
        {"ABC", "A", true, true, false, true}, {"ABC", "C", true, true, true, false},
        {"ABC", "B", true, true, true, true},  {"ABC", "AC", true, true, false, false},
    };
    for (const Case &c : cases) {
        fill(c.rows);
        select(c.select);
        // Called explicitly, because the enabling is computed when the menu is prepared and not on
        // every selection change.
        panel.updateContextMenu();
        const std::string tag = (c.rows + "/" + c.select).toStdString();
        EXPECT_EQ(entry("ml_DelAll")->isEnabled(), c.delAll) << tag;
        EXPECT_EQ(entry("ml_DelSel")->isEnabled(), c.delSel) << tag;
        EXPECT_EQ(entry("ml_Up")->isEnabled(), c.up) << tag;
        EXPECT_EQ(entry("ml_Start")->isEnabled(), c.up) << tag;
        EXPECT_EQ(entry("ml_Down")->isEnabled(), c.down) << tag;
        EXPECT_EQ(entry("ml_End")->isEnabled(), c.down) << tag;
    }
}

TEST_F(PictureListTest, RightClickKeepsTheSelection)
{
    fill("ABC");
    select("A");
    const QRect row2 = list()->visualRect(list()->model()->index(2, 0));
    // Right-clicking row 2, which is not selected, must open the menu without moving the selection
    // off A.
    QTest::mouseClick(list()->viewport(), Qt::RightButton, {}, row2.center());
    EXPECT_EQ(selection(), QStringLiteral("A"));
    // Hides the menu the click opened.
    panel.contextMenu()->hide();
}

TEST_F(PictureListTest, DroppedPictureFilesAreAppended)
{
    test::TempProgramFolder folder;
    const QString a = folder.file("fotos/a.JPG"), b = folder.file("fotos/b.png"),
                  c = folder.file("fotos/c.webp"), d = folder.file("fotos/d.tiff"),
                  t = folder.file("fotos/t.txt");
    for (const QString &picture : {a, b, c, d})
        ASSERT_TRUE(test::writePicture(picture, 8, 8));
    ASSERT_TRUE(test::writeFile(t, "x"));
    fill("");
    // The text file passes the drag-enter because it comes with pictures. It is removed later by
    // the check, and the remaining four keep their drop order.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(a), QUrl::fromLocalFile(t), QUrl::fromLocalFile(b),
                      QUrl::fromLocalFile(c), QUrl::fromLocalFile(d)}));
    EXPECT_EQ(order(), QStringLiteral("abcd"));
    EXPECT_EQ(project.Pictures[1].FilePath, QFileInfo(b).absolutePath());
    EXPECT_TRUE(project.Modified);
    // One rejected file produces the singular wording.
    EXPECT_EQ(notes, QStringList{
                         "Eine der abgelegten Dateien ist kein lesbares Bild; sie wurde nicht hinzugefügt."});

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(t)});
    // A drag that carries only a text file is refused at enter.
    QDragEnterEvent refused(list()->viewport()->rect().center(), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(list()->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

// Thousands of dropped files are checked beside the window, a batch at a time, with a progress
// dialog once it takes a while; the files that pass reach the list at the end, in their order.
// "Abbrechen" leaves the list and `Modified` as they were, and so does a drop of which nothing passes.
TEST_F(PictureListTest, DroppingThousandsOfFilesShowsProgressAndCanBeCancelled)
{
    // The German locale groups thousands with a dot, which gives the "3.002" expected in the
    // progress text.
    const test::GermanLocale german; // the count in the progress text
    test::TempProgramFolder folder;
    QList<QUrl> many;
    for (int i = 0; i < 3000; ++i) {
        // Zero-padded names sort and compare in the same order as the loop index, so bild0000 is
        // first and bild2999 is last.
        const QString path = folder.file(QStringLiteral("viele/bild%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(test::writeFile(path, {}));
        many << QUrl::fromLocalFile(path);
        // After the 1501st file a missing path and a directory named like a picture are inserted,
        // making 3002 URLs; only these two fail the check.
        if (i == 1500) { // neither a file nor a picture: dropped by the check, not by the drag
            ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("viele/ordner.jpg"))));
            many << QUrl::fromLocalFile(folder.file(QStringLiteral("viele/fehlt.jpg")))
                 << QUrl::fromLocalFile(folder.file(QStringLiteral("viele/ordner.jpg")));
        }
    }
    fill("AB");
    QProgressDialog *progress = nullptr;

    // The test holds the add after its first batch until the dialog shows, then cancels it.
    QStringList texts;
    int reports = 0;
    auto holder =
        QObject::connect(panel.adder(), &PictureAdder::progressed, &panel, [&](int checked, int total) {
            // Only the first report is handled. Because the handler runs inside the progressed
            // signal, the add waits until it returns.
            if (++reports > 1)
                return;
            EXPECT_LT(checked, total);
            progress = panel.findChild<QProgressDialog *>(QStringLiteral("dlgAddPictures"));
            ASSERT_NE(progress, nullptr);
            // The dialog is only expected to appear once the add has taken a while, so the handler
            // waits for it to become visible before reading its texts.
            ASSERT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }));
            texts << progress->windowTitle() << progress->labelText();
            for (auto *button : progress->findChildren<QPushButton *>())
                texts << button->text();
            // Clicks the dialog's only button, "Abbrechen".
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        });
    ASSERT_TRUE(drop(many));
    QObject::disconnect(holder);
    ASSERT_NE(progress, nullptr);
    // Exactly one report means no batch was checked after the cancel.
    EXPECT_EQ(reports, 1) << "nothing is checked after the cancel";
    EXPECT_EQ(texts,
              (QStringList{"Bilder hinzufügen", "Die Dateien werden geprüft: 200 von 3.002", "Abbrechen"}));
    EXPECT_EQ(order(), QStringLiteral("AB"));
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(label("lblCountPics")->text(), QStringLiteral("2 Grafiken ausgewählt."));
    // Cancelling leaves the list, the count and Modified as they were, hides the dialog and
    // enables cmdDir again for the next add.
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(panel.findChild<QPushButton *>(QStringLiteral("cmdDir"))->isEnabled());

    EXPECT_TRUE(notes.isEmpty());
    QSignalSpy batches(panel.adder(), &PictureAdder::progressed);
    ASSERT_TRUE(drop(many));
    // With 200 files a batch, as in the first report, 3002 files make 16 reports, which is more
    // than the 10 expected.
    EXPECT_GT(batches.size(), 10) << "the window's events run between the batches";
    ASSERT_EQ(project.Pictures.size(), 3002);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(project.Pictures[i + 2].FileName,
                  QStringLiteral("bild%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(rows(), 3002);
    EXPECT_EQ(rowText(3001), project.Pictures[3001].fullPath());
    EXPECT_EQ(label("lblCountPics")->text(), QStringLiteral("3002 Grafiken ausgewählt."));
    EXPECT_TRUE(project.Modified);
    EXPECT_FALSE(progress->isVisible());
    // The missing file and the directory are the two rejected files; every empty .jpg file passes.
    EXPECT_EQ(notes, QStringList{"2 der abgelegten Dateien sind keine lesbaren Bilder; sie wurden nicht "
                                 "hinzugefügt."});

    project.Modified = false;
    // A missing file is still accepted at drag-enter, yet nothing is added, Modified stays false,
    // and one more note is added.
    ASSERT_TRUE(drop({QUrl::fromLocalFile(folder.file(QStringLiteral("viele/fehlt.jpg")))}));
    EXPECT_EQ(rows(), 3002);
    EXPECT_FALSE(project.Modified) << "nothing was added";
    EXPECT_EQ(notes.size(), 2);
}

// Writes a JPEG whose EXIF orientation says "turn 90 degrees clockwise".
bool writeTurnedJpeg(const QString &path, int width, int height)
{
    // Starts from a normal picture and inserts an extra segment into its bytes.
    if (!test::writePicture(path, width, height))
        return false;
    QByteArray jpeg = test::readFile(path);
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2) +
                            QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) + QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // A JPEG segment length counts its own two length bytes. Here the payload is 6 + 26 = 32
    // bytes, so the length is 34.
    const int length = payload.size() + 2;
    QByteArray app1("\xFF\xE1", 2);
    // The length is stored big-endian, high byte first.
    app1 += char(length >> 8);
    app1 += char(length & 0xFF);
    // Offset 2 is right after the two-byte start-of-image marker, so the new segment comes first.
    jpeg.insert(2, app1 + payload);
    return test::writeFile(path, jpeg);
}

// A clip held upright shows its poster frame upright, in the preview as in its row's icon.
TEST_F(PictureListTest, AClipShowsItsPosterFrame)
{
    test::TempProgramFolder folder;
    ASSERT_TRUE(QFile::copy(test::clips().hevcRotated(), folder.file("gedreht.mov")));
    // The entry is made from the folder and the file name, the same way as for still pictures.
    panel.placeValues(0, {newPictureEntry(folder.path(), QStringLiteral("gedreht.mov"))});
    auto *preview = panel.findChild<QLabel *>(QStringLiteral("imgPreview"));
    QSignalSpy finished(&panel, &PictureListPanel::previewFinished);
    setCurrentRow(0);
    // previewFinished carries one boolean, true when a preview was shown; the spy waits up to 5
    // seconds for it.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_TRUE(finished.first().first().toBool());
    // A 240 x 320 frame fits the 211 x 219 box at 219 / 320: 240 x 0.684 gives 164.
    EXPECT_EQ(preview->pixmap().size(), QSize(164, 219)) << "upright, as 240 x 320 in the box";
}

// Every kind of clip the run takes shows its poster upright; one that cannot be read shows none,
// and the list goes on.
TEST_F(PictureListTest, EveryClipShowsItsPosterOrNothing)
{
    test::TempProgramFolder folder;
    struct Case {
        QString source, name;
        // An empty size means the clip is expected to report false and show no poster.
        QSize shown; // empty: no poster
    };
    const test::Clips &c = test::clips();
    const Case cases[] = {
        {c.h264(), "h264.mp4", {211, 158}},    {c.hevcRotated(), "gedreht.mov", {164, 219}},
        {c.hlg(), "hlg.mov", {211, 158}},      {c.pq(), "pq.mov", {211, 158}},
        {c.vfr(), "vfr.mkv", {211, 158}},      {c.vp9NoAudio(), "vp9.webm", {211, 158}},
        {c.pcmSound(), "pcm.mov", {211, 158}}, {c.blackStart(), "schwarz.mp4", {211, 158}},
        {c.located(), "ort.mov", {211, 158}},  {c.audioOnly(), "ton.mp4", {}},
        {c.truncatedEnd(), "halb.mp4", {}},    {c.truncatedFaststart(), "kurz.mp4", {}},
        {c.zeroDuration(), "null.mp4", {}},    {c.notAClip(), "text.mp4", {}},
        {c.absurd(), "streifen.mkv", {}},
    };
    QList<PictureEntry> entries;
    for (const Case &k : cases) {
        ASSERT_TRUE(QFile::copy(k.source, folder.file(k.name))) << k.name.toStdString();
        entries << newPictureEntry(folder.path(), k.name);
    }
    panel.placeValues(0, entries);
    auto *preview = panel.findChild<QLabel *>(QStringLiteral("imgPreview"));
    QSignalSpy finished(&panel, &PictureListPanel::previewFinished);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(cases[row].name.toStdString());
        // Cleared before each row, so first() is this row's result and not one left over from the
        // previous row.
        finished.clear();
        setCurrentRow(row);
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(finished.first().first().toBool(), !cases[row].shown.isEmpty());
        if (!cases[row].shown.isEmpty()) {
            EXPECT_EQ(preview->pixmap().size(), cases[row].shown);
        }
    }
}

TEST_F(PictureListTest, PreviewSizes)
{
    test::TempProgramFolder folder;
    struct Case {
        QString name;
        QSize picture, shown;
    };
    // The box is 211 x 219, and pictures are scaled down to fit it but never up. 1600 x 1200
    // scales by 211 / 1600 to 211 x 158. 300 x 100 becomes 211 x 70. 100 x 300 scales by 219 / 300
    // to 73 x 219. 150 x 100 already fits and keeps its size.
    const Case cases[] = {
        {"quer.jpg", {1600, 1200}, {211, 158}}, {"hoch.jpg", {1200, 1600}, {164, 219}},
        {"breit.png", {300, 100}, {211, 70}},   {"schmal.tif", {100, 300}, {73, 219}},
        {"klein.bmp", {150, 100}, {150, 100}},  {"genau.jpg", {211, 219}, {211, 219}},
    };
    QList<PictureEntry> entries;
    for (const Case &c : cases) {
        ASSERT_TRUE(test::writePicture(folder.file(c.name), c.picture.width(), c.picture.height()));
        entries << newPictureEntry(folder.path(), c.name);
    }
    ASSERT_TRUE(writeTurnedJpeg(folder.file("gedreht.jpg"), 1600, 1200));
    entries << newPictureEntry(folder.path(), QStringLiteral("gedreht.jpg"));
    panel.placeValues(0, entries);

    auto *preview = panel.findChild<QLabel *>(QStringLiteral("imgPreview"));
    QSignalSpy finished(&panel, &PictureListPanel::previewFinished);
    for (int row = 0; row < entries.size(); ++row) {
        // Rows beyond the table hold the turned 1600 x 1200 JPEG, which after turning is 1200 x
        // 1600 and is expected at 164 x 219.
        const QSize expected = row < int(std::size(cases)) ? cases[row].shown : QSize(164, 219);
        finished.clear();
        setCurrentRow(row);
        ASSERT_TRUE(finished.wait(5000)) << row;
        EXPECT_TRUE(finished.first().first().toBool());
        // The label itself takes the picture's size, not only its pixmap.
        EXPECT_EQ(preview->size(), expected) << entries[row].FileName.toStdString();
        EXPECT_EQ(preview->pixmap().size(), expected);
    }
    const QImage turned = preview->pixmap().toImage();
    // Row 218 is the bottom line of a 219-pixel-high preview, checked in its first column.
    EXPECT_GT(qRed(turned.pixel(0, 218)), 200) << "the picture's right edge came to the bottom";

    // A picture deleted after it was added leaves the last preview as it was.
    QFile::remove(folder.file("hoch.jpg"));
    finished.clear();
    setCurrentRow(1);
    ASSERT_TRUE(finished.wait(5000));
    // The file is gone, so the preview reports false and the label keeps the size of the previous
    // preview.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(preview->size(), QSize(164, 219));

    select("");
    // Without exactly one selected row the preview label is hidden.
    EXPECT_TRUE(preview->isHidden()) << "no single row, no preview";
}

} // namespace

namespace {

TEST(PictureTabInWindow, LoadingAProjectFillsTheList)
{
    vtm::test::TempProgramFolder folder;
    MainWindow window;
    // Builds the window's parts the way the application does; the picture panel must end up inside
    // the picture tab.
    const DesktopParts parts = assembleMainWindow(window);
    ASSERT_EQ(parts.pictures->parentWidget(), window.pictureTab());
    Project values;
    values.Settings.chkGFX = 1;
    values.Pictures << newPictureEntry("/a", "x.jpg") << newPictureEntry("", "y.jpg");
    // Loading a project with chkGFX 1 shows bare names and must leave Modified false.
    window.applyValues(values);
    auto *list = window.findChild<QListView *>(QStringLiteral("lstGFX"));
    ASSERT_EQ(list, parts.pictures->list());
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QStringLiteral("y.jpg"));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("lblCountPics"))->text(),
              QStringLiteral("2 Grafiken ausgewählt."));
    EXPECT_TRUE(window.findChild<QCheckBox *>(QStringLiteral("chkGFX"))->isChecked());
    EXPECT_FALSE(window.project().Modified);

    // A user's edit of the list marks the window's project.
    QSignalSpy modified(&window, &MainWindow::modified);
    // Only the current index is set here, and deleteEntries(false) is expected to remove that row.
    list->setCurrentIndex(list->model()->index(0, 0));
    parts.pictures->deleteEntries(false);
    EXPECT_EQ(window.project().Pictures, (QList<PictureEntry>{newPictureEntry("", "y.jpg")}));
    EXPECT_TRUE(window.project().Modified);
    // The window's modified signal is expected exactly once for the single edit.
    EXPECT_EQ(modified.count(), 1);

    // The list's notes reach the window's status line.
    Q_EMIT parts.pictures->note(QStringLiteral("Eine Notiz."));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("Eine Notiz."));
}

// Ctrl+Z brought rows back and left nothing selected: the user could not see what came back.
TEST(PictureTabInWindow, UndoAndRedoSelectWhatTheyTouched)
{
    vtm::test::TempProgramFolder folder;
    MainWindow window;
    const DesktopParts parts = assembleMainWindow(window);
    auto *list = window.findChild<QListView *>(QStringLiteral("lstGFX"));
    auto *title = window.findChild<QLineEdit *>(QStringLiteral("txtPicProp(0)"));
    auto *undo = window.findChild<QAction *>(QStringLiteral("ml_Undo"));
    auto *redo = window.findChild<QAction *>(QStringLiteral("ml_Redo"));
    ASSERT_TRUE(list && title && undo && redo);
    // With `selectedOnly` false, lists the first letters of all entries; with it true, only those
    // of the selected rows.
    const auto letters = [&](bool selectedOnly) {
        QString text;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (!selectedOnly || list->selectionModel()->isSelected(list->model()->index(row, 0)))
                text += window.project().Pictures[row].FileName.front();
        return text;
    };
    const auto select = [&](const QString &which) {
        list->clearSelection();
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (which.contains(window.project().Pictures[row].FileName.front()))
                list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    };
    // Each case gives the selection before the change, the order after it, and the selections
    // expected after undo and after redo; the order after undo is always "ABCDE".
    const struct {
        const char *name;
        const char *selected; // before the change
        std::function<void()> change;
        const char *afterChange;
        const char *selectedAfterUndo;
        const char *selectedAfterRedo;
    } cases[] = {
        {"delete two", "BD", [&] { parts.pictures->deleteEntries(false); }, "ACE", "BD", "C"},
        {"delete all", "C", [&] { parts.pictures->deleteEntries(true); }, "", "ABCDE", ""},
        {"move up", "CE", [&] { parts.pictures->moveUp(); }, "ACBED", "CE", "CE"},
        {"to bottom", "A", [&] { parts.pictures->moveToBottom(); }, "BCDEA", "A", "A"},
        {"add", "", [&] { parts.pictures->addPictures(QStringLiteral("/b"), {QStringLiteral("F.jpg")}); },
         "ABCDEF", "E", "F"},
        {"title typed", "B", [&] { QTest::keyClicks(title, QStringLiteral("x")); }, "ABCDE", "B", "B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Project values;
        for (const char *l : {"A", "B", "C", "D", "E"})
            values.Pictures << newPictureEntry("/b", QString::fromLatin1(l) + QStringLiteral(".jpg"));
        // Each case reloads the same five entries, so every change starts from "ABCDE".
        window.applyValues(values);
        select(QString::fromLatin1(c.selected));
        c.change();
        ASSERT_EQ(letters(false), QString::fromLatin1(c.afterChange));
        undo->trigger();
        EXPECT_EQ(letters(false), QStringLiteral("ABCDE"));
        EXPECT_EQ(letters(true), QString::fromLatin1(c.selectedAfterUndo));
        // With a single row selected, the current index must be on that row and the enabled title
        // field must show its title, so the details follow the selection that undo made.
        if (list->selectionModel()->selectedRows().size() == 1) {
            const int row = list->currentIndex().row();
            EXPECT_EQ(list->selectionModel()->selectedRows().first().row(), row) << "the current row";
            EXPECT_TRUE(title->isEnabled());
            EXPECT_EQ(title->text(), window.project().Pictures[row].FileTitle) << "the details show it";
        }
        redo->trigger();
        EXPECT_EQ(letters(false), QString::fromLatin1(c.afterChange));
        EXPECT_EQ(letters(true), QString::fromLatin1(c.selectedAfterRedo));
    }
}

} // namespace
