// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who makes a picture's files: our own converter, the external program, nobody (an earlier run's
// files serve), or a plain copy of the original. The run asks the producer of each slot, so a
// new way to make a file is one more producer, and a new kind of file one more case in one.

#include "pictureoutputs.h"
#include "project/filestamp.h"

#include <atomic>
#include <memory>
#include <optional>

namespace vtm {

struct GalleryPlan;
struct PictureTask;
struct RunState;

class OutputProducer {
public:
    virtual ~OutputProducer() = default;
    // Before the work starts: decides which of picture i's files its worker makes (adding them to
    // the task and marking their slots pending) and which are kept as they are.
    virtual void plan(RunState &state, int index, PictureTask &task,
                      const std::optional<FileStamp> &sourceStamp)
    {
        (void)state, (void)index, (void)task, (void)sourceStamp;
    }
    // Whether delivering `kind` of picture i needs its worker done first.
    virtual bool needsWorker(const RunState &state, int index, OutputKind kind) const
    {
        (void)state, (void)index, (void)kind;
        return false;
    }
    // Brings `kind` of picture i into place (or starts making it) and lists it for the upload, or
    // notes why not.
    virtual void deliver(RunState &state, int index, OutputKind kind) = 0;
    // Waits until the file at `path`, delivered before, is written: a page tells its size.
    virtual void awaitWritten(RunState &state, const QString &path, const std::atomic<bool> &cancel)
    {
        (void)state, (void)path, (void)cancel;
    }
    // After the pages: waits for what still goes on; false when the run is cancelled meanwhile.
    virtual bool finish(RunState &state, const std::atomic<bool> &cancel)
    {
        (void)state, (void)cancel;
        return true;
    }
};

// The producer of the plan's converter, for thumbnails and converted copies.
// A file made whole from the source by one recipe: kept where the manifest says it is what
// `shaping` makes of the source now, else given its partial file. True when it is to be made.
bool keepOrPend(RunState &state, int i, OutputSlot &slot, const QString &source,
                const std::optional<FileStamp> &sourceStamp, const QByteArray &shaping);

std::unique_ptr<OutputProducer> makeConverterProducer(const GalleryPlan &plan);
// Our own converter over clips' poster frames, whatever the plan's converter.
std::unique_ptr<OutputProducer> makePosterProducer();
// The producer of copies of the originals as they are.
std::unique_ptr<OutputProducer> makeCopyProducer();

} // namespace vtm
