#pragma once

#include "imaging/converter.h"

#include <QSize>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace vtm {

// The file work of one picture: its JPEG targets from one decode, or a plain copy, and in any
// case its size. Targets and copies are written to partial paths that the run moves into place
// in its own order.
struct PictureTask {
    QString source;
    std::vector<ConversionTarget> targets;
    QString copyTarget;
    int authorshipTarget = -1; // this target carries the source's artist and copyright
    bool removeGps = false;    // the copy loses its GPS tags, or is not made
    bool gpsInPlace = false;   // the source is published as it lies: say so if it holds GPS tags
};

struct PictureResult {
    QSize sourceSize{0, 0}; // upright source size, 0x0 when the picture cannot be read
    QString readError;      // why the size is unknown
    ConversionReport conversion;
    bool copied = false;
    QString copyError;
    QString gpsError;     // the copy was withheld, or the picture in place keeps its GPS data
    QString metadataNote; // the authorship could not be read
};

// Runs the tasks ahead of the run on all cores; results are taken in any order, mostly the
// order of the tasks. Stopping skips the tasks not yet begun.
class PictureWorkQueue {
public:
    explicit PictureWorkQueue(std::vector<PictureTask> tasks);
    ~PictureWorkQueue();
    PictureWorkQueue(const PictureWorkQueue &) = delete;
    PictureWorkQueue &operator=(const PictureWorkQueue &) = delete;

    // Waits for task i.
    const PictureResult &result(int index);
    // Skips what has not begun and waits for what runs.
    void stop();

private:
    void work(int index);

    std::vector<PictureTask> m_tasks;
    std::vector<PictureResult> m_results;
    std::vector<char> m_done;
    bool m_stopping = false;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    QThreadPool m_pool;
};

} // namespace vtm
