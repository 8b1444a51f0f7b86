// SPDX-License-Identifier: GPL-3.0-or-later
// A clip that browsers cannot play as it is: decoded, turned upright, scaled, tone mapped when
// HDR, and encoded as H.264 High 4:2:0; AAC sound is copied, other sound encoded as AAC.

#include "videofilter.h"
#include "webvideojob.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavutil/opt.h>
}

namespace vtm::detail {

namespace {

// One input stream's way to the output: a copied AAC lane uses only input and stream, while a
// decoded lane also has its decoder, filter graph and encoder.
struct Lane {
    int input = -1;
    AVStream *stream = nullptr; // in the output
    av::Codec decoder;
    av::Codec encoder; // none when the packets are copied
    FilterGraph filter;
};

// run opens the input and output, sets up the video lane and then the sound lane, writes the
// header, feeds each packet to its lane, drains the lanes and finishes the file; decode, filter
// and encode pass each frame down a lane in turn.
class Transcoder {
public:
    Transcoder(VideoJob &job, QSize size) : job_(job), size_(size) {}
    bool run(const QString &path, ClipError *error);

private:
    bool openVideo(ClipError *error);
    bool openAudio(ClipError *error);
    bool openEncoder(Lane &lane, const AVCodec *codec, AVDictionary **options, ClipError *error);
    bool copyPacket(Lane &lane, AVPacket *packet, ClipError *error);
    // A packet for the lane's decoder, nullptr at the end; each frame goes on through the lane.
    bool decode(Lane &lane, const AVPacket *packet, ClipError *error);
    bool filter(Lane &lane, AVFrame *frame, ClipError *error);
    bool encode(Lane &lane, const AVFrame *frame, ClipError *error);

    VideoJob &job_;
    const QSize size_;
    av::Input input_;
    av::Output output_;
    Lane video_;
    Lane audio_;
    // Scratch frames and packet shared by both lanes; each use ends with an unref so the next
    // receive starts from an empty one.
    av::Frame decoded_ = av::makeFrame();
    av::Frame filtered_ = av::makeFrame();
    av::Packet encoded_ = av::makePacket();
    // Video packets handed to the muxer; still 0 after the final drain means the clip gave no
    // picture.
    int64_t framesWritten_ = 0;
};

bool Transcoder::openEncoder(Lane &lane, const AVCodec *codec, AVDictionary **options, ClipError *error)
{
    // Must be set before avcodec_open2, so the encoder puts its configuration into extradata,
    // which the muxer writes in the header.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER)
        lane.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int code = avcodec_open2(lane.encoder.get(), codec, options);
    // Freed whether the open worked or not; avcodec_open2 leaves only the options it did not use.
    av_dict_free(options);
    if (code < 0)
        return job_.failEncode(error, QStringLiteral("encoder: ") + av::errorText(code));
    lane.stream = avformat_new_stream(output_.get(), nullptr);
    if (!lane.stream)
        throw std::bad_alloc();
    // Only a starting value: the muxer may choose another time base when the header is written,
    // which is why encode rescales each packet to lane.stream->time_base.
    lane.stream->time_base = lane.encoder->time_base;
    const int copied = avcodec_parameters_from_context(lane.stream->codecpar, lane.encoder.get());
    return copied >= 0 || job_.failEncode(error, av::errorText(copied));
}

// The filter is opened before the encoder because the encoder's size, aspect ratio and time base
// are read from the filter's sink.
bool Transcoder::openVideo(ClipError *error)
{
    video_.input = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video_.input < 0)
        return job_.failRead(error, QStringLiteral("no video stream"));
    const AVStream *stream = input_->streams[video_.input];
    int code = 0;
    video_.decoder = av::openDecoder(stream, job_.settings().threads, &code);
    if (!video_.decoder)
        return job_.failRead(error, QStringLiteral("decoder: ") + av::errorText(code));
    if (!video_.filter.openVideo(video_.decoder.get(), stream->time_base,
                                 videoFilterChain(job_.clip(), size_, "yuv420p"), &code))
        return job_.failEncode(error, QStringLiteral("filter: ") + av::errorText(code));

