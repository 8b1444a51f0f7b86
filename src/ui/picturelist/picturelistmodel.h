// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectdocument.h"

#include <QAbstractListModel>
#include <QIcon>

namespace vtm {

class IconLoader;

// The rows of the picture list: the open project's `Pictures` themselves, in their order. Every
// change of the rows goes through here, so that views follow with the model's signals and the
// project is marked as the user's edits require.
class PictureListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Move { Up, Down, ToTop, ToBottom };
    // Where a move left the selection (one flag a row) and the current row, and how often it
    // found the selection at the edge already.
    struct Moved {
        QList<bool> selected;
        int current = -1;
        int beeps = 0;
        bool rowsMoved = false;
    };

    explicit PictureListModel(QObject *parent = nullptr);

    // The project whose `Pictures` are the rows; it must outlive the model or be replaced.
    void setDocument(ProjectDocument *document);
    // Where the rows' icons come from; without it the rows show the empty place only.
    void setIcons(IconLoader *icons);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const PictureEntry &entry(int row) const { return pictures().at(row); }
    // Whether the rows show icons: a project is open and "Nur Dateinamen anzeigen" is off.
    bool showsIcons() const { return m_document && !fileNamesOnly(); }
    // Every row, for a snapshot; "" without a document.
    QList<PictureEntry> rows() const { return m_document ? pictures() : QList<PictureEntry>(); }

    // Loading a project: the rows start over with `pictures`; nothing counts as an edit.
    void reset(const QList<PictureEntry> &pictures);
    // Undo and redo: the rows become `pictures` again, as an edit of the user.
    void restoreRows(const QList<PictureEntry> &pictures);
    // The switch "Nur Dateinamen anzeigen": row texts without folders and rows without icons.
    void setFileNamesOnly(bool on);
    void append(const QList<PictureEntry> &entries);
    // Removes the flagged rows. Deleting counts even when nothing was flagged, and while a
    // project is being placed.
    void remove(const QList<bool> &flagged);
    // Up and Down move the selected rows one place; ToTop and ToBottom repeat that once a row,
    // beeping for each repetition that finds the selection at the edge. A current row that is
    // not selected keeps its place.
    Moved move(Move how, const QList<bool> &selected, int current);
    // New row i takes old row order[i]; `order` holds every row once.
    void reorder(const QList<int> &order);
    // Entries changed in place (title, description): those that differ are written and their
    // rows announced. Returns whether any differed.
    bool setEntries(const QList<int> &rows, const QList<PictureEntry> &entries);
    bool setEntry(int row, const PictureEntry &entry) { return setEntries({row}, {entry}); }

private:
    QList<PictureEntry> &pictures() { return m_document->project().Pictures; }
    const QList<PictureEntry> &pictures() const { return m_document->project().Pictures; }
    bool fileNamesOnly() const { return m_document->project().Settings.chkGFX != 0; }
    void iconArrived(const QString &path);
    void announceAll();

    ProjectDocument *m_document = nullptr;
    IconLoader *m_icons = nullptr;
    QIcon m_noIcon; // keeps the rows' height while their icons are made
};

} // namespace vtm
