// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/converter.h"
#include "project/filestamp.h"
#include "video/clip.h"

#include <QSize>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vtm {

// The JPEG libraries take buffers of megabytes for every picture (all but the coefficients, which
// come from the block pool). As fresh mappings, each would be faulted in and cleared by the kernel
// again; kept in the heap, the next picture reuses them. The heap is given back when the pictures
// are done. Once per process; the queue calls it too.
void keepLargeBuffersInTheHeap();

// The file work of one picture: its JPEG targets from one decode, or a plain copy, and in any
// case its size. Targets and copies are written to partial paths that the run moves into place
// in its own order.
struct PictureTask {
    QString source;
    std::vector<ConversionTarget> targets;
    QString copyTarget;
    int authorshipTarget = -1;     // this target carries the source's artist and copyright
    bool screenAuthorship = false; // and so do all screen targets
    bool removeGps = false;        // the copy loses its GPS tags, or is not made
    bool gpsInPlace = false;       // the source is published as it lies: say so if it holds GPS tags
    // The source's header and size where the run read them already, so they are not read again.
    std::optional<PictureHeader> header{};
    qint64 sourceBytes = 0;
    bool clip = false;                  // the targets come from the clip's poster frame
    std::optional<ClipInfo> clipInfo{}; // the clip's headers, where they could be read
    QString clipError{};                // else why not, in German
    // The copies for larger screens, from a decode of their own: what the other targets are made
    // from stays the same whether they are made or not.
    std::vector<ConversionTarget> screenTargets{};
};

struct PictureResult {
    QSize sourceSize{0, 0}; // upright source size, 0x0 when the picture cannot be read
    QString readError;      // why the size is unknown
    ConversionReport conversion;
    bool copied = false;
    QString gpsError;       // the copy was withheld, or the picture in place keeps its GPS data
    QString metadataNote;   // the authorship could not be read
    double clipSeconds = 0; // a clip's length
    // The stamps of the files made, by their partial paths: taken by the worker that wrote them,
    // so that the content of a new file is read for its stamp beside the other pictures' work.
    std::vector<std::pair<QString, FileStamp>> stamps;
    std::optional<FileStamp> stampOf(const QString &partial) const;
};

// How much memory the pictures being converted at once may take together, unless a single
// picture needs more: that one then runs alone.
inline constexpr int kDefaultMemoryBudgetMb = 600;

// Runs the tasks ahead of the run on all cores, one worker per core, each with memory that it
// keeps from one picture to the next. Within each stretch of a few tasks per worker, the tasks
// that take longest start first, so that no core is left with one long picture while the others
// are done, and results still come about nearly in the order of the tasks.
// A task starts only while the memory its picture needs (read from the header) fits into the
// budget beside the ones running, and a large one (above a quarter of the budget) only while no
// other large one runs. Where it would take more than an eighth of the budget beside them, the
// smallest of the next few tasks goes first, so that large pictures seldom run together.
// Results are taken in any order. Stopping skips the tasks not yet begun.
class PictureWorkQueue {
public:
    explicit PictureWorkQueue(std::vector<PictureTask> tasks, int memoryBudgetMb = kDefaultMemoryBudgetMb,
                              int workers = 0 /* one per core */);
    ~PictureWorkQueue();
    PictureWorkQueue(const PictureWorkQueue &) = delete;
    PictureWorkQueue &operator=(const PictureWorkQueue &) = delete;

    // Waits for task i.
    const PictureResult &result(int index);
    // Waits at most `timeout` for task i; true when it is done.
    bool waitFor(int index, std::chrono::milliseconds timeout);
    // Skips what has not begun and waits for what runs.
    void stop();
    // The most memory the running tasks needed together, by their estimates, in bytes.
    qint64 peakMemoryNeed() const;

private:
    void workLoop();
    PictureResult work(const PictureTask &task, ConversionMemory &memory);
    // A clip: its targets from its poster frame, else its size and length.
    static void workOnClip(const PictureTask &task, ConversionMemory &memory, PictureResult &result);
    // The same, with running out of memory reported as the picture's failure.
    PictureResult workOrFail(const PictureTask &task, ConversionMemory &memory);

    std::vector<PictureTask> m_tasks;
    std::vector<PictureResult> m_results;
    std::vector<char> m_done;
    std::vector<char> m_started; // with m_admission held
    std::vector<ConversionEstimate> m_estimates;
    std::vector<std::size_t> m_order; // the tasks, longest first within each stretch
    const qint64 m_budget;
    std::size_t m_next = 0; // into m_order
    qint64 m_inUse = 0;
    int m_largeRunning = 0;
    qint64 m_peak = 0;
    bool m_stopping = false;
    mutable std::mutex m_mutex;
    std::mutex m_admission; // one worker at a time picks the next task and waits for its memory
    std::condition_variable m_changed;
    std::vector<std::thread> m_workers;
};

} // namespace vtm
