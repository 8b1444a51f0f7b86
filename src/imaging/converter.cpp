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
    std::size_t index; // in the caller's list
    QSize size;        // in stored orientation
    QImage resized;    // before colour conversion and turning upright
};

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
    const auto stored = [&](QSize size) { return header->swapsAxes() ? size.transposed() : size; };

    std::vector<QString> errors(targets.size());
    std::vector<PlannedTarget> planned;
    QSize minimum(1, 1); // in stored orientation
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ConversionTarget &t = targets[i];
        const QSize size = t.sizeFor ? t.sizeFor(upright) : QSize();
        if (size.width() < 1 || size.height() < 1 ||
            qint64(size.width()) * size.height() > kMaxPicturePixels) {
            errors[i] = QStringLiteral("Die Zielgröße %1 × %2 für \"%3\" ist nicht möglich.")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(t.path);
            continue;
        }
        planned.push_back({i, stored(size), {}});
        minimum = minimum.expandedTo(planned.back().size * kDecodeMargin);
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

    // Largest first, so that a smaller target can be made from a larger one's result when that
    // still has twice its pixels each way: the quality stays, the work shrinks.
    std::sort(planned.begin(), planned.end(), [](const PlannedTarget &a, const PlannedTarget &b) {
        return qint64(a.size.width()) * a.size.height() > qint64(b.size.width()) * b.size.height();
    });
    for (std::size_t n = 0; n < planned.size(); ++n) {
        PlannedTarget &p = planned[n];
        const QImage *from = &picture->image;
        for (std::size_t k = 0; k < n; ++k) {
            const QImage &done = planned[k].resized;
            if (!done.isNull() && done.width() >= p.size.width() * kDecodeMargin &&
                done.height() >= p.size.height() * kDecodeMargin && done.width() < from->width())
                from = &done;
        }
        p.resized = resizeExact(*from, p.size);
        const QString &path = targets[p.index].path;
        if (p.resized.isNull()) {
            errors[p.index] = QStringLiteral("Für \"%1\" reicht der Arbeitsspeicher nicht.").arg(path);
            continue;
        }
        QImage image = p.resized;
        if (picture->colorSpace.isValid()) {
            image.setColorSpace(picture->colorSpace);
            image.convertToColorSpace(QColorSpace::SRgb);
        }
        image = orientUpright(image, header->orientation);
        writeJpeg(image, path, targets[p.index].quality, &errors[p.index], targets[p.index].exifSegment);
    }

    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!errors[i].isEmpty()) {
            report.failedTargets << targets[i].path;
            report.targetErrors << errors[i];
        }
    }
    return report;
}

} // namespace vtm
