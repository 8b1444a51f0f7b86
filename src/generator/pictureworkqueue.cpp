// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureworkqueue.h"

#include "clipsource.h"
#include "imaging/blockpool.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"
#include "imaging/writegate.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <mutex>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vtm {
namespace {

// How far a smaller picture may be taken ahead of a large one.
constexpr std::size_t kLookAhead = 8;
// How many tasks per worker are put in order of their length at a time.
constexpr std::size_t kStretchPerWorker = 4;

void stampMade(PictureResult &result, const QString &partial)
{
    // A file the converter reports as failed gets no stamp, so a broken partial is never recorded
    // as made.
    if (result.conversion.failureOf(partial))
        return;
    // When no stamp can be taken the path is left out, and stampOf later returns nothing for it.
    if (std::optional<FileStamp> stamp = stampFile(partial))
        result.stamps.emplace_back(partial, std::move(*stamp));
}

void giveTheHeapBack()
{
    // The pool's idle blocks are released first; with glibc, malloc_trim(0) then hands free heap
    // pages back to the system as well.
    releaseIdleBlocks();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

void keepLargeBuffersInTheHeap()
{
#ifdef __GLIBC__
    // call_once makes the settings apply once per process, even when several queues are built from
    // different threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // With these glibc settings, allocations below 128 << 20 bytes (128 MiB) come from the
        // heap instead of fresh mappings, and free memory at the top of the heap is trimmed
        // automatically only above 512 MiB, so buffers stay for the next picture until
        // giveTheHeapBack.
        mallopt(M_MMAP_THRESHOLD, 128 << 20);
        mallopt(M_TRIM_THRESHOLD, 512 << 20);
    });
#endif
}

// The budget is at least 1 MiB, so a zero or negative budget cannot block every task; 600 gives
// 600 << 20 = 629145600 bytes. Every per-task vector has one entry per task, and m_done and
// m_started start at 0.
PictureWorkQueue::PictureWorkQueue(std::vector<PictureTask> tasks, int memoryBudgetMb, int workers)
    : m_tasks(std::move(tasks)), m_results(m_tasks.size()), m_done(m_tasks.size(), 0),
      m_started(m_tasks.size(), 0), m_estimates(m_tasks.size()), m_order(m_tasks.size()),
      m_budget(qint64(std::max(1, memoryBudgetMb)) << 20)
{
    // This runs before any worker starts, so even the first pictures' buffers follow the heap
    // thresholds.
    keepLargeBuffersInTheHeap();
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const PictureTask &task = m_tasks[i];
        // The two decodes run one after the other: the larger need, the sum of the work.
        for (const std::vector<ConversionTarget> *targets : {&task.targets, &task.screenTargets}) {
            if (targets->empty())
                continue;
            // A header the run already read gives the estimate without opening the source again.
            const ConversionEstimate e = task.header
                                             ? estimateConversion(*task.header, task.sourceBytes, *targets)
                                             : estimateConversion(task.source, *targets);
            // For example, needs of 80 MB and 120 MB give 120 MB, and works of 5 and 7 give 12.
            m_estimates[i].memory = std::max(m_estimates[i].memory, e.memory);
            m_estimates[i].work += e.work;
        }
        m_order[i] = i;
    }
    // The count is the explicit worker number, else the ideal thread count (at least 1), capped at
    // the task count but never below 1, so an empty task list still starts one worker, which
    // returns at once.
    const int count = std::min<int>(workers > 0 ? workers : std::max(1, QThread::idealThreadCount()),
                                    std::max<int>(1, int(m_tasks.size())));
    // Longest first within each stretch of a few tasks per worker: the last stretch ends with
    // small pictures, so that no core is left alone with a long one, while the results still come
    // about nearly in the order of the tasks, in which the run publishes them and counts progress.
    const std::size_t stretch = std::max<std::size_t>(kStretchPerWorker * count, 2 * kStretchPerWorker);
    // Six workers give stretches of 24 tasks; one worker still gets 8. stable_sort keeps tasks of
    // equal work in their own order.
    for (std::size_t from = 0; from < m_order.size(); from += stretch) {
        const auto end = m_order.begin() + std::ptrdiff_t(std::min(m_order.size(), from + stretch));
        std::stable_sort(m_order.begin() + std::ptrdiff_t(from), end, [this](std::size_t a, std::size_t b) {
            return m_estimates[a].work > m_estimates[b].work;
        });
    }
    // The workers start only once m_estimates and m_order are complete, because workLoop reads
    // both.
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this] { workLoop(); });
}

