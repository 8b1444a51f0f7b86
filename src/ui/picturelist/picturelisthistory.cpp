// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturelisthistory.h"

#include "ui/picturelist/picturelistmodel.h"

#include <QAction>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace vtm {

namespace {

// Whether `after` is `before` with only the texts of one row changed; its row, else -1.
int onlyTextsOfOneRow(const QList<PictureEntry> &before, const QList<PictureEntry> &after)
{
    if (before.size() != after.size())
        return -1;
    int row = -1;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] == after[i])
            continue;
        if (row >= 0 || before[i].FilePath != after[i].FilePath || before[i].FileName != after[i].FileName)
            return -1;
        row = int(i);
    }
    return row;
}

bool sameFiles(const QList<PictureEntry> &before, const QList<PictureEntry> &after)
{
    if (before.size() != after.size())
        return false;
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].FilePath != after[i].FilePath || before[i].FileName != after[i].FileName)
            return false;
    return true;
}

// What the step did, for "Rückgängig: …" in the menu.
QString stepName(const QList<PictureEntry> &before, const QList<PictureEntry> &after)
{
    if (after.size() > before.size())
        return after.size() - before.size() == 1 ? QStringLiteral("Bild hinzufügen")
                                                 : QStringLiteral("Bilder hinzufügen");
    if (after.isEmpty())
        return QStringLiteral("Alle Einträge löschen");
    if (after.size() < before.size())
        return QStringLiteral("Einträge löschen");
    if (!sameFiles(before, after))
        return QStringLiteral("Reihenfolge ändern");
    return QStringLiteral("Titel und Zusatz ändern");
}

} // namespace

QList<int> rowsTouched(const QList<PictureEntry> &before, const QList<PictureEntry> &after,
                       const QList<int> &selectedBefore)
{
    QList<int> rows;
    if (after.isEmpty())
        return rows;
    if (after.size() > before.size()) {
        // `before` is `after` with rows taken out, in order: the ones it lacks came back.
        qsizetype kept = 0;
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (kept < before.size() && after[i] == before[kept])
                ++kept;
            else
                rows << int(i);
        }
        return rows;
    }
    if (after.size() < before.size()) {
        qsizetype first = 0;
        while (first < after.size() && after[first] == before[first])
            ++first;
        return {int(std::min(first, after.size() - 1))};
    }
    if (sameFiles(before, after)) {
        for (qsizetype i = 0; i < after.size(); ++i)
            if (before[i] != after[i])
                rows << int(i);
        return rows;
    }
    // Reordered: the k-th copy of an entry in `before` is the k-th copy in `after`.
    QList<bool> taken(after.size(), false);
    for (const int s : selectedBefore) {
        if (s < 0 || s >= before.size())
            continue;
        const qsizetype copy = std::count(before.cbegin(), before.cbegin() + s, before[s]);
        qsizetype seen = 0;
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (after[i] == before[s] && seen++ == copy) {
                taken[i] = true;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < after.size(); ++i)
        if (taken[i])
            rows << int(i);
    if (rows.isEmpty())
        for (qsizetype i = 0; i < after.size(); ++i)
            if (before[i] != after[i])
                rows << int(i);
    return rows;
}

// The rows before and after one change; undo and redo put the one or the other back.
class PictureListHistory::Step : public QUndoCommand {
public:
    Step(PictureListHistory &history, QList<PictureEntry> before, QList<PictureEntry> after)
        : QUndoCommand(stepName(before, after)), m_history(history), m_before(std::move(before)),
          m_after(std::move(after)), m_typedRow(onlyTextsOfOneRow(m_before, m_after))
    {
    }
    // Typing into one entry merges into one step.
    int id() const override { return m_typedRow >= 0 ? 1 : -1; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = static_cast<const Step *>(other);
        if (next->m_typedRow != m_typedRow)
            return false;
        m_after = next->m_after;
        return true;
    }
    void undo() override { m_history.apply(m_before); }
    // The first redo is the change that has happened already.
    void redo() override
    {
        if (m_done)
            m_history.apply(m_after);
        m_done = true;
    }

private:
    PictureListHistory &m_history;
    QList<PictureEntry> m_before, m_after;
    int m_typedRow;
    bool m_done = false;
};

