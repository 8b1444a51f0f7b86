// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter.h"

#include "decoder.h"
#include "jpegwriter.h"
#include "picture.h"
#include "resample.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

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
    int from = -1;     // the earlier target it is made from; -1: made while decoding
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
                                 .arg(t.displayPath());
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

// The stages that make one target from the rows of a larger picture: an exact block average
// first where it is more than twice as large, then the Lanczos filter.
class TargetRows {
public:
    bool start(QSize from, QImage &out, TargetMemory &memory)
    {
        const int factor = boxFactor(from, out.size());
        m_boxed = factor > 1;
        if (!m_resize.start(m_boxed ? boxShrunkSize(from, factor) : from, out, memory.window))
            return false;
        return !m_boxed || m_box.start(from, factor, m_resize, memory.boxed);
    }
    RowSink &input() { return m_boxed ? static_cast<RowSink &>(m_box) : m_resize; }
    bool complete() const { return m_resize.complete(); }

private:
    BoxRows m_box;
    RowResizer m_resize;
    bool m_boxed = false;
};

// Hands the decoded rows to every target made while decoding; the others are made afterwards
// from a larger target's result, where that keeps the quality and saves work.
class DecodingTargets final : public PictureRows {
public:
    DecodingTargets(Plan &plan, ConversionMemory &memory, qint64 *resizeNs)
        : m_plan(plan), m_memory(memory), m_resizeNs(resizeNs)
    {
    }

    bool begin(QSize size) override
    {
        decoded = size;
        m_chains.clear();
        m_chains.reserve(m_plan.targets.size());
        for (std::size_t n = 0; n < m_plan.targets.size(); ++n) {
            PlannedTarget &p = m_plan.targets[n];
            p.from = -1;
            int width = size.width();
            for (std::size_t k = 0; k < n; ++k) {
                const PlannedTarget &done = m_plan.targets[k];
                if (!done.resized.isNull() && done.size.width() >= p.size.width() * kReuseMargin &&
                    done.size.height() >= p.size.height() * kReuseMargin && done.size.width() < width) {
                    p.from = int(k);
                    width = done.size.width();
                }
            }
            p.resized = rgbImageIn(m_memory.targets[n].resized, p.size);
            if (p.resized.isNull())
                continue;
            if (p.from < 0) {
                m_chains.emplace_back(std::make_unique<TargetRows>());
                if (!m_chains.back()->start(size, p.resized, m_memory.targets[n])) {
                    m_chains.pop_back();
                    p.resized = QImage();
                }
            }
        }
        // A single target takes the decoder's rows straight into its own memory.
        m_row = nullptr;
        if (m_chains.size() != 1)
            m_row = m_memory.decoded.reserve(std::size_t(paddedRowBytes(size.width())));
        return m_chains.size() == 1 || m_row;
    }

    uchar *nextRow() override { return m_chains.size() == 1 ? m_chains.front()->input().nextRow() : m_row; }

    void rowDone() override
    {
        const qint64 start = m_resizeNs ? threadCpuNs() : 0;
        if (m_chains.size() == 1) {
            m_chains.front()->input().rowDone();
        } else {
            const std::size_t bytes = std::size_t(decoded.width()) * 3;
            for (const auto &chain : m_chains) {
                RowSink &in = chain->input();
                std::memcpy(in.nextRow(), m_row, bytes);
                in.rowDone();
            }
        }
        if (m_resizeNs)
            *m_resizeNs += threadCpuNs() - start;
    }

    // Every target made while decoding got all its rows.
    bool complete() const
    {
        return std::all_of(m_chains.begin(), m_chains.end(), [](const auto &c) { return c->complete(); });
    }

    QSize decoded;

private:
    Plan &m_plan;
    ConversionMemory &m_memory;
    qint64 *m_resizeNs;
    std::vector<std::unique_ptr<TargetRows>> m_chains;
    uchar *m_row = nullptr;
};