PictureWorkQueue::~PictureWorkQueue()
{
    // The workers are joined before the heap is trimmed, so no thread still allocates while it is
    // given back.
    stop();
    giveTheHeapBack();
}

void PictureWorkQueue::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // The flag is set under the mutex so that a worker checking its wait predicate cannot miss
        // it.
        m_stopping = true;
    }
    m_changed.notify_all();
    // joinable() lets stop run twice, once by the caller and again from the destructor, without
    // joining a thread twice.
    for (std::thread &worker : m_workers)
        if (worker.joinable())
            worker.join();
    // What never began counts as done, so that nobody waits for it.
    std::lock_guard lock(m_mutex);
    // Tasks that never began keep a default PictureResult, with a 0x0 size and no errors.
    std::fill(m_done.begin(), m_done.end(), 1);
}

qint64 PictureWorkQueue::peakMemoryNeed() const
{
    std::lock_guard lock(m_mutex);
    // This is the highest sum of estimates admitted at once, not measured memory.
    return m_peak;
}

void PictureWorkQueue::workLoop()
{
    // Each worker owns its ConversionMemory and reuses it for every picture it converts.
    ConversionMemory memory;
    for (;;) {
        // The admission lock is held while picking and while waiting for memory, so tasks are
        // admitted one at a time in pick order; it is released before the conversion runs.
        std::unique_lock admission(m_admission);
        std::size_t index = 0;
        qint64 running = 0;
        {
            std::lock_guard lock(m_mutex);
            // Entries already started out of order by the look-ahead are skipped; m_started is
            // written only while m_admission is held.
            while (m_next < m_order.size() && m_started[m_order[m_next]])
                ++m_next;
            // Returning releases the admission lock, and the next worker finds the same end and
            // returns too.
            if (m_stopping || m_next >= m_order.size())
                return;
            index = m_order[m_next];
            // This snapshot of m_inUse only decides whether to look ahead; the real admission
            // check comes below.
            running = m_inUse;
        }
        const auto needOf = [this](std::size_t i) { return m_estimates[i].memory; };
        // Two large pictures at once would double the peak while smaller ones wait behind them.
        if (running > 0 && running + needOf(index) > m_budget / 8) {
            // The search covers the next seven entries after m_next and takes the one with the
            // smallest need. With a 600 MiB budget the limit is 75 MiB, so 40 MiB running plus a
            // 50 MiB task triggers it. m_next does not move, so the passed-over task is tried
            // again next time.
            const std::size_t end = std::min(m_order.size(), m_next + kLookAhead);
            for (std::size_t k = m_next + 1; k < end; ++k) {
                const std::size_t j = m_order[k];
                if (!m_started[j] && needOf(j) < needOf(index))
                    index = j;
            }
        }
        // It is marked before the wait, so no other worker picks it while this one waits for
        // memory.
        m_started[index] = 1;
        const PictureTask &task = m_tasks[index];
        const qint64 need = m_estimates[index].memory;
        // With 600 MiB, a task needing more than 150 MiB counts as large.
        const bool large = need > m_budget / 4;
        {
            // A picture above the budget waits until nothing else runs, then runs alone; a large
            // one waits for the large one running.
            std::unique_lock lock(m_mutex);
            // m_inUse == 0 admits any task, even one above the budget. While such a task runs,
            // every other task fails the budget test, so it runs alone.
            m_changed.wait(lock, [&] {
                return m_stopping || m_inUse == 0 ||
                       (m_inUse + need <= m_budget && !(large && m_largeRunning > 0));
            });
            if (m_stopping)
                return;
            // The large count and m_inUse change under the same lock as the predicate that reads
            // them.
            m_largeRunning += large ? 1 : 0;
            m_inUse += need;
            m_peak = std::max(m_peak, m_inUse);
        }
        // Unlocking lets the next worker pick while this one converts.
        admission.unlock();

        // The conversion runs without any lock held.
        PictureResult result = workOrFail(task, memory);
        {
            std::lock_guard lock(m_mutex);
            m_inUse -= need;
            m_largeRunning -= large ? 1 : 0;
            // The result is stored before m_done is set, under the same lock, so result() never
            // returns an unfinished result.
            m_results[index] = std::move(result);
            m_done[index] = 1;
        }
        // The one notification wakes both the worker waiting for memory and callers in result() or
        // waitFor().
        m_changed.notify_all();
    }
}

