// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The web videos of a run's clips. Each is made on a thread of its own beside the pictures, one
// clip at a time (the encoder itself takes every core), in the order of the clips, and moved
// into place at the end of the run; an unchanged clip keeps the web video an earlier run made.

#include "clipsource.h"
#include "outputproducers.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vtm {

class WebVideoProducer : public OutputProducer {
public:
    explicit WebVideoProducer(const GalleryPlan &plan);
    ~WebVideoProducer() override;

    void plan(RunState &state, int index, PictureTask &task,
              const std::optional<FileStamp> &sourceStamp) override;
    void deliver(RunState &state, int index, OutputKind kind) override;
    void awaitWritten(RunState &state, const QString &path, const std::atomic<bool> &cancel) override;
    bool finish(RunState &state, const std::atomic<bool> &cancel) override;

    // Begins the web videos planned; after every picture was planned.
    void start();
    // Whether any web video is made in this run.
    bool encoding() const { return !m_jobs.empty(); }
    // Waits at most `msecs` for every web video; true when all are done.
    bool waitForAll(int msecs);
    // How far the web videos are, 0..1, weighed by the clips' lengths.
    double progress() const;
    // The picture whose web video is being made, -1 for none.
    int current() const { return m_current.load(); }
    // Ends the video being made (its partial file removed) and skips the others.
    void stop();

private:
    struct Job {
        int index = 0;
        QString source;
        QString partial;
        ClipInfo clip;
        double weight = 1; // the clip's length, at least a second
        bool done = false;
        WebVideoResult result{};
        std::optional<FileStamp> stamp{};
    };
    void work();
    void settle(RunState &state, Job &job);

    const WebVideoSettings m_settings;
    std::vector<Job> m_jobs;
    std::vector<std::pair<int, QString>> m_unreadable; // picture, German reason
    std::vector<int> m_settled;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_current{-1};
    std::atomic<double> m_fraction{0}; // of the current job
    std::size_t m_next = 0;            // the next job to begin, with m_mutex held
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
};

} // namespace vtm
