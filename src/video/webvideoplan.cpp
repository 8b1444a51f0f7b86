// SPDX-License-Identifier: GPL-3.0-or-later
#include "webvideo.h"

#include <algorithm>
#include <cmath>

namespace vtm {

QSize webVideoSize(QSize upright, QSize bound)
{
    double scale = 1.0;
    // A bound side of 0 or less sets no limit; because scale starts at 1 the clip is never
    // enlarged.
    if (bound.width() > 0)
        scale = std::min(scale, double(bound.width()) / upright.width());
    if (bound.height() > 0)
        scale = std::min(scale, double(bound.height()) / upright.height());
    // Halves the side, rounds it, then doubles it, with at least 2: a 1080x1920 clip in a box 1080
    // high gets scale 0.5625, so 607.5 becomes 608 and the height stays 1080.
    const auto even = [](double side) { return std::max(2, int(std::lround(side / 2.0)) * 2); };
    // Unscaled sides are cut down to even, so 321 becomes 320.
    if (scale >= 1.0)
        return {upright.width() / 2 * 2, upright.height() / 2 * 2};
    return {even(upright.width() * scale), even(upright.height() * scale)};
}

int crfForQuality(int quality)
{
    // Every 5 quality points lower the CRF by one: 80 gives 38 − 16 = 22, 100 gives 18 and 0 gives
    // 38.
    return std::clamp(38 - std::clamp(quality, 0, 100) / 5, 18, 38);
}

bool canRemux(const ClipInfo &clip, const WebVideoSettings &settings)
{
    // (Constrained) Baseline, Main or High, 8-bit 4:2:0: what every browser decodes.
    constexpr int constrainedBaseline = 66 | (1 << 9);
    const bool profile = clip.profile == 66 || clip.profile == constrainedBaseline || clip.profile == 77 ||
                         clip.profile == 100;
    const bool playable = clip.videoCodec == "h264" && clip.pixelFormat == "yuv420p" && profile &&
                          clip.hdr == HdrTransfer::None;
    const bool sound = clip.audioCodec.isEmpty() || clip.audioCodec == "aac";
    // FFmpeg names its MP4/MOV demuxer starting with "mov,mp4", so .mov files pass here as well.
    const bool mp4 = clip.container.startsWith("mov,mp4");
    const QSize upright = clip.uprightSize();
    // A clip larger than the box needs scaling, so it cannot simply be copied.
    const bool fits = (settings.bound.width() <= 0 || upright.width() <= settings.bound.width()) &&
                      (settings.bound.height() <= 0 || upright.height() <= settings.bound.height());
    return playable && sound && mp4 && fits;
}

} // namespace vtm
