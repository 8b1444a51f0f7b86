// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the remuxer and the encoder share: the job, its progress and the output's setup.

#include "ffmpeg.h"
#include "webvideo.h"

namespace vtm::detail {

class VideoJob {
public:
    VideoJob(const QString &source, const ClipInfo &clip, const WebVideoSettings &settings,
             const VideoProgress &progress);

    const QString &source() const { return source_; }
    const ClipInfo &clip() const { return clip_; }
    const WebVideoSettings &settings() const { return settings_; }
    // Asked by FFmpeg while it waits on a file, and by the loops once per packet.
    const av::Interrupt &interrupt() const { return interrupt_; }
    bool cancelled() const { return interrupt_(); }
    // Reports how far the clip has been read, at most every half percent.
    void reached(int64_t timestamp, AVRational timeBase);

    // The reasons a job ends early, set in `error`; false so that callers can return them.
    bool failRead(ClipError *error, const QString &detail) const;
    bool failWrite(ClipError *error, const QString &detail) const;
    bool failEncode(ClipError *error, const QString &detail) const;

private:
    const QString source_;
    const ClipInfo clip_;
    const WebVideoSettings settings_;
    const VideoProgress progress_;
    const av::Interrupt interrupt_;
    double start_ = -1;
    double reported_ = -1;
};

// A new MP4 output: container metadata kept only when location removal is off.
av::Output openWebVideoOutput(const VideoJob &job, const AVFormatContext *input, const QString &path,
                              ClipError *error);
// Writes the header with the index to come at the front.
bool writeWebVideoHeader(const VideoJob &job, AVFormatContext *output, ClipError *error);
// Writes the trailer, moving the index to the front.
bool finishWebVideo(const VideoJob &job, AVFormatContext *output, ClipError *error);
// The display matrix of `from` on `to`, where a remux carries the rotation.
void copyDisplayMatrix(const AVStream *from, AVStream *to);

bool remuxClip(VideoJob &job, const QString &path, ClipError *error);
bool encodeClip(VideoJob &job, const QString &path, QSize size, ClipError *error);

} // namespace vtm::detail
