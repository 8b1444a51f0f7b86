#include "resample.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace vtm {
namespace {

// Lanczos with three lobes: sharp without the ringing of wider windows. When shrinking, the
// kernel is stretched over the source pixels that one output pixel covers, so nothing aliases.
constexpr double kLobes = 3.0;
constexpr int kShift = 14; // fixed-point weights, 1.0 == 1 << 14

double lanczos(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// Source range and weights of every output position along one axis.
struct Axis {
    int taps = 0;
    std::vector<int> first;      // first source index for each output index
    std::vector<int> count;      // number of source pixels used
    std::vector<qint16> weights; // `taps` weights for each output index
};

Axis makeAxis(int sourceLength, int outLength)
{
    const double ratio = double(sourceLength) / outLength;
    const double stretch = std::max(ratio, 1.0);
    const double support = kLobes * stretch;
    Axis axis;
    axis.taps = int(std::ceil(support)) * 2 + 1;
    axis.first.resize(size_t(outLength));
    axis.count.resize(size_t(outLength));
    axis.weights.assign(size_t(outLength) * size_t(axis.taps), 0);
    std::vector<double> w(size_t(axis.taps));
    for (int i = 0; i < outLength; ++i) {
        const double centre = (i + 0.5) * ratio;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(sourceLength, int(std::ceil(centre + support)));
        const int n = std::min(hi - lo, axis.taps);
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            w[size_t(k)] = lanczos((lo + k + 0.5 - centre) / stretch);
            sum += w[size_t(k)];
        }
        // Weights that fall outside the picture are dropped and the rest renormalised, so the
        // edges keep their brightness.
        qint16 *out = &axis.weights[size_t(i) * size_t(axis.taps)];
        int total = 0, largest = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = qint16(std::lround(w[size_t(k)] / sum * (1 << kShift)));
            total += out[k];
            if (out[k] > out[largest])
                largest = k;
        }
        out[largest] = qint16(out[largest] + (1 << kShift) - total);
        axis.first[size_t(i)] = lo;
        axis.count[size_t(i)] = n;
    }
    return axis;
}

inline uchar clamp8(int v)
{
    v = (v + (1 << (kShift - 1))) >> kShift;
    return uchar(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Rows first: the inner loop runs along a whole row and vectorises well.
void resizeRows(const QImage &src, QImage &dst, const Axis &axis)
{
    const int bytes = src.width() * 4;
    std::vector<int> acc(static_cast<size_t>(bytes));
    for (int y = 0; y < dst.height(); ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const qint16 *w = &axis.weights[size_t(y) * size_t(axis.taps)];
        for (int k = 0; k < axis.count[size_t(y)]; ++k) {
            const uchar *row = src.constScanLine(axis.first[size_t(y)] + k);
            const int weight = w[k];
            for (int i = 0; i < bytes; ++i)
                acc[size_t(i)] += weight * row[i];
        }
        uchar *out = dst.scanLine(y);
        for (int i = 0; i < bytes; ++i)
            out[i] = clamp8(acc[size_t(i)]);
    }
}

void resizeColumns(const QImage &src, QImage &dst, const Axis &axis)
{
    for (int y = 0; y < dst.height(); ++y) {
        const uchar *row = src.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < dst.width(); ++x) {
            const qint16 *w = &axis.weights[size_t(x) * size_t(axis.taps)];
            const uchar *p = row + size_t(axis.first[size_t(x)]) * 4;
            int b = 0, g = 0, r = 0;
            for (int k = 0; k < axis.count[size_t(x)]; ++k, p += 4) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            out[x] = qRgb(clamp8(r), clamp8(g), clamp8(b));
        }
    }
}

} // namespace

QImage resizeExact(const QImage &image, QSize size)
{
    if (image.size() == size)
        return image;
    const QImage src =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    if (src.isNull() || size.isEmpty())
        return {};
    QImage rows(src.width(), size.height(), QImage::Format_RGB32);
    QImage out(size, QImage::Format_RGB32);
    if (rows.isNull() || out.isNull())
        return {};
    resizeRows(src, rows, makeAxis(src.height(), size.height()));
    resizeColumns(rows, out, makeAxis(src.width(), size.width()));
    return out;
}

} // namespace vtm
