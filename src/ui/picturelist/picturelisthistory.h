// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/project.h"

#include <QObject>
#include <QPointer>

class QAction;
class QUndoStack;

namespace vtm {

class PictureListModel;

// The rows of `after` an undo or a redo touched, for the user to see: rows that came (back), the
// row where rows left, the rows whose texts changed, or the rows that travelled (the entries of
// `selectedBefore` to their new places, else every row whose place changed).
QList<int> rowsTouched(const QList<PictureEntry> &before, const QList<PictureEntry> &after,
                       const QList<int> &selectedBefore);

// Every change of the picture list, whoever made it (adding, deleting, moving, sorting, titles and
// descriptions typed or taken from metadata), as one step on an undo stack. The history watches
// the model rather than each command, so a new way to change the list cannot forget to record
// itself. The changes of one user action (a move of several blocks, a delete of scattered rows)
// become one step; typing in one entry's title or description is one step until another entry or
// another kind of change follows. Loading a project starts a new history.
class PictureListHistory : public QObject {
    Q_OBJECT
public:
    PictureListHistory(PictureListModel &model, QObject *parent = nullptr);
    ~PictureListHistory() override;

    QUndoStack *stack() const { return m_stack; }
    // "Rückgängig" and "Wiederholen" with the desktop's keys (Ctrl+Z, Ctrl+Umschalt+Z), their
    // texts naming the step.
    QAction *createUndoAction(QObject *parent) const;
    QAction *createRedoAction(QObject *parent) const;

    void undo();
    void redo();
    // Records a change the model made in this turn of the event loop now rather than after it.
    void recordPending();

Q_SIGNALS:
    // An undo or a redo put `after` in place of `before`.
    void applied(const QList<PictureEntry> &before, const QList<PictureEntry> &after);

private:
    void changed();
    void restarted();
    void apply(const QList<PictureEntry> &rows);
    class Step;

    PictureListModel &m_model;
    QUndoStack *m_stack;
    // An undo entry is on while a change waits to be recorded, or Ctrl+Z right after it does nothing.
    mutable QPointer<QAction> m_undoAction;
    QList<PictureEntry> m_recorded; // the rows as the last step left them
    bool m_pending = false;
    bool m_applying = false;
};

} // namespace vtm