// Makes `out` from a whole earlier result.
bool shrink(const QImage &from, QImage &out, TargetMemory &memory)
{
    TargetRows rows;
    if (from.isNull() || !rows.start(from.size(), out, memory))
        return false;
    RowSink &in = rows.input();
    const std::size_t bytes = std::size_t(from.width()) * 3;
    for (int y = 0; y < from.height(); ++y) {
        std::memcpy(in.nextRow(), from.constScanLine(y), bytes);
        in.rowDone();
    }
    return rows.complete();
}

// Adds the thread's CPU time since the last lap to a stage's figure.
class CpuLap {
public:
    void operator()(qint64 &into) const
    {
        const qint64 now = threadCpuNs();
        into += now - m_clock;
        m_clock = now;
    }

private:
    mutable qint64 m_clock = threadCpuNs();
};

// Turns the planned targets upright, into sRGB, and writes them with their extras.
void writeTargets(Plan &plan, const std::vector<ConversionTarget> &targets, const ColourTransform *colour,
                  int orientation, ConversionMemory &memory, ConversionReport &report, const CpuLap &lap)
{
    std::vector<QString> &errors = plan.errors;
    std::vector<bool> encoded(targets.size()); // had pixels to encode
    for (std::size_t n = 0; n < plan.targets.size(); ++n) {
        PlannedTarget &p = plan.targets[n];
        const QString path = targets[p.index].displayPath();
        if (!p.resized.isNull() && p.from >= 0 &&
            !shrink(plan.targets[std::size_t(p.from)].resized, p.resized, memory.targets[n]))
            p.resized = QImage();
        if (p.resized.isNull()) {
            errors[p.index] = QStringLiteral("Für \"%1\" reicht der Arbeitsspeicher nicht.").arg(path);
            continue;
        }
        QImage image = p.resized;
        if (colour) {
            image = image.copy(); // the result stays in the original colours for smaller targets
            colour->applyInPlace(image);
        }
        image = orientUpright(image, orientation);
        lap(report.cost.resizeNs);
        const ConversionTarget &target = targets[p.index];
        encoded[p.index] = true;
        if (!target.path.isEmpty())
            writeJpeg(image, target.path, target.quality, &errors[p.index], &memory.encoded,
                      target.exifSegment);
        lap(report.cost.encodeNs);
        const EmbeddedMetadata metadata{exifTiffBlock(target.exifSegment), {}};
        for (const ExtraOutput &extra : target.extras) {
            QString error;
            if (!writeExtraOutput(image, extra, target.quality, metadata, &error)) {
                report.failedTargets.append({extra.path, error});
            }
        }
        lap(report.cost.extraEncodeNs);
    }

    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!errors[i].isEmpty() && !targets[i].path.isEmpty()) {
            report.failedTargets.append({targets[i].path, errors[i]});
        }
        if (!encoded[i]) {
            // Made from the same pixels, they cannot be made without them either.
            for (const ExtraOutput &extra : targets[i].extras) {
                report.failedTargets.append({extra.path, errors[i]});
            }
        }
    }
}

} // namespace

QString ConversionTarget::displayPath() const
{
    return path.isEmpty() && !extras.empty() ? extras.front().path : path;
}

