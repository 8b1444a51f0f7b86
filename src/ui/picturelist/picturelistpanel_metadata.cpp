// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list's use of the pictures' own metadata: captions and the shooting order.

#include "imaging/metadata.h"
#include "imaging/picturecaptions.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/widgets/messageprompter.h"

#include <QApplication>
#include <QEventLoop>
#include <QScopedValueRollback>
#include <QThread>

#include <optional>
#include <vector>

namespace vtm {

namespace {

struct ReadMetadata {
    std::optional<PictureMetadata> metadata;
    QString error;
};

// Reads off the window's thread: the window keeps painting while a long list is read, and
// takes no input meanwhile.
std::vector<ReadMetadata> readAll(const QStringList &paths)
{
    std::vector<ReadMetadata> results(paths.size());
    QEventLoop loop;
    QThread *thread = QThread::create([&] {
        for (qsizetype i = 0; i < paths.size(); ++i)
            results[i].metadata = readPictureMetadata(paths[i], &results[i].error);
    });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    QApplication::restoreOverrideCursor();
    return results;
}

// Pictures whose metadata could not be used are still in the list; the user learns why.
void reportUnread(Prompter &prompter, const std::vector<ReadMetadata> &read)
{
    constexpr int kListed = 10;
    QStringList reasons;
    for (const ReadMetadata &r : read)
        if (!r.error.isEmpty())
            reasons << r.error;
    if (reasons.isEmpty())
        return;
    QString text = reasons.mid(0, kListed).join(QLatin1Char('\n'));
    if (reasons.size() > kListed)
        text += QStringLiteral("\n... und %1 weitere.").arg(reasons.size() - kListed);
    prompter.warning(text);
}

} // namespace

void PictureListPanel::setPrompter(Prompter *prompter)
{
    m_prompter = prompter ? prompter : m_ownPrompter.get();
}

void PictureListPanel::takeCaptions()
{
    QList<int> rows;
    const QList<bool> selected = selectedRows();
    for (int row = 0; row < selected.size(); ++row)
        if (selected[row] || !selected.contains(true))
            rows << row;
    takeCaptionsOf(rows);
}

void PictureListPanel::takeCaptionsOf(const QList<int> &rows)
{
    QStringList paths;
    for (int row : rows)
        paths << m_model->entry(row).fullPath();
    const std::vector<ReadMetadata> read = readAll(paths);
    QList<int> changedRows;
    QList<PictureEntry> changed;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        PictureEntry entry = m_model->entry(rows[i]);
        if (read[i].metadata && takeCaptionsFromMetadata(entry, *read[i].metadata)) {
            changedRows << rows[i];
            changed << entry;
        }
    }
    if (m_model->setEntries(changedRows, changed))
        selectionChanged(); // the fields show the entry as it is now
    reportUnread(*m_prompter, read);
}

QList<QDateTime> PictureListPanel::readCaptureDates()
{
    QStringList paths;
    for (const PictureEntry &entry : std::as_const(m_project->Pictures))
        paths << entry.fullPath();
    const std::vector<ReadMetadata> read = readAll(paths);
    QList<QDateTime> dates;
    for (const ReadMetadata &r : read)
        dates << (r.metadata ? r.metadata->captured : QDateTime());
    reportUnread(*m_prompter, read);
    return dates;
}

void PictureListPanel::sortByCaptureDate()
{
    if (m_project->Pictures.size() < 2)
        return;
    const QList<int> order = captureDateOrder(readCaptureDates());
    if (!changesOrder(order))
        return;
    // An order by file name is what adding gives; any other one the user made.
    if (changesOrder(fileNameOrder(m_project->Pictures)) &&
        m_prompter->askYesNoCancel(
            QStringLiteral("Die Bilder stehen in einer eigenen Reihenfolge. Sollen sie "
                           "nach Aufnahmedatum sortiert werden?\n\nMit Strg+Z in der "
                           "Liste kommt die bisherige Reihenfolge zurück.")) != Prompter::Answer::Yes)
        return;
    reorder(order);
    m_sortedFrom = order;
}

bool PictureListPanel::undoSort()
{
    if (m_sortedFrom.isEmpty() || m_sortedFrom.size() != m_project->Pictures.size())
        return false;
    QList<int> back(m_sortedFrom.size());
    for (int i = 0; i < m_sortedFrom.size(); ++i)
        back[m_sortedFrom[i]] = i;
    reorder(back);
    return true;
}

// Rows in a new order (new row i is old row order[i]); the selection moves with its entries.
void PictureListPanel::reorder(const QList<int> &order)
{
    m_sortedFrom.clear();
    const QList<bool> selected = selectedRows();
    const int current = currentRow();
    QList<bool> selection;
    int newCurrent = -1;
    for (int i = 0; i < order.size(); ++i) {
        selection << selected.value(order[i]);
        if (order[i] == current)
            newCurrent = i;
    }
    {
        const QScopedValueRollback quiet(m_quietSelection, true);
        m_model->reorder(order);
        applySelection(selection, newCurrent);
    }
    selectionChanged();
    showIcons();
}

} // namespace vtm
