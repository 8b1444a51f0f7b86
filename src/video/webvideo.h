// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clip.h"

#include <QSize>
#include <QString>

#include <functional>

namespace vtm {

struct WebVideoSettings {
    QSize bound{0, 1080}; // the web video fits into this box (0: no limit that way)
    int quality = 80;     // the quality of the converted copies, 0..100, mapped to a CRF
    bool removeLocation = true;
    int threads = 0; // 0: as many as the encoder likes
    // x264's speed: "veryfast" makes a clip in a third of "medium"'s time at a tenth more bytes.
    QByteArray preset = "veryfast";
};

// Told while a web video is made; `cancelled` is asked at least a few times a second.
struct VideoProgress {
    std::function<void(double)> fraction; // 0..1
    std::function<bool()> cancelled;
};

enum class WebVideoOutcome { Remuxed, Encoded, Cancelled, Failed };

struct WebVideoResult {
    WebVideoOutcome outcome = WebVideoOutcome::Failed;
    ClipError error;
    QSize size; // of the video written, upright
};

// The size of a clip's web video: upright, fitting the box, even on both sides (what
// 4:2:0 needs), never larger than the clip.
QSize webVideoSize(QSize upright, QSize bound);

// x264's constant rate factor for a copies quality: 100 -> 18, 75 -> 23 (x264's own default),
// 50 -> 28, down to 38.
int crfForQuality(int quality);

// Whether the clip plays in every browser as it is, so that its streams are only copied into a
// new MP4 with the index at the front.
bool canRemux(const ClipInfo &clip, const WebVideoSettings &settings);

// Writes the web video of `source` (probed as `clip`) to `target`, an H.264/AAC MP4 with its
// index at the front. Either the whole file is there afterwards or none: a failed or
// cancelled run leaves nothing behind, and a file at `target` is replaced only on success.
WebVideoResult makeWebVideo(const QString &source, const ClipInfo &clip, const QString &target,
                            const WebVideoSettings &settings, const VideoProgress &progress = {});

} // namespace vtm
