// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster.h"

#include "ffmpeg.h"
#include "videofilter.h"
#include "videolog.h"

namespace vtm {

double meanBrightness(const PosterFrame &frame)
{
    if (frame.size.isEmpty())
        return 0;
    const int step = std::max(1, std::min(frame.size.width(), frame.size.height()) / 64);
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = 0; y < frame.size.height(); y += step) {
        const auto *row = reinterpret_cast<const uchar *>(frame.rgb.constData()) + y * frame.bytesPerLine;
        for (int x = 0; x < frame.size.width(); x += step) {
            const uchar *pixel = row + 3 * x;
            sum += 2 * pixel[0] + 5 * pixel[1] + pixel[2];
            ++count;
        }
    }
    return double(sum) / (8.0 * 255.0 * double(count));
}

namespace {

constexpr double kPosterWindow = 1.0;

PosterFrame copyRows(const AVFrame *frame, double seconds)
{
    PosterFrame poster;
    poster.size = QSize(frame->width, frame->height);
    poster.bytesPerLine = qsizetype(frame->width) * 3;
    poster.rgb.resize(poster.bytesPerLine * frame->height);
    for (int y = 0; y < frame->height; ++y)
        memcpy(poster.rgb.data() + y * poster.bytesPerLine,
               frame->data[0] + qsizetype(y) * frame->linesize[0], size_t(poster.bytesPerLine));
    poster.seconds = seconds;
    return poster;
}

class PosterSearch {
public:
    PosterSearch(const QString &path, const ClipInfo &clip) : path_(path), clip_(clip) {}

    std::optional<PosterFrame> run(ClipError *error, const std::function<bool()> &cancelled);

private:
    bool fail(ClipError *error, const QString &detail)
    {
        qCWarning(videoLog).noquote() << path_ << detail;
        *error = {QStringLiteral("Aus dem Video lässt sich kein Bild lesen."), detail};
        return false;
    }
    bool open(ClipError *error);
    bool openFilter(ClipError *error);
    // Decodes the keyframes of the first second alone; true once one is bright enough.
    bool keyframes(ClipError *error, const std::function<bool()> &cancelled);
    bool rewind(ClipError *error);
    // Filters each decoded frame; true once a frame bright enough has been found.
    bool take(AVFrame *decoded, ClipError *error);
    bool drain(ClipError *error);

    const QString path_;
    const ClipInfo clip_;
    av::Input input_;
    av::Codec decoder_;
    FilterGraph filter_;
    int stream_ = -1;
    double start_ = 0;
    bool filterOpen_ = false;
    bool pastWindow_ = false;
    std::optional<PosterFrame> best_;
    double bestBrightness_ = -1;
};

bool PosterSearch::open(ClipError *error)
{
    int code = 0;
    input_ = av::openInputLight(path_, &code);
    if (!input_)
        return fail(error, av::errorText(code));
    stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream_ < 0)
        return fail(error, QStringLiteral("no video stream"));
    for (unsigned i = 0; i < input_->nb_streams; ++i)
        if (int(i) != stream_)
            input_->streams[i]->discard = AVDISCARD_ALL;
    const AVStream *stream = input_->streams[stream_];
    // Threads within a picture only (HEVC's wavefronts and tiles, slices): the poster is one
    // picture, for which threads across pictures would only add delay.
    decoder_ = av::openDecoder(stream, 0, &code, true);
    if (!decoder_)
        return fail(error, av::errorText(code));
    start_ =
        stream->start_time == AV_NOPTS_VALUE ? 0 : double(stream->start_time) * av_q2d(stream->time_base);
    return true;
}

bool PosterSearch::openFilter(ClipError *error)
{
    // Opened at the first frame: only then does the decoder know the pixel format for certain.
    int code = 0;
    if (!filter_.openVideo(decoder_.get(), input_->streams[stream_]->time_base,
                           videoFilterChain(clip_, {}, "rgb24"), &code))
        return fail(error, QStringLiteral("filter: ") + av::errorText(code));
    filterOpen_ = true;
    return true;
}

