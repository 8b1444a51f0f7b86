// SPDX-License-Identifier: GPL-3.0-or-later
#include "videofilter.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace vtm {

QByteArray videoFilterChain(const ClipInfo &clip, QSize upright, const char *pixelFormat)
{
    QList<QByteArray> steps;
    // Scaled before turning and tone mapping, which then touch fewer pixels.
    const QSize stored = upright.isEmpty()     ? clip.storedSize
                         : clip.rotation % 180 ? upright.transposed()
                                               : upright;
    if (stored != clip.storedSize)
        steps << "scale=" + QByteArray::number(stored.width()) + ':' + QByteArray::number(stored.height());
    switch (clip.rotation) {
    case 90:
        steps << "transpose=clock";
        break;
    case 180:
        steps << "hflip,vflip";
        break;
    case 270:
        steps << "transpose=cclock";
        break;
    default:
        break;
    }
    // Shown as it is, an HDR clip looks grey and pale on every SDR screen and in browsers that
    // do not map it. HLG was made to be shown on SDR screens: converted straight to BT.709 it
    // keeps its colours, only the brightest highlights clip. PQ stores absolute light up to
    // 10000 nits: taken to linear light and compressed by Mobius's curve, which leaves what
    // lies below SDR white nearly as it was (Hable's curve darkened the test clips by a third).
    if (clip.hdr == HdrTransfer::Hlg) {
        steps << "zscale=tin=arib-std-b67:pin=bt2020:min=bt2020nc:t=bt709:p=bt709:m=bt709:r=tv";
    } else if (clip.hdr == HdrTransfer::Pq) {
        steps << "zscale=tin=smpte2084:pin=bt2020:min=bt2020nc:t=linear:npl=100";
        steps << "format=gbrpf32le";
        steps << "zscale=p=bt709";
        steps << "tonemap=tonemap=mobius:desat=0";
        steps << "zscale=t=bt709:m=bt709:r=tv";
    }
    steps << QByteArray("format=") + pixelFormat;
    return steps.join(',');
}

QByteArray audioFilterChain()
{
    return "aformat=sample_fmts=fltp:sample_rates=48000|44100|32000|24000|22050|16000|12000|11025|8000:"
           "channel_layouts=stereo|mono";
}

bool FilterGraph::openVideo(const AVCodecContext *decoder, AVRational timeBase, const QByteArray &chain,
                            int *code)
{
    const AVRational aspect =
        decoder->sample_aspect_ratio.num > 0 ? decoder->sample_aspect_ratio : AVRational{1, 1};
    const QByteArray arguments =
        QByteArray("video_size=") + QByteArray::number(decoder->width) + 'x' +
        QByteArray::number(decoder->height) + ":pix_fmt=" + QByteArray::number(decoder->pix_fmt) +
        ":time_base=" + QByteArray::number(timeBase.num) + '/' + QByteArray::number(timeBase.den) +
        ":pixel_aspect=" + QByteArray::number(aspect.num) + '/' + QByteArray::number(aspect.den);
    return open("buffer", arguments, "buffersink", chain, code);
}

bool FilterGraph::openAudio(const AVCodecContext *decoder, const QByteArray &chain, int *code)
{
    AVChannelLayout layout{};
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &decoder->ch_layout);
    char layoutName[128] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    const QByteArray arguments = QByteArray("time_base=1/") + QByteArray::number(decoder->sample_rate) +
                                 ":sample_rate=" + QByteArray::number(decoder->sample_rate) +
                                 ":sample_fmt=" + av_get_sample_fmt_name(decoder->sample_fmt) +
                                 ":channel_layout=" + layoutName;
    return open("abuffer", arguments, "abuffersink", chain, code);
}

void FilterGraph::setFrameSize(int samples)
{
    av_buffersink_set_frame_size(sink_, unsigned(samples));
}

bool FilterGraph::open(const char *source, const QByteArray &arguments, const char *sink,
                       const QByteArray &chain, int *code)
{
    graph_.reset(avfilter_graph_alloc());
    if (!graph_)
        throw std::bad_alloc();
    // The encoder and decoder have the cores; a graph thread per core would only compete.
    graph_->nb_threads = 1;
    *code = avfilter_graph_create_filter(&source_, avfilter_get_by_name(source), "in", arguments.constData(),
                                         nullptr, graph_.get());
    if (*code < 0)
        return false;
    *code = avfilter_graph_create_filter(&sink_, avfilter_get_by_name(sink), "out", nullptr, nullptr,
                                         graph_.get());
    if (*code < 0)
        return false;

    AVFilterInOut *outputs = avfilter_inout_alloc();
    AVFilterInOut *inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        throw std::bad_alloc();
    }
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    *code = avfilter_graph_parse_ptr(graph_.get(), chain.constData(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&outputs);
    avfilter_inout_free(&inputs);
    if (*code < 0)
        return false;
    *code = avfilter_graph_config(graph_.get(), nullptr);
    return *code >= 0;
}

int FilterGraph::push(AVFrame *frame)
{
    return av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
}

int FilterGraph::pull(AVFrame *frame)
{
    return av_buffersink_get_frame(sink_, frame);
}

AVRational FilterGraph::timeBase() const
{
    return av_buffersink_get_time_base(sink_);
}

AVRational FilterGraph::frameRate() const
{
    return av_buffersink_get_frame_rate(sink_);
}

} // namespace vtm
