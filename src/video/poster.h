// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clip.h"

#include <QByteArray>
#include <QSize>

#include <functional>
#include <optional>

namespace vtm {

// A clip's still picture, upright and in SDR, as 8-bit RGB rows: the imaging side makes
// thumbnails of it as of any decoded picture.
struct PosterFrame {
    QSize size;
    qsizetype bytesPerLine = 0;
    QByteArray rgb;     // size.height() rows of bytesPerLine bytes, red, green, blue
    double seconds = 0; // where in the clip it was taken
};

// A frame whose mean brightness (0..1) stays below this is taken for a black start.
inline constexpr double kNearlyBlack = 0.06;

// The first frame of the clip's first second that is not nearly black (the clip's first
// keyframe unless that is black), else the brightest of that second. Empty with a German reason
// when the clip cannot be read.
std::optional<PosterFrame> makePoster(const QString &path, const ClipInfo &clip, ClipError *error,
                                      const std::function<bool()> &cancelled = {});

// Mean brightness of RGB rows, from a sample of their pixels, 0 (black) to 1 (white).
double meanBrightness(const PosterFrame &frame);

} // namespace vtm
