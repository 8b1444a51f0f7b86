// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list's rows without a window: the project's pictures change only through the
// model, which announces every change to the views and marks the project.
#include "project/projectdocument.h"
#include "ui/picturelist/iconloader.h"
#include "ui/picturelist/picturelistmodel.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

using Move = PictureListModel::Move;

class PictureListModelTest : public ::testing::Test {
protected:
    // Every test's model edits this fixture's document, so the project reference below sees each
    // change the model makes.
    void SetUp() override { model.setDocument(&document); }

    // Rows named by one letter each, e.g. "ABCDE", all in /bilder.
    static QList<PictureEntry> entries(const QString &letters)
    {
        QList<PictureEntry> result;
        for (QChar c : letters)
            result << newPictureEntry(QStringLiteral("/bilder"), QString(c) + QStringLiteral(".jpg"));
        return result;
    }
    // reset loads the rows, and markSaved clears any Modified flag left by an earlier case, so a
    // case's expected modified flag reflects only its own change.
    void fill(const QString &letters)
    {
        model.reset(entries(letters));
        document.markSaved();
    }
    // The order of the pictures as letters, checked against what the model shows on the way.
    QString order() const
    {
        QString letters;
        // Each row adds the first letter of its file name, e.g. A.jpg and B.jpg give "AB". The
        // display check expects full paths, so a caller that switched to file names only must
        // switch back before calling this.
        for (int row = 0; row < project.Pictures.size(); ++row) {
            EXPECT_EQ(model.index(row).data().toString(), project.Pictures[row].fullPath());
            letters += project.Pictures[row].FileName.front();
        }
        EXPECT_EQ(model.rowCount(), project.Pictures.size());
        return letters;
    }
    // One flag a row for the rows whose letters are given.
    QList<bool> flags(const QString &letters) const
    {
        // One flag per current row, in current order: rows "ABCDE" with letters "BD" give false,
        // true, false, true, false. Empty letters give all false.
        QList<bool> result;
        for (const PictureEntry &entry : project.Pictures)
            result << letters.contains(entry.FileName.front());
        return result;
    }
    QString lettersOf(const QList<bool> &flagged) const
    {
        // The inverse of flags: the letters of the flagged rows in row order. The flags index
        // project.Pictures, so the list must not be longer than the row count.
        QString letters;
        for (int row = 0; row < flagged.size(); ++row)
            if (flagged[row])
                letters += project.Pictures[row].FileName.front();
        return letters;
    }
    QString selectedIn(const QItemSelectionModel &selection) const
    {
        // Going through per-row flags returns the letters in row order, whatever order
        // selectedRows lists them in.
        QList<bool> flagged(model.rowCount(), false);
        for (const QModelIndex &index : selection.selectedRows())
            flagged[index.row()] = true;
        return lettersOf(flagged);
    }
    void select(QItemSelectionModel &selection, const QString &letters) const
    {
        // Each matching row is added with Select, so rows already selected stay selected.
        for (int row = 0; row < model.rowCount(); ++row)
            if (letters.contains(project.Pictures[row].FileName.front()))
                selection.select(model.index(row), QItemSelectionModel::Select);
    }

    // document must be declared before project, because the reference is bound to document's
    // project when the fixture is constructed.
    ProjectDocument document;
    Project &project = document.project();
    PictureListModel model;
};

