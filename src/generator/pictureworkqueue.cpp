#include "pictureworkqueue.h"

#include "imaging/picture.h"
#include "imaging/writegate.h"

#include <QFile>

#include <new>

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

PictureResult PictureWorkQueue::handle(const PictureTask &task)
{
    PictureResult result;
    if (!task.targets.empty()) {
        result.conversion = convertPicture(task.source, task.targets);
        if (result.conversion.decoded)
            result.sourceSize = result.conversion.sourceSize;
        else
            result.readError = result.conversion.error;
    } else if (const auto size = probePictureSize(task.source, &result.readError)) {
        result.sourceSize = *size;
    }
    if (!task.copyTarget.isEmpty()) {
        const auto gate = enterWriteGate();
        QFile::remove(task.copyTarget);
        result.copied = QFile::copy(task.source, task.copyTarget);
        if (!result.copied)
            QFile::remove(task.copyTarget);
    }
    return result;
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
    try {
        result = handle(task);
    } catch (const std::bad_alloc &) {
        // One picture too large for the memory left must not end the whole run.
        for (const ConversionTarget &target : task.targets)
            QFile::remove(target.path);
        if (!task.copyTarget.isEmpty())
            QFile::remove(task.copyTarget);
        result = PictureResult{};
        result.readError =
            QStringLiteral("Für die Grafik \"%1\" reicht der Arbeitsspeicher nicht.").arg(task.source);
        result.conversion.error = result.readError;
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
