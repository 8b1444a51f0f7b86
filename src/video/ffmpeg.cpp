// SPDX-License-Identifier: GPL-3.0-or-later
#include "ffmpeg.h"

#include "videolog.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <QFile>

#include <cstdio>
#include <mutex>

namespace vtm::av {

// Closes the write handle only when one was opened, so an output whose avio_open2 failed, with pb
// still null, is freed all the same; avio_closep also sets pb to null before the context is freed.
void OutputClose::operator()(AVFormatContext *format) const
{
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
}

Frame makeFrame()
{
    // Throws std::bad_alloc rather than returning an empty owner, so callers use the frame without
    // a null check; makePacket below does the same for packets.
    Frame frame(av_frame_alloc());
    if (!frame)
        throw std::bad_alloc();
    return frame;
}

Packet makePacket()
{
    Packet packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

QString errorText(int code)
{
    // Zero-filled and of FFmpeg's maximum error text size, so the text stays terminated whatever
    // av_strerror writes into it.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

namespace {

int askInterrupt(void *opaque)
{
    // Called by FFmpeg with the opaque pointer that interruptOf stored; a nonzero result makes the
    // blocking read or write give up.
    return (*static_cast<const Interrupt *>(opaque))() ? 1 : 0;
}

AVIOInterruptCB interruptOf(const Interrupt *interrupt)
{
    // An absent or empty function yields no callback at all, so askInterrupt is only installed
    // where there is something to call; the pointer is kept raw, which is why the Interrupt must
    // outlive the context.
    if (!interrupt || !*interrupt)
        return {nullptr, nullptr};
    return {askInterrupt, const_cast<Interrupt *>(interrupt)};
}

} // namespace

namespace {

Input openWithoutStreamInfo(const QString &path, int *code, const Interrupt *interrupt)
{
    routeLogging();
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        throw std::bad_alloc();
    // Set before avformat_open_input, so the reads made while opening and reading the header can
    // already be cancelled.
    format->interrupt_callback = interruptOf(interrupt);
    const QByteArray name = QFile::encodeName(path);
    // Only plain files: a playlist or a reference movie must not make us open other files or
    // addresses that the user never gave us.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    *code = avformat_open_input(&format, name.constData(), nullptr, &options);
    // avformat_open_input leaves in the dictionary the options it did not use; they are freed here
    // on success and failure alike.
    av_dict_free(&options);
    if (*code < 0)
        return nullptr; // avformat_open_input frees the context on failure
    return Input(format);
}

// True when the best video stream, as the header alone describes it, has a codec, a positive size
// and either codec configuration in extradata or one of VP8, VP9 and AV1, which pass without it.
// An H.264 stream in MP4 with its avcC record at 1920x1080 passes; one with width 0 makes
// openInputLight run the full probe.
bool describesItsVideo(const AVFormatContext *format)
{
    const int best =
        av_find_best_stream(const_cast<AVFormatContext *>(format), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best < 0)
        return false;
    const AVCodecParameters *video = format->streams[best]->codecpar;
    return video->codec_id != AV_CODEC_ID_NONE && video->width > 0 && video->height > 0 &&
           (video->extradata_size > 0 || video->codec_id == AV_CODEC_ID_VP8 ||
            video->codec_id == AV_CODEC_ID_VP9 || video->codec_id == AV_CODEC_ID_AV1);
}

} // namespace

Input openInput(const QString &path, int *code, const Interrupt *interrupt)
{
    Input input = openWithoutStreamInfo(path, code, interrupt);
    if (!input)
        return nullptr;
    *code = avformat_find_stream_info(input.get(), nullptr);
    // On a failed probe the opened input is dropped here, closing the file, and code keeps the
    // probe's error.
    if (*code < 0)
        return nullptr;
    return input;
}

Input openInputLight(const QString &path, int *code, const Interrupt *interrupt)
{
    Input input = openWithoutStreamInfo(path, code, interrupt);
    if (!input || describesItsVideo(input.get()))
        return input;
    *code = avformat_find_stream_info(input.get(), nullptr);
    if (*code < 0)
        return nullptr;
    return input;
}

Input openInputUnprobed(const QString &path, int *code, const Interrupt *interrupt)
{
    return openWithoutStreamInfo(path, code, interrupt);
}

const AVInputFormat *guessFormat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray head = file.read(4096);
    const int size = int(head.size());
    // FFmpeg asks for this many zero bytes after the probe data; buf_size counts only the bytes
    // actually read.
    head.append(QByteArray(AVPROBE_PADDING_SIZE, '\0'));
    AVProbeData probe{};
    probe.buf = reinterpret_cast<unsigned char *>(head.data());
    probe.buf_size = size;
    probe.filename = "";
    int score = 0;
    const AVInputFormat *format = av_probe_input_format2(&probe, 1, &score);
    // A weaker guess gives nullptr rather than a demuxer chosen on thin evidence.
    return score >= AVPROBE_SCORE_EXTENSION ? format : nullptr;
}

Output openOutput(const QString &path, int *code, const Interrupt *interrupt)
{
    routeLogging();
    AVFormatContext *raw = nullptr;
    *code = avformat_alloc_output_context2(&raw, nullptr, "mp4", nullptr);
    if (*code < 0 || !raw)
        return nullptr;
    // From here the Output owns the context, so each early return below frees it through
    // OutputClose.
    Output output(raw);
    // Same source, same settings, same bytes: no library version or time stamps in the file.
    output->flags |= AVFMT_FLAG_BITEXACT;
    const QByteArray name = QFile::encodeName(path);
    // The index is moved to the front by opening the file again under this name.
    output->url = av_strdup(name.constData());
    if (!output->url)
        throw std::bad_alloc();
    // The same callback also goes to avio_open2, so opening the file and writing through pb can be
    // interrupted too.
    const AVIOInterruptCB callback = interruptOf(interrupt);
    output->interrupt_callback = callback; // also heard while the index is moved to the front
    *code = avio_open2(&output->pb, name.constData(), AVIO_FLAG_WRITE, &callback, nullptr);
    if (*code < 0)
        return nullptr;
    return output;
}

Codec openDecoder(const AVStream *stream, int threads, int *code, bool sliceOnly)
{
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder) {
        *code = AVERROR_DECODER_NOT_FOUND;
        return nullptr;
    }
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec)
        throw std::bad_alloc();
    *code = avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (*code < 0)
        return nullptr;
    // Like the thread settings, the packet time base is set before avcodec_open2, which reads
    // these fields when it opens the decoder.
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = threads;
    // Otherwise FFmpeg's default thread type applies.
    if (sliceOnly)
        codec->thread_type = FF_THREAD_SLICE;
    *code = avcodec_open2(codec.get(), decoder, nullptr);
    if (*code < 0)
        return nullptr;
    return codec;
}

namespace {

void logLine(void *object, int level, const char *format, va_list arguments)
{
    // Only warnings and worse pass; FFmpeg's levels grow less severe as their numbers grow.
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    // Asks av_log_format_line2 to put the component's name in front of the message; the line is
    // cut to the 1024-byte buffer.
    int prefix = 1;
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &prefix);
    // trimmed drops the trailing newline of FFmpeg's messages, and a line of whitespace alone is
    // not logged.
    const QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty())
        qCDebug(videoLog).noquote() << text;
}

} // namespace

void routeLogging()
{
    static std::once_flag once;
    // The callback is process-wide, and call_once installs it once however many threads get here
    // first; both open paths call this before FFmpeg logs anything of theirs.
    std::call_once(once, [] { av_log_set_callback(logLine); });
}

} // namespace vtm::av