TEST_F(PictureListModelTest, MovesShiftTheSelectionAndKeepTheOtherRowsInOrder)
{
    // current and currentAfter use -1 for no current row. loading runs the move with
    // LoadingFinished false. Case one traced: block BC steps up past A, giving BCADE, then E steps
    // past D, giving BCAED. The current row 2 holds C, which ends on row 1.
    struct Case {
        QString rows, select;
        Move how;
        int current; // row before the move
        QString order, selected;
        int currentAfter, beeps;
        bool loading, modified;
    };
    const Case cases[] = {
        {"ABCDE", "BCE", Move::Up, 2, "BCAED", "BCE", 1, 0, false, true},
        {"ABCDE", "ACD", Move::Down, 0, "BAECD", "ACD", 1, 0, false, true},
        {"ABCDE", "AC", Move::Down, -1, "BADCE", "AC", -1, 0, false, true},
        {"ABCDE", "D", Move::ToTop, 3, "DABCE", "D", 0, 2, false, true},
        {"ABCDE", "B", Move::ToBottom, 1, "ACDEB", "B", 4, 2, false, true},
        // Apart blocks stay apart: the first one reaching the top ends the move.
        {"ABCDE", "BD", Move::ToTop, 3, "BADCE", "BD", 2, 4, false, true},
        {"ABCDEF", "ACE", Move::ToBottom, 4, "BADCFE", "ACE", 5, 5, false, true},
        {"ABCDE", "BCD", Move::ToBottom, 2, "AEBCD", "BCD", 3, 4, false, true},
        // A current row outside the selection keeps its place, not its picture.
        {"ABCDE", "C", Move::Up, 1, "ACBDE", "C", 1, 0, false, true},
        // Selections at the edge: a single step beeps and changes nothing.
        {"ABCDE", "A", Move::Up, 0, "ABCDE", "A", 0, 1, false, false},
        {"ABCDE", "E", Move::Down, 4, "ABCDE", "E", 4, 1, false, false},
        {"ABCDE", "AE", Move::Up, 0, "ABCDE", "AE", 0, 1, false, false},
        {"ABCDE", "AE", Move::ToTop, 0, "ABCDE", "AE", 0, 5, false, true},
        {"ABCDE", "E", Move::ToBottom, 4, "ABCDE", "E", 4, 5, false, true},
        // Nothing selected: nothing moves, yet the menu's move counts as an edit.
        {"ABCDE", "", Move::Up, 2, "ABCDE", "", 2, 0, false, true},
        {"ABCDE", "", Move::ToBottom, -1, "ABCDE", "", -1, 0, false, true},
        {"", "", Move::ToTop, -1, "", "", -1, 0, false, true},
        // While a project is placed (and for the keys F2, F3) a move is no edit.
        {"ABCDE", "C", Move::Up, 2, "ACBDE", "C", 1, 0, true, false},
        {"ABCDE", "C", Move::ToBottom, 2, "ABDEC", "C", 4, 3, true, false},
    };
    // Each case builds a new view over freshly filled rows. LoadingFinished is cleared only around
    // the move and set back to true, so the checks and the next case see a loaded project.
    for (const Case &c : cases) {
        const std::string tag = (c.rows + "/" + c.select).toStdString();
        fill(c.rows);
        QItemSelectionModel view(&model);
        select(view, c.select);
        project.LoadingFinished = !c.loading;
        const PictureListModel::Moved moved = model.move(c.how, flags(c.select), c.current);
        project.LoadingFinished = true;
        EXPECT_EQ(order(), c.order) << tag;
        EXPECT_EQ(lettersOf(moved.selected), c.selected) << tag;
        EXPECT_EQ(selectedIn(view), c.selected) << tag << ": a view's selection follows the rows";
        EXPECT_EQ(moved.current, c.currentAfter) << tag;
        EXPECT_EQ(moved.beeps, c.beeps) << tag;
        // rowsMoved must be true exactly when the order changed. "AE" ToTop leaves ABCDE, so it is
        // false even though the case still expects Modified.
        EXPECT_EQ(moved.rowsMoved, c.order != c.rows) << tag;
        EXPECT_EQ(project.Modified, c.modified) << tag;
    }
}