    const AVCodec *codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        return job_.failEncode(error, QStringLiteral("no libx264 in this FFmpeg"));
    video_.encoder.reset(avcodec_alloc_context3(codec));
    if (!video_.encoder)
        throw std::bad_alloc();
    AVCodecContext *encoder = video_.encoder.get();
    const AVFilterContext *sink = video_.filter.sink();
    encoder->width = av_buffersink_get_w(sink);
    encoder->height = av_buffersink_get_h(sink);
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->sample_aspect_ratio = av_buffersink_get_sample_aspect_ratio(sink);
    // The clip's own clock: frames of a clip with varying rate keep their times.
    encoder->time_base = video_.filter.timeBase();
    encoder->framerate = av_guess_frame_rate(input_.get(), input_->streams[video_.input], nullptr);
    encoder->thread_count = job_.settings().threads;
    // An HDR clip leaves the filter chain tone mapped, so it is labelled BT.709; other clips keep
    // the decoder's colour description. Either way the output is limited range.
    if (job_.clip().hdr != HdrTransfer::None) {
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        encoder->colorspace = AVCOL_SPC_BT709;
        encoder->color_range = AVCOL_RANGE_MPEG;
    } else {
        encoder->color_primaries = video_.decoder->color_primaries;
        encoder->color_trc = video_.decoder->color_trc;
        encoder->colorspace = video_.decoder->colorspace;
        encoder->color_range = AVCOL_RANGE_MPEG;
    }
    AVDictionary *options = nullptr;
    av_dict_set(&options, "preset", job_.settings().preset.constData(), 0);
    av_dict_set(&options, "profile", "high", 0);
    av_dict_set_int(&options, "crf", crfForQuality(job_.settings().quality), 0);
    return openEncoder(video_, codec, &options, error);
}

bool Transcoder::openAudio(ClipError *error)
{
    audio_.input = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A clip without sound is not an error: the output simply gets no sound stream.
    if (audio_.input < 0)
        return true;
    const AVStream *stream = input_->streams[audio_.input];
    if (stream->codecpar->codec_id == AV_CODEC_ID_AAC) {
        audio_.stream = avformat_new_stream(output_.get(), nullptr);
        if (!audio_.stream)
            throw std::bad_alloc();
        const int code = avcodec_parameters_copy(audio_.stream->codecpar, stream->codecpar);
        if (code < 0)
            return job_.failWrite(error, av::errorText(code));
        // Cleared so the MP4 muxer chooses its own tag instead of the source container's.
        audio_.stream->codecpar->codec_tag = 0;
        audio_.stream->time_base = stream->time_base;
        return true;
    }
    int code = 0;
    audio_.decoder = av::openDecoder(stream, 1, &code);
    if (!audio_.decoder)
        return job_.failRead(error, QStringLiteral("sound decoder: ") + av::errorText(code));
    if (!audio_.filter.openAudio(audio_.decoder.get(), audioFilterChain(), &code))
        return job_.failEncode(error, QStringLiteral("sound filter: ") + av::errorText(code));
    const AVCodec *codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec)
        return job_.failEncode(error, QStringLiteral("no AAC encoder"));
    audio_.encoder.reset(avcodec_alloc_context3(codec));
    if (!audio_.encoder)
        throw std::bad_alloc();
    AVCodecContext *encoder = audio_.encoder.get();
    const AVFilterContext *sink = audio_.filter.sink();
    encoder->sample_fmt = AVSampleFormat(av_buffersink_get_format(sink));
    encoder->sample_rate = av_buffersink_get_sample_rate(sink);
    code = av_buffersink_get_ch_layout(sink, &encoder->ch_layout);
    if (code < 0)
        return job_.failEncode(error, av::errorText(code));
    // One tick per sample: 48000 Hz gives a time base of 1/48000.
    encoder->time_base = {1, encoder->sample_rate};
    // 160 kbit/s for two or more channels, 96 kbit/s for mono.
    encoder->bit_rate = encoder->ch_layout.nb_channels > 1 ? 160000 : 96000;
    AVDictionary *options = nullptr;
    if (!openEncoder(audio_, codec, &options, error))
        return false;
    // The encoder's frame size is known only once it is open, so it is handed to the filter
    // afterwards.
    audio_.filter.setFrameSize(audio_.encoder->frame_size);
    return true;
}

bool Transcoder::copyPacket(Lane &lane, AVPacket *packet, ClipError *error)
{
    av_packet_rescale_ts(packet, input_->streams[lane.input]->time_base, lane.stream->time_base);
    packet->stream_index = lane.stream->index;
    // The byte position in the source file means nothing in the new one.
    packet->pos = -1;
    const int code = av_interleaved_write_frame(output_.get(), packet);
    return code >= 0 || job_.failWrite(error, av::errorText(code));
}

// Sends the packet, receives every frame it completes and filters each; with nullptr the decoder
// drains, and once it is empty the filter and then the encoder are drained too.
bool Transcoder::decode(Lane &lane, const AVPacket *packet, ClipError *error)
{
    int code = avcodec_send_packet(lane.decoder.get(), packet);
    // A damaged packet costs its frames, not the clip.
    if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR_EOF)
        return job_.failRead(error, av::errorText(code));
    while ((code = avcodec_receive_frame(lane.decoder.get(), decoded_.get())) >= 0) {
        // The filter works from pts, and best_effort_timestamp still gives a time when the
        // decoder's own pts is missing or out of order.
        decoded_->pts = decoded_->best_effort_timestamp;
        const bool passed = filter(lane, decoded_.get(), error);
        av_frame_unref(decoded_.get());
        if (!passed)
            return false;
    }
    // EAGAIN means the decoder wants another packet, EOF that it is drained; damaged data is
    // tolerated here as well.
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF && code != AVERROR_INVALIDDATA)
        return job_.failRead(error, av::errorText(code));
    // For an ordinary packet the lane is done here; only the end of input goes on to drain the
    // filter.
    return packet || filter(lane, nullptr, error);
}

