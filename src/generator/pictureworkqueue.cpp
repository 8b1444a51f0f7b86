#include "pictureworkqueue.h"

#include "imaging/metadata.h"
#include "imaging/picture.h"

#include <QFile>

namespace vtm {

PictureWorkQueue::PictureWorkQueue(std::vector<PictureTask> tasks)
    : m_tasks(std::move(tasks)), m_results(m_tasks.size()), m_done(m_tasks.size(), 0)
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    for (int i = 0; i < static_cast<int>(m_tasks.size()); ++i)
        m_pool.start([this, i] { work(i); });
}

PictureWorkQueue::~PictureWorkQueue()
{
    stop();
}

void PictureWorkQueue::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_pool.waitForDone();
}

void PictureWorkQueue::work(int index)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            m_done[index] = 1;
            m_finished.notify_all();
            return;
        }
    }
    const PictureTask &task = m_tasks[index];
    PictureResult result;
    if (!task.targets.empty()) {
        std::vector<ConversionTarget> targets = task.targets;
        if (task.authorshipTarget >= 0) {
            if (const auto m = readPictureMetadata(task.source, &result.metadataNote))
                targets[task.authorshipTarget].exifSegment = authorshipExifSegment(m->artist, m->copyright);
        }
        result.conversion = convertPicture(task.source, targets);
        if (result.conversion.decoded)
            result.sourceSize = result.conversion.sourceSize;
        else
            result.readError = result.conversion.error;
    } else if (const auto size = probePictureSize(task.source, &result.readError)) {
        result.sourceSize = *size;
    }
    if (!task.copyTarget.isEmpty()) {
        QFile::remove(task.copyTarget);
        result.copied = QFile::copy(task.source, task.copyTarget);
        // A copy whose position could not be removed is not published at all.
        if (result.copied && task.removeGps && !removeGpsData(task.copyTarget, &result.gpsError))
            result.copied = false;
        if (!result.copied)
            QFile::remove(task.copyTarget);
    }
    if (task.gpsInPlace) {
        const auto m = readPictureMetadata(task.source);
        if (!m || m->hasGps)
            result.gpsError = QStringLiteral("Die GPS-Daten von \"%1\" wurden nicht entfernt: das Bild liegt "
                                             "selbst im Zielordner, und das Original wird nicht verändert.")
                                  .arg(task.source);
    }
    std::lock_guard lock(m_mutex);
    m_results[index] = std::move(result);
    m_done[index] = 1;
    m_finished.notify_all();
}

const PictureResult &PictureWorkQueue::result(int index)
{
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_done[index] != 0; });
    return m_results[index];
}

} // namespace vtm