PictureResult PictureWorkQueue::workOrFail(const PictureTask &task, ConversionMemory &memory)
{
    try {
        // Only std::bad_alloc becomes a picture's failure; other exceptions are not caught here.
        return work(task, memory);
    } catch (const std::bad_alloc &) {
        // One picture too large for the memory left must not end the whole run.
        for (const std::vector<ConversionTarget> *targets : {&task.targets, &task.screenTargets}) {
            for (const ConversionTarget &target : *targets) {
                // Every target and extra is removed, including half-written ones, so none is moved
                // into place later.
                if (!target.path.isEmpty())
                    QFile::remove(target.path);
                for (const ExtraOutput &extra : target.extras)
                    QFile::remove(extra.path);
            }
        }
        if (!task.copyTarget.isEmpty())
            QFile::remove(task.copyTarget);
        // The fresh result has a 0x0 size, and the German message serves as both read and
        // conversion error.
        PictureResult result;
        result.readError =
            QStringLiteral("Für die Grafik \"%1\" reicht der Arbeitsspeicher nicht.").arg(task.source);
        result.conversion.error = result.readError;
        return result;
    }
}

PictureResult PictureWorkQueue::work(const PictureTask &task, ConversionMemory &memory)
{
    PictureResult result;
    if (task.clip) {
        workOnClip(task, memory, result);
    } else if (!task.targets.empty() || !task.screenTargets.empty()) {
        QByteArray authorship;
        // Metadata is read only when some target carries the authorship; if the read fails, a note
        // goes to metadataNote and the segment stays empty.
        if (task.authorshipTarget >= 0 || task.screenAuthorship) {
            if (const auto m = readPictureMetadata(task.source, &result.metadataNote))
                authorship = authorshipExifSegment(m->artist, m->copyright);
        }
        bool first = true;
        for (const std::vector<ConversionTarget> *group : {&task.targets, &task.screenTargets}) {
            // An empty group is skipped before first is cleared, so with no regular targets the
            // screen group's report becomes the result. After a failed first decode, the screen
            // group is not tried.
            if (group->empty() || (!first && !result.conversion.decoded))
                continue;
            // The targets are copied, so the EXIF segment can be set without changing the task,
            // which is const.
            std::vector<ConversionTarget> targets = *group;
            for (std::size_t n = 0; n < targets.size(); ++n) {
                // In the screen group every target carries the authorship when screenAuthorship is
                // set; in the regular group only the target at authorshipTarget does.
                if (group == &task.screenTargets ? task.screenAuthorship : int(n) == task.authorshipTarget)
                    targets[n].exifSegment = authorship;
            }
            ConversionReport report = convertPicture(task.source, targets, memory);
            // Files are stamped only after a decode, and stampMade skips those that failed.
            if (report.decoded) {
                for (const ConversionTarget &target : targets) {
                    if (!target.path.isEmpty())
                        stampMade(result, target.path);
                    for (const ExtraOutput &extra : target.extras)
                        stampMade(result, extra.path);
                }
            }
            if (first) {
                result.conversion = std::move(report);
            } else {
                // Read once already, the picture is named with the files it could not give.
                for (const ConversionTarget &target : targets) {
                    // If this decode succeeded, the converter's own failedTargets are kept;
                    // otherwise every path of the group is listed with the decode error.
                    if (report.decoded)
                        break;
                    if (!target.path.isEmpty())
                        report.failedTargets.append({target.path, report.error});
                    for (const ExtraOutput &extra : target.extras)
                        report.failedTargets.append({extra.path, report.error});
                }
                // The costs of both decodes are added up, while decoded and error stay those of
                // the first report.
                result.conversion.failedTargets += report.failedTargets;
                result.conversion.cost.decodedPixels += report.cost.decodedPixels;
                result.conversion.cost.decodeNs += report.cost.decodeNs;
                result.conversion.cost.resizeNs += report.cost.resizeNs;
                result.conversion.cost.encodeNs += report.cost.encodeNs;
                result.conversion.cost.extraEncodeNs += report.cost.extraEncodeNs;
            }
            first = false;
        }
        if (result.conversion.decoded)
            result.sourceSize = result.conversion.sourceSize;
        else
            result.readError = result.conversion.error;
    } else if (const auto size = probePictureSize(task.source, &result.readError)) {
        result.sourceSize = *size;
    }
    if (!task.copyTarget.isEmpty()) {
        const auto gate = enterWriteGate();
        // QFile::copy does not overwrite an existing file, so any leftover partial is removed
        // first.
        QFile::remove(task.copyTarget);
        result.copied = QFile::copy(task.source, task.copyTarget);
        // A copy whose position could not be removed is not published at all.
        if (result.copied && task.removeGps && !removeGpsData(task.copyTarget, &result.gpsError))
            result.copied = false;
        // A failed copy or a failed GPS removal leaves no partial behind to be moved into place.
        if (result.copied)
            stampMade(result, task.copyTarget);
        else
            QFile::remove(task.copyTarget);
    }
    if (task.gpsInPlace) {
        const auto m = readPictureMetadata(task.source);
        // The warning is also given when the metadata cannot be read, since GPS tags cannot be
        // ruled out then.
        if (!m || m->hasGps)
            result.gpsError = QStringLiteral("Die GPS-Daten von \"%1\" wurden nicht entfernt: das Bild liegt "
                                             "selbst im Zielordner, und das Original wird nicht verändert.")
                                  .arg(task.source);
    }
    return result;
}