// Pushes one frame, or nullptr to close the graph, then pulls and encodes every frame the graph
// has ready.
bool Transcoder::filter(Lane &lane, AVFrame *frame, ClipError *error)
{
    int code = lane.filter.push(frame);
    if (code < 0)
        return job_.failEncode(error, QStringLiteral("filter: ") + av::errorText(code));
    while ((code = lane.filter.pull(filtered_.get())) >= 0) {
        // The two clocks can differ: for video the encoder took the filter's time base, so this
        // changes nothing, while for sound the encoder counts in samples.
        filtered_->pts = av_rescale_q(filtered_->pts, lane.filter.timeBase(), lane.encoder->time_base);
        // x264 would take the frame's own type as an order; the encoder places keyframes itself.
        filtered_->pict_type = AV_PICTURE_TYPE_NONE;
        const bool encoded = encode(lane, filtered_.get(), error);
        av_frame_unref(filtered_.get());
        if (!encoded)
            return false;
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF)
        return job_.failEncode(error, QStringLiteral("filter: ") + av::errorText(code));
    // Once the graph is closed and emptied, the encoder is drained.
    return frame || encode(lane, nullptr, error);
}

bool Transcoder::encode(Lane &lane, const AVFrame *frame, ClipError *error)
{
    int code = avcodec_send_frame(lane.encoder.get(), frame);
    // EOF only says the encoder is already draining, which a repeated nullptr can cause.
    if (code < 0 && code != AVERROR_EOF)
        return job_.failEncode(error, QStringLiteral("encoder: ") + av::errorText(code));
    while ((code = avcodec_receive_packet(lane.encoder.get(), encoded_.get())) >= 0) {
        // The encoder drains its look-ahead at the end; a cancel is heard there too.
        if (job_.cancelled())
            return false;
        av_packet_rescale_ts(encoded_.get(), lane.encoder->time_base, lane.stream->time_base);
        encoded_->stream_index = lane.stream->index;
        if (&lane == &video_)
            ++framesWritten_;
        code = av_interleaved_write_frame(output_.get(), encoded_.get());
        // A write that fails while the job is cancelled ends the run without a write error being
        // reported.
        if (code < 0)
            return job_.cancelled() ? false : job_.failWrite(error, av::errorText(code));
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF)
        return job_.failEncode(error, QStringLiteral("encoder: ") + av::errorText(code));
    return true;
}

bool Transcoder::run(const QString &path, ClipError *error)
{
    int code = 0;
    // The full probe here: decoding and the filter chain rely on the stream parameters it fills
    // in.
    input_ = av::openInput(job_.source(), &code, &job_.interrupt());
    if (!input_)
        return job_.failRead(error, av::errorText(code));
    output_ = openWebVideoOutput(job_, input_.get(), path, error);
    if (!output_ || !openVideo(error) || !openAudio(error))
        return false;
    // Done after both lanes are chosen, so the demuxer drops the packets of every other stream.
    for (unsigned i = 0; i < input_->nb_streams; ++i)
        if (int(i) != video_.input && int(i) != audio_.input)
            input_->streams[i]->discard = AVDISCARD_ALL;
    if (!writeWebVideoHeader(job_, output_.get(), error))
        return false;

    const av::Packet packet = av::makePacket();
    while (true) {
        if (job_.cancelled())
            return false;
        code = av_read_frame(input_.get(), packet.get());
        if (code == AVERROR_EOF)
            break;
        if (code < 0)
            return job_.failRead(error, av::errorText(code));
        bool passed = true;
        if (packet->stream_index == video_.input) {
            job_.reached(packet->dts, input_->streams[video_.input]->time_base);
            passed = decode(video_, packet.get(), error);
        } else if (packet->stream_index == audio_.input) {
            // A lane without an encoder is the copied AAC one.
            passed = audio_.encoder ? decode(audio_, packet.get(), error)
                                    : copyPacket(audio_, packet.get(), error);
        }
        av_packet_unref(packet.get());
        if (!passed)
            return false;
    }
    // Drains video, then sound, so both lanes' last packets reach the muxer before the file is
    // finished.
    if (!decode(video_, nullptr, error) || (audio_.encoder && !decode(audio_, nullptr, error)))
        return false;
    if (framesWritten_ == 0)
        return job_.failRead(error, QStringLiteral("no frame could be decoded"));
    return finishWebVideo(job_, output_.get(), error);
}

} // namespace

// One Transcoder per run; size is handed to the video filter chain as the target picture size.
bool encodeClip(VideoJob &job, const QString &path, QSize size, ClipError *error)
{
    Transcoder transcoder(job, size);
    return transcoder.run(path, error);
}

} // namespace vtm::detail
