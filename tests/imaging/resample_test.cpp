// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/converter.h"
#include "imaging/decoder.h"
#include "imaging/jpegheader.h"
#include "imaging/jpegwriter.h"
#include "imaging/resample.h"
#include "testsupport.h"

#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace vtm {
namespace {

// Noise shows every pixel's own weight; a smooth picture would hide a tap read from the wrong place.
QImage noiseIn(ScratchBuffer &memory, QSize size, quint32 seed)
{
    QImage image = rgbImageIn(memory, size);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() * 3; ++x)
            image.scanLine(y)[x] = uchar(random.bounded(256));
    return image;
}

bool samePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 3) != 0)
            return false;
    return true;
}

// The vector path gives byte for byte what the plain one gives: odd widths whose last bytes
// fall into the row padding, shrinking and enlarging, one axis alone, down to one pixel.
TEST(Resample, VectorUnitsGiveThePlainResultExactly)
{
    const struct {
        QSize from, to;
    } cases[] = {
        {{640, 480}, {200, 150}}, {{641, 479}, {97, 61}},  {{101, 37}, {33, 380}},  {{1000, 3}, {1, 1}},
        {{5, 7}, {301, 299}},     {{300, 200}, {300, 57}}, {{300, 200}, {61, 200}}, {{2000, 11}, {199, 11}},
    };
    for (const auto &c : cases) {
        ScratchBuffer in, a, b, row;
        const QImage source = noiseIn(in, c.from, quint32(c.from.width() * 7919 + c.to.width()));
        QImage vector = rgbImageIn(a, c.to), plain = rgbImageIn(b, c.to);
        ASSERT_TRUE(resizeInto(source, vector, row, VectorUnits::Auto));
        ASSERT_TRUE(resizeInto(source, plain, row, VectorUnits::Scalar));
        EXPECT_TRUE(samePixels(vector, plain))
            << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x" << c.to.height();
    }
}

// The same filter summed in floating point over the whole picture, both axes at once.
std::vector<std::vector<double>> referenceWeights(int from, int to, std::vector<int> &first)
{
    const double ratio = double(from) / to, stretch = std::max(ratio, 1.0), support = 3 * stretch;
    std::vector<std::vector<double>> weights{size_t(to)};
    first.assign(size_t(to), 0);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * ratio;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(from, int(std::ceil(centre + support)));
        double sum = 0;
        for (int k = lo; k < hi; ++k) {
            const double x = std::abs(k + 0.5 - centre) / stretch, px = std::numbers::pi * x;
            const double w = x < 1e-9 ? 1.0 : x >= 3 ? 0.0 : 3 * std::sin(px) * std::sin(px / 3) / (px * px);
            weights[size_t(i)].push_back(w);
            sum += w;
        }
        for (double &w : weights[size_t(i)])
            w /= sum;
        first[size_t(i)] = lo;
    }
    return weights;
}

// The resize keeps only a few source rows at a time: every output row must still be made from
// exactly the rows it needs, whether the window wraps many times (strong shrinking), rows are
// used twice (enlarging) or only one axis changes. Noise makes a wrong row show at once.
TEST(Resample, KeptRowsGiveTheFloatingPointFilterWithinRounding)
{
    const struct {
        QSize from, to;
    } cases[] = {
        {{300, 1000}, {40, 33}}, {{97, 61}, {641, 479}}, {{120, 90}, {120, 17}},
        {{64, 700}, {30, 700}},  {{33, 33}, {33, 33}},
    };
    for (const auto &c : cases) {
        ScratchBuffer in, out, window;
        const QImage source = noiseIn(in, c.from, quint32(c.from.height() * 31 + c.to.height()));
        QImage result = rgbImageIn(out, c.to);
        ASSERT_TRUE(resizeInto(source, result, window));
        std::vector<int> firstRow, firstColumn;
        const auto vertical = referenceWeights(c.from.height(), c.to.height(), firstRow);
        const auto horizontal = referenceWeights(c.from.width(), c.to.width(), firstColumn);
        // Rows first, rounded to bytes in between as the two passes do (that clamps overshoot).
        const auto toByte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
        int worst = 0;
        std::vector<int> middle(size_t(c.from.width()) * 3);
        for (int y = 0; y < c.to.height(); ++y) {
            for (int i = 0; i < c.from.width() * 3; ++i) {
                double v = 0;
                for (size_t j = 0; j < vertical[size_t(y)].size(); ++j)
                    v += vertical[size_t(y)][j] * source.constScanLine(firstRow[size_t(y)] + int(j))[i];
                middle[size_t(i)] = toByte(v);
            }
            for (int x = 0; x < c.to.width(); ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    double v = 0;
                    for (size_t i = 0; i < horizontal[size_t(x)].size(); ++i)
                        v += horizontal[size_t(x)][i] *
                             middle[3 * size_t(firstColumn[size_t(x)] + int(i)) + size_t(ch)];
                    worst = std::max(worst, std::abs(result.constScanLine(y)[3 * x + ch] - toByte(v)));
                }
        }
        EXPECT_LE(worst, 3) << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                            << c.to.height();
    }
}

