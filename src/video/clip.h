// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

namespace vtm {

// Why a clip could not be read or written: a German sentence for the user, FFmpeg's own words
// for the log.
struct ClipError {
    QString reason;
    QString detail;
};

enum class HdrTransfer {
    None,
    Hlg, // ARIB STD-B67, what phones record as "HDR"
    Pq,  // SMPTE ST 2084
};

// Clips beyond these are refused before any frame is decoded.
inline constexpr int kMaxClipSide = 8192;
inline constexpr qint64 kMaxClipPixels = 8192LL * 4320;

// What a clip's container and stream headers tell, without decoding the whole clip.
struct ClipInfo {
    QByteArray container;  // FFmpeg's demuxer name, e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    QByteArray videoCodec; // e.g. "h264", "hevc"
    QByteArray audioCodec; // empty when the clip has no sound
    QByteArray pixelFormat;
    int bitDepth = 8;
    int profile = -1; // the codec's profile number, -1 when unknown
    QSize storedSize; // as coded, before the rotation
    int rotation = 0; // degrees to turn clockwise for display: 0, 90, 180 or 270
    double seconds = 0;
    HdrTransfer hdr = HdrTransfer::None;
    QDateTime creationTime; // from the container; invalid when it names none
    bool hasLocation = false;
    bool hasOtherStreams = false; // subtitles, time codes, a second picture or sound track

    QSize uprightSize() const { return rotation % 180 ? storedSize.transposed() : storedSize; }
};

// Reads the header of a clip. Empty with a German reason in `error` when the file is missing,
// no clip, sound only, damaged or cut off, empty, or of sizes no camera makes.
std::optional<ClipInfo> probeClip(const QString &path, ClipError *error);

// The display rotation stored as a matrix, as clockwise degrees (0, 90, 180, 270).
int rotationFromMatrix(const int32_t matrix[9]);

} // namespace vtm
