// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/picturelistmodel.h"

#include "ui/picturelist/iconloader.h"

#include <QPixmap>

#include <algorithm>

namespace vtm {

// A transparent icon of the icon size stands in for icons not made yet, so rows keep the same
// indent whether their icon has arrived or not.
PictureListModel::PictureListModel(QObject *parent) : QAbstractListModel(parent)
{
    QPixmap blank(IconLoader::kIconSize, IconLoader::kIconSize);
    blank.fill(Qt::transparent);
    m_noIcon = QIcon(blank);
}

void PictureListModel::setDocument(ProjectDocument *document)
{
    // The document may be null; rowCount then reports no rows.
    beginResetModel();
    m_document = document;
    endResetModel();
}

void PictureListModel::setIcons(IconLoader *icons)
{
    // The earlier loader is disconnected so that its late icons no longer reach this model.
    if (m_icons)
        disconnect(m_icons, nullptr, this, nullptr);
    m_icons = icons;
    if (m_icons)
        connect(m_icons, &IconLoader::iconReady, this, &PictureListModel::iconArrived);
    // Views ask again for every row, because the icons they hold came from the previous loader.
    announceAll();
}

int PictureListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_document ? 0 : int(pictures().size());
}

QVariant PictureListModel::data(const QModelIndex &index, int role) const
{
    // Only valid indexes of this flat list reach the entry lookup below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PictureEntry &picture = pictures().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return fileNamesOnly() ? picture.FileName : picture.fullPath();
    case Qt::DecorationRole: {
        // In file-name mode no icon is shown at all, not even the blank one.
        if (fileNamesOnly())
            return {};
        // Only what is made already: the panel asks for the icons of the rows in sight.
        const QIcon icon = m_icons ? m_icons->cached(picture.fullPath()) : QIcon();
        // When a missing icon is made later, iconArrived announces the row so views ask for it
        // again.
        return icon.isNull() ? m_noIcon : icon;
    }
    default:
        return {};
    }
}

void PictureListModel::reset(const QList<PictureEntry> &pictures)
{
    const QList<PictureEntry> entries = pictures; // may be the project's own list
    beginResetModel();
    this->pictures() = entries;
    endResetModel();
}

void PictureListModel::restoreRows(const QList<PictureEntry> &pictures)
{
    // PictureListHistory::apply calls this for undo and redo; the whole list is replaced with a
    // reset.
    reset(pictures);
    m_document->markEdited();
}

void PictureListModel::setFileNamesOnly(bool on)
{
    // The setting is stored in the project as 1 or 0; the rows stay, so only their texts and icons
    // are announced.
    m_document->project().Settings.chkGFX = on ? 1 : 0;
    announceAll();
    m_document->markEdited();
}

void PictureListModel::append(const QList<PictureEntry> &entries)
{
    // An empty list would give beginInsertRows a last row before its first.
    if (entries.isEmpty())
        return;
    const int first = rowCount();
    // With 5 rows and 3 new entries the rows 5 to 7 are announced.
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    pictures().append(entries);
    endInsertRows();
    m_document->markEdited();
}

void PictureListModel::remove(const QList<bool> &flagged)
{
    // From the bottom, so that the rows still to go keep their numbers.
    for (int row = rowCount() - 1; row >= 0; --row) {
        // value() reads false past the end of flagged, so a short list only leaves the rows it
        // does not cover in place.
        if (!flagged.value(row))
            continue;
        const int last = row;
        // Each run of flagged rows goes in one removal: with rows 1 to 3 and 6 flagged, row 6 goes
        // first, then rows 1 to 3.
        while (row > 0 && flagged.value(row - 1))
            --row;
        beginRemoveRows({}, row, last);
        pictures().remove(row, last - row + 1);
        endRemoveRows();
    }
    // The document is marked whether or not any row was flagged.
    m_document->markModified();
}

