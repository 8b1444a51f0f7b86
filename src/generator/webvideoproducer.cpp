// SPDX-License-Identifier: GPL-3.0-or-later
#include "webvideoproducer.h"

#include "fileops.h"
#include "outputlayout.h"
#include "runstate.h"

#include <QFile>

#include <algorithm>
#include <chrono>

namespace vtm {

WebVideoProducer::WebVideoProducer(const GalleryPlan &plan) : m_settings(webVideoSettings(plan)) {}

WebVideoProducer::~WebVideoProducer()
{
    stop();
}

void WebVideoProducer::plan(RunState &state, int i, PictureTask &task,
                            const std::optional<FileStamp> &sourceStamp)
{
    OutputSlot &slot = state.outputs[std::size_t(i)].webVideo;
    // An empty target means this picture has no web video to make.
    if (slot.target.isEmpty())
        return;
    const std::optional<ClipInfo> &clip = task.clipInfo;
    if (!clip) {
        // An unreadable clip is recorded here and reported when deliver reaches the picture.
        m_unreadable.emplace_back(i, task.clipError);
        return;
    }
    if (samePath(task.source, slot.target)) {
        // The clip lies in the gallery under its web video's name: it is published as it is.
        if (!canRemux(*clip, m_settings))
            m_unreadable.emplace_back(
                i, QStringLiteral("Das Video \"%1\" liegt selbst im Zielordner und wird nicht verändert; "
                                  "als Webvideo kann es so nicht abgespielt werden.")
                       .arg(task.source));
        return;
    }
    // keepOrPend returns true only when a new video must be made. The weight is at least one
    // second, so short clips still count in progress().
    if (keepOrPend(state, i, slot, task.source, sourceStamp, webVideoShaping(m_settings)))
        m_jobs.push_back({i, task.source, slot.pending->partial, *clip, std::max(1.0, clip->seconds)});
}

void WebVideoProducer::start()
{
    // The thread is started once and only when there are jobs. Jobs must not be added after this
    // point, because work() holds pointers into m_jobs.
    if (!m_jobs.empty() && !m_thread.joinable())
        m_thread = std::thread([this] { work(); });
}

void WebVideoProducer::work()
{
    for (;;) {
        Job *job = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop.load() || m_next >= m_jobs.size())
                break;
            job = &m_jobs[m_next++];
        }
        // The fraction is reset before the job becomes current, so progress() never applies the
        // previous job's fraction to this one.
        m_fraction.store(0);
        m_current.store(job->index);
        VideoProgress progress;
        progress.fraction = [this](double f) { m_fraction.store(f); };
        progress.cancelled = [this] { return m_stop.load(); };
        WebVideoResult result = makeWebVideo(job->source, job->clip, job->partial, m_settings, progress);
        std::optional<FileStamp> stamp;
        // Only a file that was actually produced is stamped; the stamp goes to place() in settle.
        if (result.outcome == WebVideoOutcome::Remuxed || result.outcome == WebVideoOutcome::Encoded)
            stamp = stampFile(job->partial);
        {
            std::lock_guard lock(m_mutex);
            job->result = std::move(result);
            job->stamp = std::move(stamp);
            job->done = true;
            // Clearing the current job together with setting done, under the lock, keeps
            // progress() from counting the job both as done and as partly done.
            m_current.store(-1);
        }
        m_changed.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        // What never began counts as done, so that nobody waits for it.
        for (Job &job : m_jobs) {
            if (!job.done) {
                job.result.outcome = WebVideoOutcome::Cancelled;
                job.done = true;
            }
        }
    }
    m_changed.notify_all();
}

void WebVideoProducer::stop()
{
    // The flag ends the work loop and, through progress.cancelled, the video being made; join
    // waits for the thread to finish.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool WebVideoProducer::waitForAll(int msecs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(msecs), [this] {
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const Job &job) { return job.done; });
    });
}

double WebVideoProducer::progress() const
{
    std::lock_guard lock(m_mutex);
    double total = 0, done = 0;
    for (const Job &job : m_jobs) {
        // Progress is weighted by clip length: a finished 10 s clip and a 30 s clip at half give
        // (10 + 15) / 40 = 0.625. With no jobs the result is 1.0.
        total += job.weight;
        if (job.done)
            done += job.weight;
        else if (job.index == m_current.load())
            done += job.weight * std::clamp(m_fraction.load(), 0.0, 1.0);
    }
    return total > 0 ? done / total : 1.0;
}

void WebVideoProducer::deliver(RunState &state, int i, OutputKind kind)
{
    OutputSlot &slot = state.outputs[std::size_t(i)][kind];
    // A recorded reason takes the place of listing, so an unreadable clip is reported and never
    // listed.
    for (const auto &[index, reason] : m_unreadable) {
        if (index == i) {
            state.fail(slot.target, reason);
            return;
        }
    }
    // One that is made is listed now, in the order of the run, and taken off again should it fail.
    state.list(slot.target);
}

void WebVideoProducer::awaitWritten(RunState &state, const QString &path, const std::atomic<bool> &cancel)
{
    for (Job &job : m_jobs) {
        if (state.outputs[std::size_t(job.index)].webVideo.target != path)
            continue;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                // Waiting in 100 ms steps lets a cancel be noticed while the encoder runs.
                if (m_changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return job.done; }))
                    break;
            }
            // On cancel the job is left unsettled; finish or the end of the run deals with it.
            if (cancel.load())
                return;
        }
        settle(state, job);
    }
}

// Moves a finished web video into place, or names why there is none.
void WebVideoProducer::settle(RunState &state, Job &job)
{
    // awaitWritten and finish can both reach the same job, so m_settled keeps it from being placed
    // or reported twice.
    if (std::find(m_settled.begin(), m_settled.end(), job.index) != m_settled.end())
        return;
    OutputSlot &slot = state.outputs[std::size_t(job.index)].webVideo;
    switch (job.result.outcome) {
    case WebVideoOutcome::Remuxed:
    case WebVideoOutcome::Encoded:
        m_settled.push_back(job.index);
        // When placing succeeds the file stays listed. When it fails, control falls through to
        // remove the partial file and take the target off the upload list.
        if (slot.pending && state.place(*slot.pending, slot.target, job.stamp)) {
            slot.pending.reset();
            return;
        }
        break;
    case WebVideoOutcome::Failed:
        m_settled.push_back(job.index);
        state.fail({slot.target, clipReason(job.source, job.result.error), job.result.error.detail});
        break;
    case WebVideoOutcome::Cancelled:
        // A cancelled job is not added to m_settled, and its partial file and listing are left
        // alone here.
        return; // the run's end removes the partial file
    }
    slot.pending.reset();
    QFile::remove(job.partial);
    state.report.uploadList.removeAll(slot.target);
}

bool WebVideoProducer::finish(RunState &state, const std::atomic<bool> &cancel)
{
    while (!waitForAll(100)) {
        if (cancel.load()) {
            stop();
            return false;
        }
    }
    for (Job &job : m_jobs)
        settle(state, job);
    // A cancel that arrives after every job is done still makes finish return false, even though
    // the finished videos were settled.
    return !cancel.load();
}

} // namespace vtm
