// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictureworkqueue.h"

#include <vector>

namespace vtm {

class OutputProducer;
struct RunState;

struct PictureWorkPlan {
    std::vector<PictureTask> tasks; // one per picture
    bool needed = false;            // some picture has work for a worker
};

struct PictureProducers {
    OutputProducer &converter; // thumbnails and converted copies of pictures
    OutputProducer &copier;    // copies of the originals as they are
    OutputProducer &posters;   // thumbnails of clips
    OutputProducer &webVideos; // clips' web videos
};

// Gives every picture its output slots and lets their producers decide what is made again: all
// of it, unless the gallery's manifest proves that what lies there is what this run would write.
PictureWorkPlan planPictureWork(RunState &state, const PictureProducers &producers);

} // namespace vtm