// B and D are selected beforehand. Removing "CD" leaves ABE with only B still selected, so the
// view's selection follows the surviving pictures. Modified is set in every case, even while
// loading and even when nothing is removed.
TEST_F(PictureListModelTest, DeletingRemovesTheFlaggedRowsAndAlwaysCounts)
{
    struct Case {
        QString remove;
        bool loading;
        QString order, selected;
    };
    // B and D are selected in a view beforehand.
    const Case cases[] = {
        {"CD", false, "ABE", "B"},  {"A", false, "BCDE", "BD"}, {"BE", false, "ACD", "D"},
        {"ABCDE", false, "", ""},   {"ACE", true, "BD", "BD"},  {"BD", true, "ACE", ""},
        {"", false, "ABCDE", "BD"}, // the delete key without a selection still counts
    };
    for (const Case &c : cases) {
        const std::string tag = c.remove.toStdString();
        fill(QStringLiteral("ABCDE"));
        QItemSelectionModel view(&model);
        select(view, QStringLiteral("BD"));
        project.LoadingFinished = !c.loading;
        model.remove(flags(c.remove));
        project.LoadingFinished = true;
        EXPECT_EQ(order(), c.order) << tag;
        EXPECT_EQ(selectedIn(view), c.selected) << tag << ": the selection stays on its pictures";
        EXPECT_TRUE(project.Modified) << tag;
    }
}

// order[i] is the old row placed at new row i: ABCD with {2, 0, 3, 1} becomes CADB. The view's
// selection (B, C) and its current row (B) must follow their pictures.
TEST_F(PictureListModelTest, ReorderingTakesEveryRowToItsNewPlace)
{
    struct Case {
        QString rows;
        QList<int> order;
        QString result, selected;
        bool loading, modified;
    };
    const Case cases[] = {
        {"ABCD", {2, 0, 3, 1}, "CADB", "CB", false, true},
        {"ABCD", {3, 2, 1, 0}, "DCBA", "CB", false, true},
        {"ABCDE", {4, 0, 1, 2, 3}, "EABCD", "BC", false, true},
        {"AB", {1, 0}, "BA", "B", true, false},
    };
    for (const Case &c : cases) {
        const std::string tag = c.result.toStdString();
        fill(c.rows);
        QItemSelectionModel view(&model);
        select(view, QStringLiteral("BC"));
        // NoUpdate makes B current without touching the selection built just before.
        view.setCurrentIndex(model.index(1), QItemSelectionModel::NoUpdate); // B
        project.LoadingFinished = !c.loading;
        model.reorder(c.order);
        project.LoadingFinished = true;
        EXPECT_EQ(order(), c.result) << tag;
        EXPECT_EQ(selectedIn(view), c.selected) << tag;
        EXPECT_EQ(project.Pictures.at(view.currentIndex().row()).FileName, QStringLiteral("B.jpg")) << tag;
        EXPECT_EQ(project.Modified, c.modified) << tag;

        // The reverse order brings the rows back.
        QList<int> back(c.order.size());
        // back[order[i]] = i inverts the permutation. {2, 0, 3, 1} gives {1, 3, 0, 2}, which takes
        // CADB back to ABCD.
        for (int i = 0; i < c.order.size(); ++i)
            back[c.order[i]] = i;
        model.reorder(back);
        EXPECT_EQ(order(), c.rows) << tag;
    }
}

// Appending no rows, loading with reset, and setting an unchanged entry must all leave the project
// unmodified. A real title change, appended rows and switching to file names only mark it.
TEST_F(PictureListModelTest, AddingEditingAndLoadingMarkOnlyEdits)
{
    struct Case {
        const char *what;
        std::function<void(PictureListModel &)> change;
        QString order;
        bool modified;
    };
    const Case cases[] = {
        {"append", [](PictureListModel &m) { m.append(entries(QStringLiteral("XY"))); }, "ABCXY", true},
        {"append nothing", [](PictureListModel &m) { m.append({}); }, "ABC", false},
        {"load", [](PictureListModel &m) { m.reset(entries(QStringLiteral("XY"))); }, "XY", false},
        {"title",
         [](PictureListModel &m) {
             PictureEntry entry = m.entry(1);
             entry.FileTitle = QStringLiteral("Neu");
             m.setEntry(1, entry);
         },
         "ABC", true},
        {"same entry", [](PictureListModel &m) { m.setEntry(1, m.entry(1)); }, "ABC", false},
        {"file names only", [](PictureListModel &m) { m.setFileNamesOnly(true); }, "ABC", true},
    };
    for (const Case &c : cases) {
        fill(QStringLiteral("ABC"));
        c.change(model);
        // Written straight into the project, this undoes the last case's switch to file names only
        // for the check, without going through the model.
        project.Settings.chkGFX = 0; // order() reads the full paths
        EXPECT_EQ(order(), c.order) << c.what;
        EXPECT_EQ(project.Modified, c.modified) << c.what;
    }
}

