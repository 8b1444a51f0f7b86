// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipsource.h"

#include "galleryplan.h"
#include "imaging/picture.h"
#include "imaging/picturetypes.h"
#include "video/poster.h"

#include <QImage>

namespace vtm {
namespace {

// The poster's rows seen as an image; they stay the poster's.
QImage viewOf(const PosterFrame &poster)
{
    // The image points into poster.rgb without copying it, so it is only valid while that
    // PosterFrame lives; bytesPerLine lets rows carry padding beyond width × 3 bytes.
    return QImage(reinterpret_cast<const uchar *>(poster.rgb.constData()), poster.size.width(),
                  poster.size.height(), poster.bytesPerLine, QImage::Format_RGB888);
}

} // namespace

QString clipReason(const QString &path, const ClipError &error)
{
    // Both values go in one arg call, so a "%2" inside the path is not read again as a
    // placeholder.
    return QStringLiteral("Das Video \"%1\" kann nicht verwendet werden. %2").arg(path, error.reason);
}

ConversionReport convertClipPoster(const QString &source, const ClipInfo &clip,
                                   const std::vector<ConversionTarget> &targets, ConversionMemory &memory)
{
    ConversionReport report;
    ClipError error;
    // When no poster can be made, the report keeps its default fields and only gains the sentence
    // built from the video's reason.
    const std::optional<PosterFrame> poster = makePoster(source, clip, &error);
    if (!poster) {
        report.error = clipReason(source, error);
        return report;
    }
    // The whole report is replaced here, and the borrowed image lives only within this expression,
    // while the poster is still in scope.
    report = convertDecodedPicture(viewOf(*poster), targets, memory); // reads the rows once
    // An undecoded report gets the memory sentence, overwriting any error text the converter put
    // in it.
    if (!report.decoded)
        report.error = QStringLiteral("Für das Standbild des Videos \"%1\" reicht der Arbeitsspeicher nicht.")
                           .arg(source);
    return report;
}

QImage clipPosterImage(const QString &path)
{
    ClipError error;
    // The probe comes first because makePoster needs its ClipInfo; every failure reason is dropped
    // and the caller only sees a null image.
    const std::optional<ClipInfo> clip = probeClip(path, &error);
    std::optional<PosterFrame> poster;
    if (clip)
        poster = makePoster(path, *clip, &error);
    if (!poster)
        return {};
    // copy() gives the image its own pixels, because the poster's buffer is freed when poster goes
    // out of scope at return.
    return viewOf(*poster).copy();
}

std::optional<ClipInfo> probeClipNamed(const QString &source, QString *error)
{
    ClipError clipError;
    std::optional<ClipInfo> clip = probeClip(source, &clipError);
    // error may be null and is only written on failure; on success it keeps whatever the caller
    // had put in it.
    if (!clip && error)
        *error = clipReason(source, clipError);
    return clip;
}

WebVideoSettings webVideoSettings(const GalleryPlan &plan)
{
    WebVideoSettings settings;
    // Only a positive plan height sets the bound, with width 0; otherwise the bound keeps its
    // default.
    if (plan.copy.height > 0)
        settings.bound = {0, plan.copy.height};
    settings.quality = plan.copy.quality;
    settings.removeLocation = plan.removeGps;
    return settings;
}

QByteArray webVideoShaping(const WebVideoSettings &settings)
{
    // Every setting ends up in the text: for example, bound {0, 1080} adds "box=0x1080", and
    // location removal appends " without location".
    return "web video h264 crf=" + QByteArray::number(crfForQuality(settings.quality)) + ' ' +
           settings.preset + " box=" + QByteArray::number(settings.bound.width()) + 'x' +
           QByteArray::number(settings.bound.height()) + (settings.removeLocation ? " without location" : "");
}

bool readableSource(const QString &path, QString *error)
{
    // Files that are not clips are judged by their picture header alone, and clips by their probe.
    if (!isClipFile(path))
        return readPictureHeader(path, error).has_value();
    return probeClipNamed(path, error).has_value();
}

std::optional<PictureMetadata> readSourceMetadata(const QString &path, QString *error)
{
    if (!isClipFile(path))
        return readPictureMetadata(path, error);
    const std::optional<ClipInfo> clip = probeClipNamed(path, error);
    if (!clip)
        return std::nullopt;
    PictureMetadata metadata;
    // Only the capture time and the GPS flag come from the clip; every other field keeps its
    // default.
    metadata.captured = clip->creationTime;
    metadata.hasGps = clip->hasLocation;
    return metadata;
}

} // namespace vtm
