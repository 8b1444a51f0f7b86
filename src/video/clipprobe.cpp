// SPDX-License-Identifier: GPL-3.0-or-later
#include "clip.h"
#include "ffmpeg.h"
#include "h264sps.h"
#include "videolog.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <QFileInfo>
#include <QTimeZone>

#include <cmath>

namespace vtm {

int rotationFromMatrix(const int32_t matrix[9])
{
    // FFmpeg gives the counter-clockwise angle; a broken matrix gives NaN.
    const double angle = -av_display_rotation_get(matrix);
    if (!std::isfinite(angle))
        return 0;
    const int quarter = int(std::lround(angle / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

namespace {

ClipError failure(const QString &reason, const QString &path, const QString &detail)
{
    qCWarning(videoLog).noquote() << path << detail;
    return {reason, detail};
}

int streamRotation(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return 0;
    int32_t matrix[9];
    memcpy(matrix, data, sizeof matrix);
    return rotationFromMatrix(matrix);
}

QDateTime creationTimeOf(const AVDictionary *metadata)
{
    // Phones write the local time with its offset in Apple's key, and UTC in the common one.
    for (const char *key : {"com.apple.quicktime.creationdate", "creation_time"}) {
        const AVDictionaryEntry *entry = av_dict_get(metadata, key, nullptr, 0);
        if (!entry)
            continue;
        QDateTime time = QDateTime::fromString(QString::fromUtf8(entry->value), Qt::ISODateWithMs);
        // Cameras without a clock write the container's zero time, 1904 or 1970.
        if (time.isValid() && time.date().year() > 1980)
            return time;
    }
    return {};
}

bool namesLocation(const AVDictionary *metadata)
{
    const AVDictionaryEntry *entry = nullptr;
    while ((entry = av_dict_get(metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const QByteArray key = QByteArray(entry->key).toLower();
        if (key.contains("location") || key.contains("xyz") || key.contains("gps"))
            return true;
    }
    return false;
}

// A cut MP4 keeps its index at the front and lacks the samples it points to.
bool samplesBeyondEnd(AVStream *stream, qint64 fileSize)
{
    const int count = avformat_index_get_entries_count(stream);
    for (int i = count - 1; i >= 0 && i >= count - 4; --i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (entry && entry->pos >= 0 && entry->pos + entry->size > fileSize)
            return true;
    }
    return false;
}

double durationOf(const AVFormatContext *format, const AVStream *stream)
{
    if (stream->duration > 0 && stream->time_base.num > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (format->duration > 0)
        return double(format->duration) / AV_TIME_BASE;
    return 0;
}

// The H.264 sequence of a MOV or MP4 clip in plain 8-bit 4:2:0, read from its avcC record. FFmpeg
// would decode the first frame to learn the same, which for a phone clip's keyframe takes longer
// than making its poster. Anything else goes through FFmpeg's stream probe.
std::optional<H264Sequence> plainAvcSequence(const AVFormatContext *format)
{
    if (!QByteArray(format->iformat->name).startsWith("mov,mp4"))
        return std::nullopt;
    const int best =
        av_find_best_stream(const_cast<AVFormatContext *>(format), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (best < 0)
        return std::nullopt;
    const AVCodecParameters *video = format->streams[best]->codecpar;
    if (video->codec_id != AV_CODEC_ID_H264 || video->extradata_size <= 0)
        return std::nullopt;
    std::optional<H264Sequence> sequence =
        readAvcSequence(QByteArray(reinterpret_cast<const char *>(video->extradata), video->extradata_size));
    if (!sequence || sequence->chromaFormat > 1 || sequence->bitDepth != 8)
        return std::nullopt;
    return sequence;
}

// An int, not FFmpeg's enum: a stream may state any number there.
HdrTransfer transferOf(int transfer)
{
    if (transfer == AVCOL_TRC_ARIB_STD_B67)
        return HdrTransfer::Hlg;
    if (transfer == AVCOL_TRC_SMPTE2084)
        return HdrTransfer::Pq;
    return HdrTransfer::None;
}

} // namespace

std::optional<ClipInfo> probeClip(const QString &path, ClipError *error)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        *error = failure(QStringLiteral("Die Datei ist nicht vorhanden oder nicht lesbar."), path,
                         QStringLiteral("missing"));
        return std::nullopt;
    }
    if (file.size() == 0) {
        *error = failure(QStringLiteral("Die Datei ist leer."), path, QStringLiteral("empty"));
        return std::nullopt;
    }
    int code = 0;
    av::Input input = av::openInputUnprobed(path, &code);
    std::optional<H264Sequence> sequence;
    if (input && !(sequence = plainAvcSequence(input.get())) &&
        (code = avformat_find_stream_info(input.get(), nullptr)) < 0)
        input.reset();
    if (!input) {
        // A container we know by its first bytes that still cannot be opened was cut off or
        // damaged (an MP4 without its index at the end); anything else is no clip at all.
        const QString reason = av::guessFormat(path)
                                   ? QStringLiteral("Das Video ist unvollständig oder beschädigt.")
                                   : QStringLiteral("Die Datei ist kein lesbares Video.");
        *error = failure(reason, path, av::errorText(code));
        return std::nullopt;
    }

    const int videoIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audioIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A cover picture inside a sound file is no clip either.
    const bool coverOnly =
        videoIndex >= 0 && (input->streams[videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC);
    if (videoIndex < 0 || coverOnly) {
        const QString reason = audioIndex >= 0 ? QStringLiteral("Die Datei enthält nur Ton und kein Bild.")
                                               : QStringLiteral("Die Datei enthält kein Video.");
        *error = failure(reason, path, QStringLiteral("no video stream"));
        return std::nullopt;
    }

    AVStream *video = input->streams[videoIndex];
    const AVCodecParameters *parameters = video->codecpar;
    ClipInfo info;
    info.container = input->iformat->name;
    info.videoCodec = avcodec_get_name(parameters->codec_id);
    if (audioIndex >= 0)
        info.audioCodec = avcodec_get_name(input->streams[audioIndex]->codecpar->codec_id);
    const auto pixelFormat = AVPixelFormat(parameters->format);
    if (const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(pixelFormat)) {
        info.pixelFormat = descriptor->name;
        info.bitDepth = descriptor->comp[0].depth;
    }
    info.profile = parameters->profile;
    info.storedSize = QSize(parameters->width, parameters->height);
    info.rotation = streamRotation(video);
    info.seconds = durationOf(input.get(), video);
    info.hdr = transferOf(parameters->color_trc);
    if (sequence) {
        // As FFmpeg's decoder would set them: the stream's own statements before the container's.
        const bool full =
            sequence->signalType ? sequence->fullRange : parameters->color_range == AVCOL_RANGE_JPEG;
        info.pixelFormat = full ? "yuvj420p" : "yuv420p";
        info.bitDepth = 8;
        info.profile = sequence->profile;
        info.storedSize = QSize(sequence->width, sequence->height);
        if (sequence->colourDescription)
            info.hdr = transferOf(sequence->transfer);
    }
    info.creationTime = creationTimeOf(input->metadata);
    info.hasLocation = namesLocation(input->metadata);
    for (unsigned i = 0; i < input->nb_streams; ++i)
        if (int(i) != videoIndex && int(i) != audioIndex)
            info.hasOtherStreams = true;

    const int width = info.storedSize.width(), height = info.storedSize.height();
    if (width < 2 || height < 2 || width > kMaxClipSide || height > kMaxClipSide ||
        qint64(width) * height > kMaxClipPixels) {
        *error = failure(
            QStringLiteral("Das Video hat unmögliche Abmessungen (%1 × %2 Pixel).").arg(width).arg(height),
            path, QStringLiteral("size %1x%2").arg(width).arg(height));
        return std::nullopt;
    }
    if (!(info.seconds > 0)) {
        *error = failure(QStringLiteral("Das Video hat keine Länge (0 Sekunden)."), path,
                         QStringLiteral("zero duration"));
        return std::nullopt;
    }
    if (samplesBeyondEnd(video, file.size())) {
        *error = failure(QStringLiteral("Das Video ist unvollständig: die Datei endet vor dem letzten Bild."),
                         path, QStringLiteral("index points beyond the end of the file"));
        return std::nullopt;
    }
    return info;
}

} // namespace vtm