bool PosterSearch::take(AVFrame *decoded, ClipError *error)
{
    const AVStream *stream = input_->streams[stream_];
    const int64_t pts = decoded->best_effort_timestamp;
    const double seconds = pts == AV_NOPTS_VALUE ? 0 : double(pts) * av_q2d(stream->time_base) - start_;
    if (seconds >= kPosterWindow && best_)
        pastWindow_ = true;
    if (pastWindow_)
        return true;
    // A stream may change its picture size midway; the poster is made at the size the clip was
    // probed with, which the pages and thumbnails are planned for.
    if (QSize(decoded->width, decoded->height) != clip_.storedSize)
        return false;
    if (!filterOpen_ && !openFilter(error))
        return true;
    int code = filter_.push(decoded);
    if (code < 0) {
        fail(error, QStringLiteral("filter: ") + av::errorText(code));
        return true;
    }
    const av::Frame rgb = av::makeFrame();
    while ((code = filter_.pull(rgb.get())) >= 0) {
        PosterFrame poster = copyRows(rgb.get(), seconds);
        av_frame_unref(rgb.get());
        const double brightness = meanBrightness(poster);
        if (brightness > bestBrightness_) {
            bestBrightness_ = brightness;
            best_ = std::move(poster);
        }
        if (brightness >= kNearlyBlack)
            return true;
    }
    return false;
}

// Each keyframe is sent alone and drained, so that a decoder that holds frames back for
// reordering hands it over at once, and no frame between keyframes is decoded. Most clips end
// here with their first frame.
bool PosterSearch::keyframes(ClipError *error, const std::function<bool()> &cancelled)
{
    constexpr int kMostPackets = 4000; // a clip whose times say nothing still ends the search
    const AVStream *stream = input_->streams[stream_];
    const av::Packet packet = av::makePacket();
    const av::Frame frame = av::makeFrame();
    for (int n = 0; n < kMostPackets && !(cancelled && cancelled()); ++n) {
        if (av_read_frame(input_.get(), packet.get()) < 0)
            break;
        const bool key = packet->stream_index == stream_ && (packet->flags & AV_PKT_FLAG_KEY);
        const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const double seconds = time == AV_NOPTS_VALUE ? 0 : double(time) * av_q2d(stream->time_base) - start_;
        if (packet->stream_index == stream_ && seconds >= kPosterWindow && best_) {
            av_packet_unref(packet.get());
            break;
        }
        if (!key) {
            av_packet_unref(packet.get());
            continue;
        }
        avcodec_send_packet(decoder_.get(), packet.get()); // a damaged packet is skipped
        av_packet_unref(packet.get());
        avcodec_send_packet(decoder_.get(), nullptr);
        bool bright = false;
        while (avcodec_receive_frame(decoder_.get(), frame.get()) >= 0) {
            bright = bright || (take(frame.get(), error) && !pastWindow_ && bestBrightness_ >= kNearlyBlack);
            av_frame_unref(frame.get());
        }
        avcodec_flush_buffers(decoder_.get());
        if (bright || !error->reason.isEmpty())
            return true;
    }
    return false;
}

// Back to the clip's start for the search through every frame of the first second.
bool PosterSearch::rewind(ClipError *error)
{
    const AVStream *stream = input_->streams[stream_];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    pastWindow_ = false;
    if (av_seek_frame(input_.get(), stream_, start, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(decoder_.get());
        return true;
    }
    decoder_.reset();
    input_.reset();
    return open(error);
}

std::optional<PosterFrame> PosterSearch::run(ClipError *error, const std::function<bool()> &cancelled)
{
    if (!open(error))
        return std::nullopt;
    if (keyframes(error, cancelled))
        return error->reason.isEmpty() ? best_ : std::nullopt;
    if (!rewind(error))
        return std::nullopt;
    const av::Packet packet = av::makePacket();
    const av::Frame frame = av::makeFrame();
    bool done = false;
    bool flushing = false;
    while (!done) {
        if (cancelled && cancelled()) {
            *error = {QStringLiteral("Abgebrochen."), QStringLiteral("cancelled")};
            return std::nullopt;
        }
        if (!flushing) {
            const int read = av_read_frame(input_.get(), packet.get());
            if (read < 0) {
                flushing = true;
                avcodec_send_packet(decoder_.get(), nullptr);
            } else {
                if (packet->stream_index == stream_)
                    avcodec_send_packet(decoder_.get(), packet.get()); // a damaged packet is skipped
                av_packet_unref(packet.get());
            }
        }
        int code = 0;
        while (!done && (code = avcodec_receive_frame(decoder_.get(), frame.get())) >= 0) {
            done = take(frame.get(), error);
            av_frame_unref(frame.get());
        }
        if (flushing && code == AVERROR_EOF)
            break;
        if (flushing && code == AVERROR(EAGAIN))
            break;
    }
    if (!best_ && error->reason.isEmpty())
        fail(error, QStringLiteral("no frame could be decoded"));
    return best_;
}

} // namespace

std::optional<PosterFrame> makePoster(const QString &path, const ClipInfo &clip, ClipError *error,
                                      const std::function<bool()> &cancelled)
{
    *error = {};
    PosterSearch search(path, clip);
    std::optional<PosterFrame> poster = search.run(error, cancelled);
    if (poster)
        *error = {};
    return poster;
}

} // namespace vtm
