#include "converter.h"

#include "decoder.h"
#include "jpegwriter.h"
#include "picture.h"
#include "resample.h"

#include <algorithm>
#include <ctime>

namespace vtm {
namespace {

// The decoder's scale is the smallest that still covers the largest target: the Lanczos filter
// then has at least one source pixel per output pixel, and the quality figures over the photo
// corpus show no gain from decoding more.
constexpr int kDecodeMargin = 1;
// A smaller target is made from a larger one's result when that still has this many pixels per
// output pixel each way: the quality stays, the work shrinks.
constexpr int kReuseMargin = 2;

struct PlannedTarget {
    std::size_t index; // in the caller's list
    QSize size;        // in stored orientation
    QImage resized;    // before colour conversion and turning upright
};

struct Plan {
    std::vector<PlannedTarget> targets; // largest first
    std::vector<QString> errors;        // per caller's target
    QSize minimum{1, 1};                // what the decoder must deliver, stored orientation
};

Plan planTargets(const PictureHeader &header, const std::vector<ConversionTarget> &targets)
{
    Plan plan;
    plan.errors.resize(targets.size());
    const QSize upright = header.uprightSize();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const ConversionTarget &t = targets[i];
        const QSize size = t.sizeFor ? t.sizeFor(upright) : QSize();
        if (size.width() < 1 || size.height() < 1 ||
            qint64(size.width()) * size.height() > kMaxPicturePixels) {
            plan.errors[i] = QStringLiteral("Die Zielgröße %1 × %2 für \"%3\" ist nicht möglich.")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(t.path);
            continue;
        }
        const QSize stored = header.swapsAxes() ? size.transposed() : size;
        plan.targets.push_back({i, stored, {}});
        plan.minimum = plan.minimum.expandedTo(stored * kDecodeMargin);
    }
    std::sort(plan.targets.begin(), plan.targets.end(), [](const PlannedTarget &a, const PlannedTarget &b) {
        return qint64(a.size.width()) * a.size.height() > qint64(b.size.width()) * b.size.height();
    });
    return plan;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Resizes `from` to `out`, first averaging whole blocks where it is more than twice as large.
bool shrink(const QImage &from, QImage &out, ConversionMemory &memory)
{
    const int factor = boxFactor(from.size(), out.size());
    if (factor <= 1)
        return resizeInto(from, out, memory.row);
    QImage boxed = rgbImageIn(memory.boxed, boxShrunkSize(from.size(), factor));
    if (boxed.isNull())
        return false;
    boxShrink(from, factor, boxed);
    return resizeInto(boxed, out, memory.row);
}

} // namespace

ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                JpegDecoder jpegDecoder)
{
    ConversionMemory memory;
    return convertPicture(source, targets, memory, jpegDecoder);
}

ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                ConversionMemory &memory, JpegDecoder jpegDecoder)
{
    ConversionReport report;
    qint64 clock = threadCpuNs();
    const auto lap = [&clock](qint64 &into) {
        const qint64 now = threadCpuNs();
        into += now - clock;
        clock = now;
    };
    const std::optional<PictureHeader> header = readPictureHeader(source, &report.error);
    if (!header)
        return report;
    Plan plan = planTargets(*header, targets);
    std::vector<QString> &errors = plan.errors;

    std::optional<DecodedPicture> picture;
    if (!plan.targets.empty()) {
        picture = decodePicture(source, *header, plan.minimum, memory.decoded, &report.error, jpegDecoder);
        lap(report.cost.decodeNs);
        if (!picture)
            return report; // nothing is written for a picture that cannot be read
        report.cost.decodedPixels = qint64(picture->image.width()) * picture->image.height();
    }
    report.decoded = true;
    report.error.clear();
    report.sourceSize = header->uprightSize();

    if (memory.resized.size() < plan.targets.size())
        memory.resized.resize(plan.targets.size());
    for (std::size_t n = 0; n < plan.targets.size(); ++n) {
        PlannedTarget &p = plan.targets[n];
        const QImage *from = &picture->image;
        for (std::size_t k = 0; k < n; ++k) {
            const QImage &done = plan.targets[k].resized;
            if (!done.isNull() && done.width() >= p.size.width() * kReuseMargin &&
                done.height() >= p.size.height() * kReuseMargin && done.width() < from->width())
                from = &done;
        }
        const QString &path = targets[p.index].path;
        p.resized = from->size() == p.size ? *from : rgbImageIn(memory.resized[n], p.size);
        if (p.resized.isNull() || (from->size() != p.size && !shrink(*from, p.resized, memory))) {
            p.resized = QImage();
            errors[p.index] = QStringLiteral("Für \"%1\" reicht der Arbeitsspeicher nicht.").arg(path);
            continue;
        }
        QImage image =
            p.resized; // converted on a copy of its own, so smaller targets start from the original colours
        if (picture->colorSpace.isValid()) {
            image.setColorSpace(picture->colorSpace);
            image.convertToColorSpace(QColorSpace::SRgb);
        }
        image = orientUpright(image, header->orientation);
        lap(report.cost.resizeNs);
        writeJpeg(image, path, targets[p.index].quality, &errors[p.index], &memory.encoded,
                  targets[p.index].exifSegment);
        lap(report.cost.encodeNs);
    }

    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!errors[i].isEmpty()) {
            report.failedTargets << targets[i].path;
            report.targetErrors << errors[i];
        }
    }
    return report;
}

qint64 conversionMemoryNeed(const QString &source, const std::vector<ConversionTarget> &targets)
{
    const std::optional<PictureHeader> header = readPictureHeader(source);
    if (!header)
        return 0;
    const Plan plan = planTargets(*header, targets);
    if (plan.targets.empty())
        return 0;
    const int d = header->format == "jpeg" ? jpegReduction(header->storedSize, plan.minimum) : 1;
    const QSize decoded((header->storedSize.width() + d - 1) / d, (header->storedSize.height() + d - 1) / d);
    qint64 bytes = qint64(paddedRowBytes(decoded.width())) * decoded.height();
    if (header->format != "jpeg")
        bytes +=
            qint64(decoded.width()) * decoded.height() * 8; // the reader's own image, up to 16 bits a channel
    else if (header->progressive)
        bytes += header->coefficientBlocks * 64 * 2;
    for (const PlannedTarget &t : plan.targets)
        bytes += qint64(paddedRowBytes(t.size.width())) * t.size.height() * 2; // result and its encoding
    return bytes;
}

} // namespace vtm
