// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace vtm {

// What an H.264 stream's sequence parameter set tells about its pictures. A MOV or MP4 carries it
// in the avcC record, so a probe can read it there instead of decoding a frame.
struct H264Sequence {
    int profile = 0;           // FFmpeg's number: profile_idc with its constrained or intra flag
    int chromaFormat = 1;      // 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4
    int bitDepth = 8;          // of the luma
    int width = 0, height = 0; // of the decoded pictures, after the cropping
    bool signalType = false;   // the range below is stated
    bool fullRange = false;
    bool colourDescription = false; // the three values below are stated
    int primaries = 2, transfer = 2, matrix = 2;
};

// The first sequence parameter set of an avcC record; empty when the record or the set is
// malformed or cut short.
std::optional<H264Sequence> readAvcSequence(const QByteArray &avcC);

} // namespace vtm
