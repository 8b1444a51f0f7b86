// SPDX-License-Identifier: GPL-3.0-or-later
// One undo stack over every change of the picture list: each operation, undone, gives the rows
// and their texts back exactly; redone, gives its result again; and both count as edits.
#include "project/projectdocument.h"
#include "ui/picturelist/picturelisthistory.h"
#include "ui/picturelist/picturelistmodel.h"

#include <QAction>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>

using namespace vtm;

namespace {

using Move = PictureListModel::Move;

class PictureListHistoryTest : public ::testing::Test {
public: // the table's lambdas reach in
    void SetUp() override
    {
        model.setDocument(&document);
        model.reset(entries("ABCDE"));
        document.markSaved();
    }
    static QList<PictureEntry> entries(const char *letters)
    {
        QList<PictureEntry> result;
        for (const char *c = letters; *c; ++c)
            result << newPictureEntry(QStringLiteral("/bilder"),
                                      QString(QLatin1Char(*c)) + QStringLiteral(".jpg"));
        return result;
    }
    QList<bool> flags(const char *pattern) const // "x.x.." flags rows 0 and 2
    {
        QList<bool> result;
        for (const char *c = pattern; *c; ++c)
            result << (*c == 'x');
        return result;
    }
    PictureEntry titled(int row, const QString &title, const QString &desc = {}) const
    {
        PictureEntry e = document.project().Pictures.at(row);
        e.FileTitle = title;
        e.FileDesc = desc;
        return e;
    }

    ProjectDocument document;
    PictureListModel model;
    PictureListHistory history{model};
};

TEST_F(PictureListHistoryTest, EveryOperationUndoesAndRedoesExactly)
{
    const struct {
        const char *name;
        const char *step; // the menu's name for it
        std::function<void(PictureListHistoryTest &)> change;
    } cases[] = {
        {"add one", "Bild hinzufügen", [](auto &t) { t.model.append(entries("F")); }},
        {"add many", "Bilder hinzufügen", [](auto &t) { t.model.append(entries("FGH")); }},
        {"delete scattered", "Einträge löschen", [](auto &t) { t.model.remove(t.flags("x.x.x")); }},
        {"delete all", "Alle Einträge löschen", [](auto &t) { t.model.remove(t.flags("xxxxx")); }},
        {"move up", "Reihenfolge ändern", [](auto &t) { t.model.move(Move::Up, t.flags("..x.x"), 4); }},
        {"move down", "Reihenfolge ändern", [](auto &t) { t.model.move(Move::Down, t.flags("x.x.."), 0); }},
        {"to top", "Reihenfolge ändern", [](auto &t) { t.model.move(Move::ToTop, t.flags(".x..x"), 1); }},
        {"to bottom", "Reihenfolge ändern",
         [](auto &t) { t.model.move(Move::ToBottom, t.flags("xx..."), 0); }},
        {"sort", "Reihenfolge ändern",
         [](auto &t) {
             t.model.reorder({4, 3, 2, 1, 0});
         }},
        {"title typed", "Titel und Zusatz ändern",
         [](auto &t) { t.model.setEntry(1, t.titled(1, "Strand")); }},
        {"captions of several", "Titel und Zusatz ändern",
         [](auto &t) {
             t.model.setEntries({0, 3}, {t.titled(0, "Hafen", "Abend"), t.titled(3, "Fähre")});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        model.reset(entries("ABCDE"));
        document.markSaved();
        const QList<PictureEntry> before = document.project().Pictures;
        c.change(*this);
        const QList<PictureEntry> after = document.project().Pictures;
        ASSERT_NE(after, before);
        history.recordPending();
        EXPECT_EQ(history.stack()->count(), 1);
        EXPECT_EQ(history.stack()->undoText(), QString::fromUtf8(c.step));

        document.markSaved();
        history.undo();
        EXPECT_EQ(document.project().Pictures, before);
        EXPECT_EQ(model.rowCount(), before.size());
        EXPECT_TRUE(document.isModified()) << "an undo is an edit";
        history.redo();
        EXPECT_EQ(document.project().Pictures, after);
        history.undo();
        EXPECT_EQ(document.project().Pictures, before);
    }
}

// A move of several blocks and a delete of scattered rows emit many signals: one step each.
// Typing into one title is one step; another entry's title starts the next.
TEST_F(PictureListHistoryTest, OneActionOneStepAndTypingMerges)
{
    // (The last row stays out of it: with the last row chosen, a move to the bottom does nothing.)
    model.move(Move::ToBottom, flags("x.x.."), 0);
    history.recordPending();
    EXPECT_EQ(history.stack()->count(), 1);
    for (const QString &typed : {QStringLiteral("S"), QStringLiteral("St"), QStringLiteral("Str")}) {
        model.setEntry(0, titled(0, typed));
        history.recordPending();
    }
    EXPECT_EQ(history.stack()->count(), 2);
    model.setEntry(1, titled(1, QStringLiteral("Hafen")));
    history.recordPending();
    EXPECT_EQ(history.stack()->count(), 3);

    history.undo();
    history.undo();
    EXPECT_EQ(document.project().Pictures[0].FileTitle, document.project().Pictures[0].FileName);
    history.undo();
    QStringList names;
    for (const PictureEntry &e : document.project().Pictures)
        names << e.FileName;
    EXPECT_EQ(names.join(QString()), QStringLiteral("A.jpgB.jpgC.jpgD.jpgE.jpg"));
    EXPECT_FALSE(history.stack()->canUndo());
}

// The change of this turn is recorded before an undo, even without a turn of the event loop:
// Ctrl+Z right after a delete gives the rows back.
TEST_F(PictureListHistoryTest, UndoRightAfterAChangeTakesThatChange)
{
    QAction *undo = history.createUndoAction(&model);
    QAction *redo = history.createRedoAction(&model);
    EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Z"))));
    EXPECT_TRUE(redo->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    model.remove(flags("xxxxx"));
    undo->trigger();
    EXPECT_EQ(document.project().Pictures, entries("ABCDE"));
    redo->trigger();
    EXPECT_TRUE(document.project().Pictures.isEmpty());
}

// Loading another project starts a new history: nothing of the last project comes back.
TEST_F(PictureListHistoryTest, LoadingStartsANewHistory)
{
    model.append(entries("F"));
    history.recordPending();
    ASSERT_TRUE(history.stack()->canUndo());
    model.reset(entries("XY"));
    EXPECT_FALSE(history.stack()->canUndo());
    history.undo();
    EXPECT_EQ(document.project().Pictures, entries("XY"));
}

} // namespace