const Failure *ConversionReport::failureOf(const QString &path) const
{
    for (const Failure &failure : failedTargets) {
        if (failure.path == path)
            return &failure;
    }
    return nullptr;
}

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
    const CpuLap lap;
    const std::optional<PictureHeader> header = readPictureHeader(source, &report.error);
    if (!header)
        return report;
    Plan plan = planTargets(*header, targets);

    if (memory.targets.size() < plan.targets.size())
        memory.targets.resize(plan.targets.size());
    qint64 streamedResizeNs = 0;
    DecodingTargets decoding(plan, memory, memory.splitStageTimes ? &streamedResizeNs : nullptr);
    SharedColourTransform colour;
    if (!plan.targets.empty()) {
        const bool read =
            decodePictureRows(source, *header, plan.minimum, decoding, &colour, &report.error, jpegDecoder);
        lap(report.cost.decodeNs);
        report.cost.decodeNs -= streamedResizeNs;
        report.cost.resizeNs += streamedResizeNs;
        if (read && !decoding.complete())
            report.error =
                QStringLiteral("Die Grafik \"%1\" ist beschädigt und kann nicht gelesen werden.").arg(source);
        if (!read || !decoding.complete())
            return report; // nothing is written for a picture that cannot be read
        report.cost.decodedPixels = qint64(decoding.decoded.width()) * decoding.decoded.height();
    }
    report.decoded = true;
    report.error.clear();
    report.sourceSize = header->uprightSize();
    writeTargets(plan, targets, colour.get(), header->orientation, memory, report, lap);
    return report;
}

ConversionReport convertDecodedPicture(const QImage &picture, const std::vector<ConversionTarget> &targets,
                                       ConversionMemory &memory)
{
    ConversionReport report;
    const CpuLap lap;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    PictureHeader header{"decoded", rgb.size()};
    Plan plan = planTargets(header, targets);
    if (memory.targets.size() < plan.targets.size())
        memory.targets.resize(plan.targets.size());
    DecodingTargets decoding(plan, memory, nullptr);
    if (!plan.targets.empty()) {
        bool fed = !rgb.isNull() && decoding.begin(rgb.size());
        const std::size_t bytes = std::size_t(rgb.width()) * 3;
        for (int y = 0; fed && y < rgb.height(); ++y) {
            std::memcpy(decoding.nextRow(), rgb.constScanLine(y), bytes);
            decoding.rowDone();
        }
        if (!fed || !decoding.complete()) {
            report.error = QStringLiteral("Für das Standbild reicht der Arbeitsspeicher nicht.");
            return report;
        }
        lap(report.cost.resizeNs);
    }
    report.decoded = true;
    report.sourceSize = rgb.size();
    writeTargets(plan, targets, nullptr, 1, memory, report, lap);
    return report;
}

ConversionEstimate estimateConversion(const QString &source, const std::vector<ConversionTarget> &targets)
{
    const std::optional<PictureHeader> header = readPictureHeader(source);
    if (!header)
        return {};
    return estimateConversion(*header, QFileInfo(source).size(), targets);
}

ConversionEstimate estimateConversion(const PictureHeader &header, qint64 fileBytes,
                                      const std::vector<ConversionTarget> &targets)
{
    const Plan plan = planTargets(header, targets);
    if (plan.targets.empty())
        return {};
    ConversionEstimate estimate;
    const qint64 pixels = qint64(header.storedSize.width()) * header.storedSize.height();
    // JPEG rows go to the targets as they are decoded; other readers hold the picture whole.
    // What HEIF and AVIF decoders hold is told by the boxes.
    const bool heif = header.format == "heif" || header.format == "avif";
    if (heif)
        estimate.memory += header.decoderBytes;
    else if (header.format != "jpeg")
        estimate.memory += pixels * 8; // up to 16 bits a channel
    else if (header.progressive)
        estimate.memory += header.coefficientBlocks * 64 * 2;
    for (const PlannedTarget &t : plan.targets)
        estimate.memory +=
            qint64(paddedRowBytes(t.size.width())) * t.size.height() * 2; // result and its encoding
    // Measured over photos: a reduced baseline JPEG costs little per pixel beyond reading its
    // data; a progressive one passes over all its coefficients several times; other formats are
    // decoded whole.
    // HEVC and AV1 cost about twice what a whole-picture reader costs per pixel.
    const int perTenPixels = heif ? 20 : header.format != "jpeg" ? 10 : header.progressive ? 7 : 1;
    estimate.work = std::max<qint64>(0, fileBytes) + pixels * perTenPixels / 10;
    return estimate;
}

} // namespace vtm
