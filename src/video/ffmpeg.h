// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place that holds FFmpeg's C objects: each owner frees its object on every path, so
// the readers and writers above never call a free function themselves.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <QString>

#include <functional>
#include <memory>

namespace vtm::av {

struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct CodecFree {
    void operator()(AVCodecContext *codec) const { avcodec_free_context(&codec); }
};
struct GraphFree {
    void operator()(AVFilterGraph *graph) const { avfilter_graph_free(&graph); }
};
struct InputClose {
    void operator()(AVFormatContext *format) const { avformat_close_input(&format); }
};
struct OutputClose {
    void operator()(AVFormatContext *format) const;
};

using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Graph = std::unique_ptr<AVFilterGraph, GraphFree>;
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Output = std::unique_ptr<AVFormatContext, OutputClose>;

Frame makeFrame();
Packet makePacket();

// FFmpeg's own text for an error code, for the log.
QString errorText(int code);

// Asked by FFmpeg while it blocks on reading or writing, so that a cancel ends a wait at once.
using Interrupt = std::function<bool()>;

// Opens a file for reading with the container found from its content. Empty with FFmpeg's code
// in `code` when it cannot be opened. `interrupt`, when given, must outlive the input.
Input openInput(const QString &path, int *code, const Interrupt *interrupt = nullptr);
// For a reader that needs no more than the container's own description of its video: skips
// decoding frames to learn about the streams wherever the container describes the video itself
// (MP4, MOV, Matroska do), which is most of the time a poster takes.
Input openInputLight(const QString &path, int *code, const Interrupt *interrupt = nullptr);
// Opens without FFmpeg's stream probe (avformat_find_stream_info, which decodes the first
// frames): the caller judges whether the container's description is enough.
Input openInputUnprobed(const QString &path, int *code, const Interrupt *interrupt = nullptr);

// The demuxer that would read these bytes, judged from the first bytes alone (nullptr: none).
const AVInputFormat *guessFormat(const QString &path);

// An MP4 file at `path` with its write handle open; streams are added by the caller.
Output openOutput(const QString &path, int *code, const Interrupt *interrupt = nullptr);

// A decoder for the stream, opened with `threads` (0: FFmpeg's choice), with `sliceOnly` only
// within each picture.
Codec openDecoder(const AVStream *stream, int threads, int *code, bool sliceOnly = false);

// FFmpeg writes warnings about damaged input to stderr by default; they belong in our log.
void routeLogging();

} // namespace vtm::av