PictureListModel::Moved PictureListModel::move(Move how, const QList<bool> &selected, int current)
{
    const int rows = rowCount();
    const bool up = how == Move::Up || how == Move::ToTop;
    const bool oneStep = how == Move::Up || how == Move::Down;
    // A single step makes one move; ToTop and ToBottom allow as many as there are rows, cut short
    // by the edge.
    const int repetitions = oneStep ? 1 : rows;
    Moved result;
    result.current = current;
    for (int row = 0; row < rows; ++row)
        result.selected << selected.value(row);

    // Each repetition moves every selected block one place, so all of them travel together
    // until the outermost one reaches the edge; the rows between keep their order.
    const int first = int(result.selected.indexOf(true)), last = int(result.selected.lastIndexOf(true));
    // For ToTop with 10 rows and rows 2 and 5 selected, steps is 2 and beeps is 8; rows 2 and 5
    // end at 0 and 3.
    const int steps = first < 0 ? 0 : std::min(repetitions, up ? first : rows - 1 - last);
    if (first >= 0)
        result.beeps = repetitions - steps;
    if (steps > 0) {
        const int shift = up ? -steps : steps;
        auto moveBlock = [&](int top, int bottom) {
            // Moving down, Qt wants the row before which the block lands in the old numbering:
            // rows 3 to 4 moved down by one give destination 6.
            const int destination = up ? top + shift : bottom + 1 + shift;
            beginMoveRows({}, top, bottom, {}, destination);
            const auto begin = pictures().begin();
            if (up)
                std::rotate(begin + top + shift, begin + top, begin + bottom + 1);
            else
                std::rotate(begin + top, begin + bottom + 1, begin + bottom + 1 + shift);
            endMoveRows();
        };
        // The block nearest the edge goes first, so that the others still find their rows free.
        if (up) {
            for (int top = 0; top < rows; ++top) {
                if (!result.selected[top])
                    continue;
                int bottom = top;
                while (bottom + 1 < rows && result.selected[bottom + 1])
                    ++bottom;
                moveBlock(top, bottom);
                // The loop goes on after the block just moved.
                top = bottom;
            }
        } else {
            for (int bottom = rows - 1; bottom >= 0; --bottom) {
                if (!result.selected[bottom])
                    continue;
                int top = bottom;
                while (top > 0 && result.selected[top - 1])
                    --top;
                moveBlock(top, bottom);
                bottom = top;
            }
        }
        QList<bool> shifted(rows, false);
        for (int row = 0; row < rows; ++row)
            if (result.selected[row])
                shifted[row + shift] = true;
        // The current row follows only when it is one of the moved rows.
        if (current >= 0 && current < rows && result.selected[current])
            result.current = current + shift;
        result.selected = shifted;
        result.rowsMoved = true;
    }
    // A single step that hit the edge changed nothing; the long moves count whatever they did.
    if (!oneStep || result.beeps == 0)
        m_document->markEdited();
    return result;
}

void PictureListModel::reorder(const QList<int> &order)
{
    Q_ASSERT(order.size() == rowCount());
    QList<PictureEntry> entries;
    entries.reserve(order.size());
    QList<int> newRow(order.size());
    // order[i] is the old row that lands at row i, and newRow is its inverse: order {2, 0, 1}
    // gives newRow {1, 2, 0}.
    for (int i = 0; i < order.size(); ++i) {
        entries << pictures().at(order[i]);
        newRow[order[i]] = i;
    }
    Q_EMIT layoutAboutToBeChanged({}, VerticalSortHint);
    // The persistent indexes (selection, current row) are moved to the entries' new rows, so they
    // follow the entries rather than the places.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after << this->index(newRow[index.row()]);
    changePersistentIndexList(before, after);
    pictures() = entries;
    Q_EMIT layoutChanged({}, VerticalSortHint);
    m_document->markEdited();
}

bool PictureListModel::setEntries(const QList<int> &rows, const QList<PictureEntry> &entries)
{
    bool changed = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // rows and entries are read in parallel; each row must be a valid row.
        PictureEntry &picture = pictures()[rows[i]];
        if (picture == entries[i])
            continue;
        picture = entries[i];
        // No roles are named, which PictureListHistory counts as an entry change; only entries
        // that differ are announced.
        Q_EMIT dataChanged(index(rows[i]), index(rows[i]));
        changed = true;
    }
    if (changed)
        m_document->markEdited();
    return changed;
}

void PictureListModel::iconArrived(const QString &path)
{
    if (!m_document || fileNamesOnly())
        return;
    // The same file can stand in several rows, so every row with this path is announced, naming
    // only the icon so the history ignores it.
    for (int row = 0; row < rowCount(); ++row)
        if (pictures().at(row).fullPath() == path)
            Q_EMIT dataChanged(index(row), index(row), {Qt::DecorationRole});
}

void PictureListModel::announceAll()
{
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1),
                           {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole});
}

} // namespace vtm
