// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace vtm::test {

// Small clips made by the ffmpeg program when a test first asks for them (each test process
// makes only those it uses), each named after what it shows.
class Clips {
public:
    QString h264() const;         // H.264 + AAC in MP4, 320x240, 2 s, created 2026-07-14 10:20:30 UTC
    QString hevcRotated() const;  // HEVC + AAC in MOV, stored 320x240, shown turned 90 degrees clockwise
    QString hlg() const;          // HEVC 10-bit HLG BT.2020, no sound, 320x240
    QString pq() const;           // HEVC 10-bit PQ BT.2020 (SDR white at 203 nits), no sound, 1 s
    QString vfr() const;          // H.264 in Matroska, frames at uneven times
    QString vp9NoAudio() const;   // VP9 in WebM without sound
    QString pcmSound() const;     // MPEG-4 Visual with PCM sound in MOV: both streams encoded anew
    QString blackStart() const;   // H.264, the first 0.4 s black
    QString located() const;      // H.264 + AAC in MOV with a location (©xyz)
    QString audioOnly() const;    // AAC in MP4
    QString truncatedEnd() const; // h264 cut in half: its index (at the end) is missing
    QString truncatedFaststart() const; // index at the front, samples cut off
    QString absurd() const;             // 9000x4 pixels
    QString zeroDuration() const;       // one frame, every duration zero
    QString notAClip() const;           // text
};

// In a folder that lives until the tests end.
const Clips &clips();

// Runs the ffmpeg program (quiet, two threads); false when it fails.
bool runFfmpeg(const QStringList &arguments);

// A clip's size as shown (turned upright), as the program's own probe reads it; empty when it
// cannot read the clip.
QSize probedUprightSize(const QString &path);

// Frame times in seconds of the first video stream, read by ffprobe.
QList<double> frameTimes(const QString &path);

// ffprobe's value for one entry of the first video stream (e.g. "color_transfer"), or of the
// format ("format=duration").
QString probeEntry(const QString &path, const QString &entry, const QString &select = QStringLiteral("v:0"));

} // namespace vtm::test