// Each switch must emit a single dataChanged covering rows 0 to 1. In path mode each row's icon is
// a placeholder of kIconSize square. In file-name mode there is no icon.
TEST_F(PictureListModelTest, RowsShowPathOrFileNameAndAnIconPlace)
{
    fill(QStringLiteral("AB"));
    for (const bool namesOnly : {false, true}) {
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.setFileNamesOnly(namesOnly);
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
        EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1) << "every row's text changes";
        const QModelIndex b = model.index(1);
        const QString text = namesOnly ? QStringLiteral("B.jpg") : QStringLiteral("/bilder/B.jpg");
        EXPECT_EQ(b.data(Qt::DisplayRole).toString(), text);
        EXPECT_EQ(b.data(Qt::ToolTipRole).toString(), text);
        const QIcon icon = b.data(Qt::DecorationRole).value<QIcon>();
        if (namesOnly)
            EXPECT_TRUE(icon.isNull());
        else // the rows keep their height before their icons are made
            EXPECT_EQ(icon.pixmap(IconLoader::kIconSize).size(),
                      QSize(IconLoader::kIconSize, IconLoader::kIconSize));
    }
}

// Qt's own checker follows every change and finds the signals in line with the rows.
TEST_F(PictureListModelTest, QtsModelCheckerStaysQuiet)
{
    // Static, because only a capture-free lambda converts to the QtMessageHandler function
    // pointer. Cleared because the static outlives one run of the test. Only warnings and worse
    // are collected, which is how the tester reports in Warning mode.
    static QStringList complaints;
    complaints.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                complaints << text;
        });
    {
        // The tester, view and model calls sit in one scope, so the tester and view are destroyed
        // before the old handler is restored. Anything they report on destruction is still
        // collected.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QItemSelectionModel view(&model);
        model.reset(entries(QStringLiteral("ABCDEFG")));
        model.append(entries(QStringLiteral("HI")));
        model.move(Move::Up, flags(QStringLiteral("BDEI")), 1);
        model.move(Move::Down, flags(QStringLiteral("ACF")), 0);
        model.move(Move::ToTop, flags(QStringLiteral("GH")), -1);
        model.move(Move::ToBottom, flags(QStringLiteral("ABE")), -1);
        // Selecting rows before the reorder and removes makes the selection model follow those
        // changes under the checker too.
        select(view, QStringLiteral("CF"));
        model.reorder({8, 7, 6, 5, 4, 3, 2, 1, 0});
        PictureEntry entry = model.entry(2);
        entry.FileDesc = QStringLiteral("Zusatz");
        model.setEntry(2, entry);
        model.setFileNamesOnly(true);
        model.remove(flags(QStringLiteral("ACDH")));
        model.remove(flags(QStringLiteral("BEFGI")));
        model.setFileNamesOnly(false);
        model.reset(entries(QStringLiteral("XY")));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(complaints.isEmpty()) << complaints.join(QLatin1Char('\n')).toStdString();
    // Checked after the handler is restored, so any failure in order() goes to the normal output.
    // The final reset leaves XY.
    EXPECT_EQ(order(), QStringLiteral("XY"));
}

} // namespace
