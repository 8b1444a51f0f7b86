// SPDX-License-Identifier: GPL-3.0-or-later
#include "webvideo.h"

#include "videolog.h"
#include "webvideojob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vtm {

namespace detail {

// The interrupt captures only a copy of the `cancelled` callback, not the job itself, so FFmpeg
// can hold and call it on its own; with no callback set it always answers false.
VideoJob::VideoJob(const QString &source, const ClipInfo &clip, const WebVideoSettings &settings,
                   const VideoProgress &progress)
    : source_(source), clip_(clip), settings_(settings), progress_(progress),
      interrupt_([cancelled = progress.cancelled] { return cancelled && cancelled(); })
{
}

void VideoJob::reached(int64_t timestamp, AVRational timeBase)
{
    // No report without a listener or for a packet without a timestamp, and none for a clip of no
    // length, which would otherwise divide by zero below.
    if (!progress_.fraction || timestamp == AV_NOPTS_VALUE || clip_.seconds <= 0)
        return;
    const double seconds = double(timestamp) * av_q2d(timeBase);
    // The first timestamp seen counts as the start, so a clip whose streams begin late still
    // reports from zero: start 1.5 s, clip 10 s and a packet at 6.5 s give 0.5.
    if (start_ < 0)
        start_ = seconds;
    const double fraction = std::clamp((seconds - start_) / clip_.seconds, 0.0, 1.0);
    // Because `reported_` starts at -1, the first call always reports; after that only steps of
    // half a percent or more do, and a packet with an earlier timestamp never moves the bar back.
    if (fraction - reported_ >= 0.005) {
        reported_ = fraction;
        progress_.fraction(fraction);
    }
}

// Each fail method sets the German message the user sees plus the technical detail, and returns
// false so that a caller can end with `return job.failRead(...)`.
bool VideoJob::failRead(ClipError *error, const QString &detail) const
{
    *error = {QStringLiteral("Das Video ist unvollständig oder beschädigt."), detail};
    return false;
}

bool VideoJob::failWrite(ClipError *error, const QString &detail) const
{
    *error = {QStringLiteral("Die Videodatei kann nicht geschrieben werden."), detail};
    return false;
}

bool VideoJob::failEncode(ClipError *error, const QString &detail) const
{
    *error = {QStringLiteral("Das Video kann nicht umgewandelt werden."), detail};
    return false;
}

av::Output openWebVideoOutput(const VideoJob &job, const AVFormatContext *input, const QString &path,
                              ClipError *error)
{
    int code = 0;
    // Passing the job's interrupt lets a cancel break off a write that is blocked on the file.
    av::Output output = av::openOutput(path, &code, &job.interrupt());
    if (!output) {
        job.failWrite(error, av::errorText(code));
        // The false from failWrite is dropped here; the null output is the failure signal and
        // `error` holds the reason.
        return nullptr;
    }
    // Phones write where a clip was taken (the ©xyz atom and Apple's location keys), and serial
    // numbers beside it; none of it is published unless the user keeps positions.
    if (!job.settings().removeLocation)
        av_dict_copy(&output->metadata, input->metadata, 0);
    return output;
}

bool writeWebVideoHeader(const VideoJob &job, AVFormatContext *output, ClipError *error)
{
    AVDictionary *options = nullptr;
    // With +faststart the MP4 muxer moves the moov index to the front when the trailer is written,
    // so a browser can start playing before the whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int code = avformat_write_header(output, &options);
    av_dict_free(&options);
    // On success this returns true without touching `error`.
    return code >= 0 || job.failWrite(error, av::errorText(code));
}

bool finishWebVideo(const VideoJob &job, AVFormatContext *output, ClipError *error)
{
    const int code = av_write_trailer(output);
    if (code < 0)
        return job.failWrite(error, av::errorText(code));
    // The trailer can succeed while an earlier buffered write failed, for example on a full disk;
    // that error stays in `pb->error` and is checked separately.
    if (output->pb && output->pb->error < 0)
        return job.failWrite(error, av::errorText(output->pb->error));
    return true;
}

void copyDisplayMatrix(const AVStream *from, AVStream *to)
{
    size_t size = 0;
    // The display matrix carries the clip's rotation; a remuxed stream without it would play
    // sideways. A clip without one gets none.
    const uint8_t *matrix = av_stream_get_side_data(from, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix)
        return;
    // The copy takes its size from the source, so the matrix is carried over byte for byte.
    uint8_t *copy = av_stream_new_side_data(to, AV_PKT_DATA_DISPLAYMATRIX, size);
    if (!copy)
        throw std::bad_alloc();
    memcpy(copy, matrix, size);
}

} // namespace detail

WebVideoResult makeWebVideo(const QString &source, const ClipInfo &clip, const QString &target,
                            const WebVideoSettings &settings, const VideoProgress &progress)
{
    // Written beside the target and renamed at the end, so that a failed, cancelled or killed
    // run never leaves a half video under the real name.
    const QString part = target + QStringLiteral(".part");
    // Clears a `.part` file left behind by an earlier killed run.
    QFile::remove(part);
    detail::VideoJob job(source, clip, settings, progress);
    WebVideoResult result;
    bool written = false;
    // A remux copies the streams, so the size stays the clip's own; only an encode scales to the
    // box.
    if (canRemux(clip, settings)) {
        result.outcome = WebVideoOutcome::Remuxed;
        result.size = clip.uprightSize();
        written = detail::remuxClip(job, part, &result.error);
    } else {
        result.outcome = WebVideoOutcome::Encoded;
        result.size = webVideoSize(clip.uprightSize(), settings.bound);
        written = detail::encodeClip(job, part, result.size, &result.error);
    }
    // A finished file is still thrown away if the user cancelled meanwhile. QFile::rename does not
    // overwrite an existing file, which is why the target is removed first.
    if (written && !job.cancelled()) {
        QFile::remove(target);
        if (QFile::rename(part, target))
            return result;
        // A failed rename becomes a write error and falls through to the cleanup below.
        job.failWrite(&result.error, QStringLiteral("rename failed"));
    }
    QFile::remove(part);
    // Cancellation outranks any error: the result is reset so that no error and no size are
    // reported.
    if (job.cancelled()) {
        result = {WebVideoOutcome::Cancelled, {}, {}};
        return result;
    }
    // Only real failures are logged, with the source path and the technical detail.
    qCWarning(videoLog).noquote() << source << result.error.detail;
    result.outcome = WebVideoOutcome::Failed;
    return result;
}

} // namespace vtm
