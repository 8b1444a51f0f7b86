// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/picturelist/pictureadder.h"

#include "imaging/folderscan.h"
#include "imaging/picturetypes.h"

#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QWidget>

#include <utility>

namespace vtm {

namespace {

// This many paths are checked per worker task. Between batches the dialog and signals run on the
// window's thread, so a cancel is seen after at most this many paths.
constexpr qsizetype kBatch = 200;

} // namespace

PictureAdder::PictureAdder(QWidget *owner) : QObject(owner), m_owner(owner)
{
    m_pool.setMaxThreadCount(1);
}

PictureAdder::~PictureAdder()
{
    m_pool.clear();
    m_pool.waitForDone();
}

bool PictureAdder::looksAddable(const QString &path)
{
    // A name without a suffix is most likely a folder; the check on the worker tells.
    return hasReadablePictureSuffix(path) || QFileInfo(path).suffix().isEmpty();
}

void PictureAdder::start(const QStringList &paths)
{
    // A start while a run is going is ignored, not queued.
    if (m_running)
        return;
    m_running = true;
    // The new run number makes any batch of an earlier run that still arrives be dropped in
    // batchChecked.
    ++m_run;
    m_paths = paths;
    m_passed.clear();
    m_checked = 0;
    m_skipped = 0;
    showProgress();
    checkNextBatch();
}

void PictureAdder::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    ++m_run;
    m_pool.clear();
    m_paths.clear();
    m_passed.clear();
    if (m_progress)
        m_progress->reset();
    Q_EMIT cancelled();
}

void PictureAdder::showProgress()
{
    if (!m_progress) {
        m_progress = new QProgressDialog(m_owner->window());
        m_progress->setObjectName(QStringLiteral("dlgAddPictures"));
        m_progress->setWindowTitle(QStringLiteral("Bilder hinzufügen"));
        m_progress->setCancelButtonText(QStringLiteral("Abbrechen"));
        m_progress->setWindowModality(Qt::WindowModal);
        m_progress->setMinimumDuration(500);
        // With auto reset off, reaching the maximum does not hide the dialog; only batchChecked's
        // end or cancel() reset it.
        m_progress->setAutoReset(false);
        connect(m_progress, &QProgressDialog::canceled, this, &PictureAdder::cancel);
    }
    m_progress->reset();
    m_progress->setRange(0, int(m_paths.size()));
    m_progress->setLabelText(QStringLiteral("Die Dateien werden geprüft..."));
    m_progress->setValue(0); // from here, the dialog waits its minimum duration before it shows
}

void PictureAdder::checkNextBatch()
{
    // With 450 paths the batches hold 200, 200 and 50. An empty list sends one empty batch, which
    // counts 0, so 0 < 0 fails and the run finishes at once with nothing passed.
    const QStringList batch = m_paths.mid(m_checked, kBatch);
    const quint64 run = m_run;
    m_pool.start([this, run, batch] {
        QStringList passed;
        int skipped = 0;
        for (const QString &path : batch) {
            const QFileInfo info(path);
            if (info.isDir()) {
                // A folder gives its pictures as `vignettarium-cli new` takes them; one without
                // any counts as one file that is no picture.
                const QStringList pictures = folderPictures(info.absoluteFilePath());
                passed << pictures;
                skipped += pictures.isEmpty() ? 1 : 0;
            } else if (info.isFile() && hasReadablePictureSuffix(info.fileName())) {
                passed << info.absoluteFilePath();
            } else {
                ++skipped;
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, run, passed, skipped, count = int(batch.size())] {
                batchChecked(run, passed, count, skipped);
            },
            Qt::QueuedConnection);
    });
}

void PictureAdder::batchChecked(quint64 run, const QStringList &passed, int count, int skipped)
{
    // This batch belongs to a run that was cancelled or replaced.
    if (run != m_run)
        return;
    m_passed << passed;
    m_checked += count;
    m_skipped += skipped;
    const QLocale locale; // German in the program, whatever the system speaks
    m_progress->setLabelText(QStringLiteral("Die Dateien werden geprüft: %1 von %2")
                                 .arg(locale.toString(m_checked), locale.toString(m_paths.size())));
    // A shown modal dialog lets the window's events run here, "Abbrechen" among them.
    m_progress->setValue(int(m_checked));
    // setValue may have run cancel() through the dialog's event loop, and cancel() bumps m_run, so
    // the run is checked again before its state is used.
    if (run != m_run)
        return;
    Q_EMIT progressed(int(m_checked), int(m_paths.size()));
    // A slot on progressed may cancel the run as well.
    if (run != m_run)
        return;
    if (m_checked < m_paths.size()) {
        checkNextBatch();
        return;
    }
    // m_running is cleared before finished is emitted, so a slot on finished can start the next
    // run.
    m_running = false;
    m_progress->reset();
    // Hands the collected paths over and leaves m_passed empty for the next run.
    const QStringList delivered = std::exchange(m_passed, {});
    m_paths.clear();
    Q_EMIT finished(delivered, m_skipped);
}

} // namespace vtm