// The block average keeps the mean colour and the edges, also where the size is no multiple of
// the factor, and leaves the Lanczos filter at least twice the target each way.
TEST(Resample, BoxShrinkKeepsMeanColourAndLeavesTwiceTheTarget)
{
    ScratchBuffer in, out;
    for (const QSize from : {QSize(601, 401), QSize(1000, 1000), QSize(4099, 7)})
        for (const QSize to : {QSize(1, 1), QSize(97, 61), QSize(200, 1), QSize(150, 100)}) {
            const int factor = boxFactor(from, to);
            const QSize boxed = boxShrunkSize(from, factor);
            const auto label = std::to_string(from.width()) + " -> " + std::to_string(to.width());
            if (factor > 1) {
                EXPECT_GE(boxed.width(), std::min(from.width(), 2 * to.width())) << label;
                EXPECT_GE(boxed.height(), std::min(from.height(), 2 * to.height())) << label;
            }
            QImage source = rgbImageIn(in, from);
            for (int y = 0; y < from.height(); ++y)
                for (int x = 0; x < from.width(); ++x) {
                    uchar *p = source.scanLine(y) + 3 * x;
                    p[0] = (x + y) % 2 ? 230 : 30;
                    p[1] = x * 255 / from.width();
                    p[2] = 128;
                }
            QImage result = rgbImageIn(out, boxed);
            boxShrink(source, factor, result);
            const test::Mean before = test::meanColour(source.copy()),
                             after = test::meanColour(result.copy());
            EXPECT_NEAR(after.red, before.red, 2) << label;
            EXPECT_NEAR(after.green, before.green, 2) << label;
            EXPECT_NEAR(after.blue, before.blue, 1) << label;
            // Green grows from left to right: the last column stays at the right edge.
            EXPECT_GT(qGreen(result.pixel(boxed.width() - 1, 0)), 255 - 2 * 255 * factor / from.width() - 2)
                << label;
        }
}

// The decoder reduces only as far as the largest target still has a pixel per output pixel.
TEST(ConvertPicture, DecodesAtTheSmallestScaleThatCoversTheLargestTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(test::writePicture(source, 1600, 1200));
    const struct {
        QSize largest;
        qint64 decodedPixels;
    } cases[] = {
        {{200, 150}, 200 * 150},     {{201, 150}, 400 * 300},     {{400, 300}, 400 * 300},
        {{401, 300}, 800 * 600},     {{800, 600}, 800 * 600},     {{801, 600}, 1600 * 1200},
        {{1600, 1200}, 1600 * 1200}, {{3200, 2400}, 1600 * 1200},
    };
    ConversionMemory memory; // kept across the pictures, as a worker keeps it
    for (const auto &c : cases) {
        const QString out = dir.filePath(QStringLiteral("copy.jpg"));
        const QString thumb = dir.filePath(QStringLiteral("tn.jpg"));
        const ConversionReport report =
            convertPicture(source,
                           {{thumb, [](QSize) { return QSize(40, 30); }, 85},
                            {out, [size = c.largest](QSize) { return size; }, 85}},
                           memory);
        ASSERT_TRUE(report.ok()) << report.error.toStdString();
        EXPECT_EQ(report.cost.decodedPixels, c.decodedPixels) << c.largest.width();
        EXPECT_EQ(QImage(out).size(), c.largest);
        EXPECT_EQ(QImage(thumb).size(), QSize(40, 30));
    }
}

// Targets made while decoding each get every decoded row: two targets too close in size to make
// one from the other take the same rows as the whole decoded picture gives, byte for byte.
TEST(ConvertPicture, TargetsMadeWhileDecodingMatchTheWholePicture)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(test::writePicture(source, 1600, 1200));
    const QSize sizes[] = {{150, 113}, {97, 61}};
    const QString paths[] = {dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("b.jpg"))};
    ConversionMemory memory;
    const ConversionReport report = convertPicture(
        source,
        {{paths[0], [&](QSize) { return sizes[0]; }, 90}, {paths[1], [&](QSize) { return sizes[1]; }, 90}},
        memory);
    ASSERT_TRUE(report.ok()) << report.error.toStdString();

    const std::optional<PictureHeader> header = readPictureHeader(source);
    ASSERT_TRUE(header);
    ScratchBuffer decodedMemory;
    const std::optional<DecodedPicture> decoded =
        decodePicture(source, *header, sizes[0], decodedMemory, nullptr);
    ASSERT_TRUE(decoded);
    for (int i = 0; i < 2; ++i) {
        ScratchBuffer out, window;
        QImage expected = rgbImageIn(out, sizes[i]);
        ASSERT_TRUE(resizeInto(decoded->image, expected, window));
        const QString again = dir.filePath(QStringLiteral("expected.jpg"));
        ASSERT_TRUE(writeJpeg(expected, again, 90));
        EXPECT_EQ(test::readFile(paths[i]), test::readFile(again)) << i;
    }
}

// Progressive files are decoded with every coefficient in memory: the estimate the worker pool
// plans with must include them, and a baseline file of the same size needs far less.
TEST(ConvertPicture, MemoryNeedCountsTheCoefficientsOfProgressiveFiles)
{
    QTemporaryDir dir;
    const QImage picture = test::quartersImage(1600, 1200);
    const QString baseline = dir.filePath(QStringLiteral("baseline.jpg"));
    const QString progressive = dir.filePath(QStringLiteral("progressive.jpg"));
    ASSERT_TRUE(picture.save(baseline, "JPEG", 90));
    QImageWriter writer(progressive, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(picture));
    ASSERT_TRUE(parseJpegHeader(test::readFile(progressive), false).progressive);

    const std::vector<ConversionTarget> thumbnail{
        {dir.filePath(QStringLiteral("tn.jpg")), [](QSize) { return QSize(200, 150); }, 85}};
    // 4:2:0: per 16x16 pixels four luma blocks and two chroma blocks of 64 coefficients, 2 bytes each.
    const qint64 coefficients = qint64(1600 / 16) * (1200 / 16) * 6 * 64 * 2;
    EXPECT_GE(estimateConversion(progressive, thumbnail).memory, coefficients);
    EXPECT_LT(estimateConversion(baseline, thumbnail).memory, coefficients / 4);
    EXPECT_EQ(estimateConversion(dir.filePath(QStringLiteral("fehlt.jpg")), thumbnail).memory, 0);
}

} // namespace
} // namespace vtm