PictureListHistory::PictureListHistory(PictureListModel &model, QObject *parent)
    : QObject(parent), m_model(model), m_stack(new QUndoStack(this))
{
    m_stack->setUndoLimit(200);
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_model, signal, this, &PictureListHistory::changed);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, &PictureListHistory::changed);
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, &PictureListHistory::changed);
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                // Icons arriving and the switch of the row texts change no entry.
                if (roles.isEmpty())
                    changed();
            });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &PictureListHistory::restarted);
    restarted();
}

PictureListHistory::~PictureListHistory()
{
    // The stack dies with us as a child, and its last signals would reach the actions' slots,
    // which read the stack through a history that is already gone.
    m_stack->disconnect();
}

namespace {

// An entry of "Bearbeiten" that names the step it takes back or again and is off without one.
// The stack's own actions would undo before the change of this turn is recorded.
QAction *stepAction(QObject *parent, const char *name, const QString &caption, QKeySequence::StandardKey key,
                    const char *usual)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(QKeySequence(QLatin1String(usual))))
        keys << QKeySequence(QLatin1String(usual));
    action->setShortcuts(keys);
    action->setEnabled(false);
    return action;
}

void followStep(QAction *action, const QString &caption, const QString &step, bool possible)
{
    action->setText(step.isEmpty() ? caption : caption + QStringLiteral(": ") + step);
    action->setEnabled(possible);
}

} // namespace

QAction *PictureListHistory::createUndoAction(QObject *parent) const
{
    const QString caption = QStringLiteral("Rückgängig");
    QAction *action = stepAction(parent, "ml_Undo", caption, QKeySequence::Undo, "Ctrl+Z");
    const auto follow = [this, action, caption] {
        followStep(action, caption, m_stack->undoText(), m_stack->canUndo());
    };
    connect(m_stack, &QUndoStack::indexChanged, action, follow);
    connect(m_stack, &QUndoStack::cleanChanged, action, follow);
    connect(action, &QAction::triggered, this, &PictureListHistory::undo);
    follow();
    m_undoAction = action;
    return action;
}

QAction *PictureListHistory::createRedoAction(QObject *parent) const
{
    const QString caption = QStringLiteral("Wiederholen");
    QAction *action = stepAction(parent, "ml_Redo", caption, QKeySequence::Redo, "Ctrl+Shift+Z");
    const auto follow = [this, action, caption] {
        followStep(action, caption, m_stack->redoText(), m_stack->canRedo());
    };
    connect(m_stack, &QUndoStack::indexChanged, action, follow);
    connect(m_stack, &QUndoStack::cleanChanged, action, follow);
    connect(action, &QAction::triggered, this, &PictureListHistory::redo);
    follow();
    return action;
}

void PictureListHistory::undo()
{
    recordPending();
    m_stack->undo();
}

void PictureListHistory::redo()
{
    recordPending();
    m_stack->redo();
}

void PictureListHistory::changed()
{
    if (m_applying || m_pending)
        return;
    // The signals of one action come in a row; they are recorded together once it is done.
    m_pending = true;
    if (m_undoAction)
        m_undoAction->setEnabled(true);
    QTimer::singleShot(0, this, &PictureListHistory::recordPending);
}

void PictureListHistory::recordPending()
{
    if (!m_pending)
        return;
    m_pending = false;
    const QList<PictureEntry> now = m_model.rows();
    if (now == m_recorded)
        return;
    QList<PictureEntry> before = m_recorded;
    m_recorded = now;
    m_stack->push(new Step(*this, std::move(before), now));
}

void PictureListHistory::restarted()
{
    if (m_applying)
        return;
    m_pending = false;
    m_stack->clear();
    m_recorded = m_model.rows();
}

void PictureListHistory::apply(const QList<PictureEntry> &rows)
{
    const QList<PictureEntry> before = m_model.rows();
    m_applying = true;
    m_model.restoreRows(rows);
    m_recorded = rows;
    m_applying = false;
    Q_EMIT applied(before, rows);
}

} // namespace vtm
