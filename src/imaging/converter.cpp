#include "converter.h"

#include "decoder.h"
#include "jpegwriter.h"
#include "picture.h"
#include "resample.h"

#include <algorithm>

namespace vtm {
namespace {

// Decoding at twice the largest target leaves the resampler enough pixels to average.
constexpr int kDecodeMargin = 2;

struct PlannedTarget {
    const ConversionTarget *target;
    QSize upright;
};

void failTarget(ConversionReport &report, const QString &path, const QString &reason)
{
    report.failedTargets << path;
    report.targetErrors << reason;
}

} // namespace

ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets)
{
    return convertPicture(source, targets, JpegDecoder::TurboJpeg);
}

ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                JpegDecoder jpegDecoder)
{
    ConversionReport report;
    const std::optional<PictureHeader> header = readPictureHeader(source, &report.error);
    if (!header)
        return report;
    const QSize upright = header->uprightSize();

    std::vector<PlannedTarget> planned;
    QSize minimum(1, 1); // in stored orientation
    for (const ConversionTarget &t : targets) {
        const QSize size = t.sizeFor ? t.sizeFor(upright) : QSize();
        if (size.width() < 1 || size.height() < 1 ||
            qint64(size.width()) * size.height() > kMaxPicturePixels) {
            failTarget(report, t.path,
                       QStringLiteral("Die Zielgröße %1 × %2 für \"%3\" ist nicht möglich.")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(t.path));
            continue;
        }
        planned.push_back({&t, size});
        const QSize stored = header->swapsAxes() ? size.transposed() : size;
        minimum = minimum.expandedTo(stored * kDecodeMargin);
    }

    std::optional<DecodedPicture> picture;
    if (!planned.empty()) {
        picture = decodePicture(source, *header, minimum, &report.error, jpegDecoder);
        if (!picture)
            return report; // nothing is written for a picture that cannot be read
    }
    report.decoded = true;
    report.error.clear();
    report.sourceSize = upright;

    for (const PlannedTarget &p : planned) {
        const QSize stored = header->swapsAxes() ? p.upright.transposed() : p.upright;
        QImage image = resizeExact(picture->image, stored);
        if (image.isNull()) {
            failTarget(report, p.target->path,
                       QStringLiteral("Für \"%1\" reicht der Arbeitsspeicher nicht.").arg(p.target->path));
            continue;
        }
        if (picture->colorSpace.isValid()) {
            image.setColorSpace(picture->colorSpace);
            image.convertToColorSpace(QColorSpace::SRgb);
        }
        image = orientUpright(image, header->orientation);
        QString error;
        if (!writeJpeg(image, p.target->path, p.target->quality, &error))
            failTarget(report, p.target->path, error);
    }
    return report;
}

} // namespace vtm
