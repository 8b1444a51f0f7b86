// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "clip.h"
#include "ffmpeg.h"

#include <QByteArray>
#include <QSize>

namespace vtm {

// The filter chain that turns decoded frames of `clip` upright, to `upright` pixels (empty: the
// clip's own size) and, for HDR clips, from HLG or PQ to SDR BT.709, ending in `pixelFormat`.
QByteArray videoFilterChain(const ClipInfo &clip, QSize upright, const char *pixelFormat);

// The sound filter chain that gives what the AAC encoder takes: planar float, a rate it knows,
// mono or stereo (more channels are mixed down).
QByteArray audioFilterChain();

// One filter graph from a decoder's frames to frames of the chain's end.
class FilterGraph {
public:
    // `timeBase` is that of the frames pushed in.
    bool openVideo(const AVCodecContext *decoder, AVRational timeBase, const QByteArray &chain, int *code);
    bool openAudio(const AVCodecContext *decoder, const QByteArray &chain, int *code);
    // Frames pulled hold this many samples each (the last may hold fewer).
    void setFrameSize(int samples);
    // Hands a decoded frame in (the caller keeps its own reference), nullptr at the end.
    int push(AVFrame *frame);
    // AVERROR(EAGAIN) when the graph needs more frames, AVERROR_EOF after the last.
    int pull(AVFrame *frame);
    AVRational timeBase() const;
    // The end of the chain, for the properties of what comes out.
    const AVFilterContext *sink() const { return sink_; }
    AVRational frameRate() const;

private:
    bool open(const char *source, const QByteArray &arguments, const char *sink, const QByteArray &chain,
              int *code);

    av::Graph graph_;
    AVFilterContext *source_ = nullptr;
    AVFilterContext *sink_ = nullptr;
};

} // namespace vtm
