// SPDX-License-Identifier: GPL-3.0-or-later
// The picture list's use of the pictures' own metadata: captions and the shooting order. The
// metadata is read on a worker; the window goes on meanwhile, and each command changes the rows
// in one piece when its metadata has arrived.

#include "imaging/picturecaptions.h"
#include "ui/picturelist/picturelistpanel.h"
#include "ui/picturelist/picturelistview.h"
#include "ui/widgets/messageprompter.h"

#include <QHash>
#include <QScopedValueRollback>

#include <algorithm>
#include <numeric>

namespace vtm {

namespace {

// Pictures whose metadata could not be used are still in the list; the user learns why.
void reportUnread(Prompter &prompter, const QList<ReadMetadata> &read)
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

bool sameFiles(const QList<PictureEntry> &a, const QList<PictureEntry> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const PictureEntry &x, const PictureEntry &y) {
                          return x.FilePath == y.FilePath && x.FileName == y.FileName;
                      });
}

QHash<QString, const ReadMetadata *> byPath(const QList<ReadMetadata> &read)
{
    QHash<QString, const ReadMetadata *> map;
    for (const ReadMetadata &r : read)
        map.insert(r.path, &r);
    return map;
}

} // namespace

void PictureListPanel::setPrompter(Prompter *prompter)
{
    m_prompter = prompter ? prompter : m_ownPrompter.get();
    m_currentPrompter = nullptr;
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
    if (!rows.isEmpty())
        queueMetadata({MetadataJob::Kind::Captions, rows, m_model->rows()});
}

void PictureListPanel::sortByCaptureDate()
{
    if (!m_project || m_project->Pictures.size() < 2)
        return;
    QList<int> rows(m_project->Pictures.size());
    std::iota(rows.begin(), rows.end(), 0);
    queueMetadata({MetadataJob::Kind::Sort, rows, m_model->rows()});
}

void PictureListPanel::queueMetadata(MetadataJob job)
{
    m_metadataJobs << std::move(job);
    if (m_metadataJobs.size() == 1) {
        setCursor(Qt::BusyCursor); // busy, and still taking input
        readNextMetadata();
    }
}

void PictureListPanel::readNextMetadata()
{
    const MetadataJob &job = m_metadataJobs.first();
    QStringList paths;
    for (int row : job.rows)
        paths << job.snapshot[row].fullPath();
    m_reader->start(paths);
}

void PictureListPanel::metadataRead(const QList<ReadMetadata> &read)
{
    if (m_metadataJobs.isEmpty())
        return;
    const MetadataJob job = m_metadataJobs.takeFirst();
    if (m_metadataJobs.isEmpty())
        unsetCursor();
    else
        readNextMetadata();
    if (job.kind == MetadataJob::Kind::Captions)
        applyCaptions(job, read);
    else
        applyDateOrder(job, read);
    if (m_metadataJobs.isEmpty())
        Q_EMIT metadataDone();
}

void PictureListPanel::dropMetadataJobs()
{
    m_reader->cancel();
    if (!m_metadataJobs.isEmpty())
        unsetCursor();
    m_metadataJobs.clear();
}

// While the metadata was read the user may have changed the rows; then every row of a picture
// that was read takes its captions, wherever it stands now.
void PictureListPanel::applyCaptions(const MetadataJob &job, const QList<ReadMetadata> &read)
{
    const QList<PictureEntry> now = m_model->rows();
    QList<int> changedRows;
    QList<PictureEntry> changed;
    const auto take = [&](int row, const ReadMetadata &r) {
        PictureEntry entry = now[row];
        if (r.metadata && takeCaptionsFromMetadata(entry, *r.metadata)) {
            changedRows << row;
            changed << entry;
        }
    };
    if (sameFiles(now, job.snapshot)) {
        for (qsizetype i = 0; i < job.rows.size(); ++i)
            take(job.rows[i], read[i]);
    } else {
        const QHash<QString, const ReadMetadata *> found = byPath(read);
        for (int row = 0; row < now.size(); ++row)
            if (const ReadMetadata *r = found.value(now[row].fullPath()))
                take(row, *r);
    }
    if (m_model->setEntries(changedRows, changed))
        selectionChanged(); // the fields show the entry as it is now
    reportUnread(prompter(), read);
}

// Rows added while the dates were read count as undated.
void PictureListPanel::applyDateOrder(const MetadataJob &job, const QList<ReadMetadata> &read)
{
    reportUnread(prompter(), read);
    const QList<PictureEntry> now = m_model->rows();
    if (now.size() < 2)
        return;
    QList<QDateTime> dates;
    if (sameFiles(now, job.snapshot)) {
        for (const ReadMetadata &r : read)
            dates << (r.metadata ? r.metadata->captured : QDateTime());
    } else {
        const QHash<QString, const ReadMetadata *> found = byPath(read);
        for (const PictureEntry &entry : now) {
            const ReadMetadata *r = found.value(entry.fullPath());
            dates << (r && r->metadata ? r->metadata->captured : QDateTime());
        }
    }
    const QList<int> order = captureDateOrder(dates);
    if (!changesOrder(order))
        return;
    // An order by file name is what adding gives; any other one the user made.
    if (changesOrder(fileNameOrder(now)) &&
        prompter().askYesNoCancel(QStringLiteral("Die Bilder stehen in einer eigenen Reihenfolge. Sollen sie "
                                                 "nach Aufnahmedatum sortiert werden?\n\nMit Strg+Z in der "
                                                 "Liste kommt die bisherige Reihenfolge zurück.")) !=
            Prompter::Answer::Yes)
        return;
    reorder(order);
}

// Rows in a new order (new row i is old row order[i]); the selection moves with its entries.
void PictureListPanel::reorder(const QList<int> &order)
{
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
    m_list->showIcons();
}

} // namespace vtm