void PictureWorkQueue::workOnClip(const PictureTask &task, ConversionMemory &memory, PictureResult &result)
{
    // A clip whose headers could not be read carries the run's message as both errors.
    if (!task.clipInfo) {
        result.readError = task.clipError;
        result.conversion.error = task.clipError;
        return;
    }
    result.sourceSize = task.clipInfo->uprightSize();
    result.clipSeconds = task.clipInfo->seconds;
    // Without targets a clip gives only its size and length.
    if (task.targets.empty())
        return;
    result.conversion = convertClipPoster(task.source, *task.clipInfo, task.targets, memory);
    if (!result.conversion.decoded) {
        // A failed poster makes the clip count as unreadable, like a picture that cannot be
        // decoded.
        result.sourceSize = QSize(0, 0);
        result.readError = result.conversion.error;
        return;
    }
    for (const ConversionTarget &target : task.targets) {
        if (!target.path.isEmpty())
            stampMade(result, target.path);
        for (const ExtraOutput &extra : target.extras)
            stampMade(result, extra.path);
    }
}

bool PictureWorkQueue::waitFor(int index, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Returns false when the timeout passes first.
    return m_changed.wait_for(lock, timeout, [&] { return m_done[size_t(index)] != 0; });
}

const PictureResult &PictureWorkQueue::result(int index)
{
    std::unique_lock lock(m_mutex);
    // This waits without a limit; after stop() every index is done, so it returns. The reference
    // stays valid as long as the queue lives.
    m_changed.wait(lock, [&] { return m_done[size_t(index)] != 0; });
    return m_results[size_t(index)];
}

std::optional<FileStamp> PictureResult::stampOf(const QString &partial) const
{
    // The first entry with this partial path wins.
    for (const auto &[path, stamp] : stamps)
        if (path == partial)
            return stamp;
    return std::nullopt;
}

} // namespace vtm
