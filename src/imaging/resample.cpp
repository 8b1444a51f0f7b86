// SPDX-License-Identifier: GPL-3.0-or-later
#include "resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VTM_HAVE_AVX2_PATH 1
#endif

namespace vtm {

// Source range and weights of every output position along one axis. Every position has the
// same number of taps, a multiple of four; the taps past a position's own count weigh nothing,
// so the vector loops need no tail.
struct detail::FilterAxis {
    int taps = 0;
    std::vector<int> first;      // first source index for each output index
    std::vector<int> count;      // source pixels that weigh something
    std::vector<qint16> weights; // `taps` weights for each output index
};

namespace {

using Axis = detail::FilterAxis;

// Lanczos with three lobes: sharp without the ringing of wider windows. When shrinking, the
// kernel is stretched over the source pixels that one output pixel covers, so nothing aliases.
constexpr double kLobes = 3.0;
constexpr int kShift = 14; // fixed-point weights, 1.0 == 1 << 14
constexpr int kHalf = 1 << (kShift - 1);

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

Axis makeAxis(int sourceLength, int outLength)
{
    const double ratio = double(sourceLength) / outLength;
    const double stretch = std::max(ratio, 1.0);
    const double support = kLobes * stretch;
    Axis axis;
    axis.taps = (int(std::ceil(support)) * 2 + 1 + 3) / 4 * 4;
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
    v = (v + kHalf) >> kShift;
    return uchar(v < 0 ? 0 : v > 255 ? 255 : v);
}

// One output row of the vertical pass: `bytes` bytes from the rows the axis names for it, given
// in `rows` (an even number of them; those past its count weigh nothing).
void verticalScalar(const uchar *const *rows, const qint16 *w, int count, int bytes, uchar *out)
{
    for (int i = 0; i < bytes; ++i) {
        int acc = 0;
        for (int k = 0; k < count; ++k)
            acc += w[k] * rows[k][i];
        out[i] = clamp8(acc);
    }
}

void horizontalScalar(const uchar *row, const Axis &axis, int outWidth, uchar *out)
{
    for (int x = 0; x < outWidth; ++x) {
        const qint16 *w = &axis.weights[size_t(x) * size_t(axis.taps)];
        const uchar *p = row + size_t(axis.first[size_t(x)]) * 3;
        int r = 0, g = 0, b = 0;
        for (int k = 0; k < axis.count[size_t(x)]; ++k, p += 3) {
            r += w[k] * p[0];
            g += w[k] * p[1];
            b += w[k] * p[2];
        }
        out[3 * x] = clamp8(r);
        out[3 * x + 1] = clamp8(g);
        out[3 * x + 2] = clamp8(b);
    }
}

#ifdef VTM_HAVE_AVX2_PATH
// 32 bytes at a time, two rows per 16-bit multiply-add; the rows are padded for the last step.
__attribute__((target("avx2"))) void verticalAvx2(const uchar *const *rows, const qint16 *w, int count,
                                                  int bytes, uchar *out)
{
    const int pairs = (count + 1) / 2;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(kHalf);
    for (int i = 0; i < bytes; i += 32) {
        __m256i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
        for (int k = 0; k < pairs; ++k) {
            const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * k] + i));
            const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * k + 1] + i));
            const __m256i wk = _mm256_set1_epi32(int(quint16(w[2 * k])) | (int(w[2 * k + 1]) << 16));
            const __m256i lo = _mm256_unpacklo_epi8(p0, p1);
            const __m256i hi = _mm256_unpackhi_epi8(p0, p1);
            a0 = _mm256_add_epi32(a0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wk));
            a1 = _mm256_add_epi32(a1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wk));
            a2 = _mm256_add_epi32(a2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wk));
            a3 = _mm256_add_epi32(a3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wk));
        }
        a0 = _mm256_srai_epi32(_mm256_add_epi32(a0, half), kShift);
        a1 = _mm256_srai_epi32(_mm256_add_epi32(a1, half), kShift);
        a2 = _mm256_srai_epi32(_mm256_add_epi32(a2, half), kShift);
        a3 = _mm256_srai_epi32(_mm256_add_epi32(a3, half), kShift);
        const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(a0, a1), _mm256_packs_epi32(a2, a3));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), packed);
    }
}

// Four taps of one output pixel per step: pixels k, k+1 in the low half and k+2, k+3 in the
// high half, each channel's pair side by side for one 16-bit multiply-add.
__attribute__((target("avx2"))) void horizontalAvx2(const uchar *row, const Axis &axis, int outWidth,
                                                    uchar *out)
{
    const __m256i spread = _mm256_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1, //
                                            6, -1, 9, -1, 7, -1, 10, -1, 8, -1, 11, -1, -1, -1, -1, -1);
    const __m128i half = _mm_set1_epi32(kHalf);
    const int quads = axis.taps / 4;
    for (int x = 0; x < outWidth; ++x) {
        const qint16 *w = &axis.weights[size_t(x) * size_t(axis.taps)];
        const uchar *p = row + size_t(axis.first[size_t(x)]) * 3;
        const int used = (axis.count[size_t(x)] + 3) / 4;
        __m256i acc = _mm256_setzero_si256();
        for (int q = 0; q < used && q < quads; ++q, p += 12, w += 4) {
            const __m256i px =
                _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
            const __m128i w01 = _mm_set1_epi32(int(quint16(w[0])) | (int(w[1]) << 16));
            const __m128i w23 = _mm_set1_epi32(int(quint16(w[2])) | (int(w[3]) << 16));
            acc = _mm256_add_epi32(
                acc, _mm256_madd_epi16(_mm256_shuffle_epi8(px, spread), _mm256_set_m128i(w23, w01)));
        }
        __m128i sum = _mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
        sum = _mm_srai_epi32(_mm_add_epi32(sum, half), kShift);
        sum = _mm_packus_epi16(_mm_packs_epi32(sum, sum), sum);
        const int rgb = _mm_cvtsi128_si32(sum);
        std::memcpy(out + 3 * x, &rgb, 3);
    }
}

bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

RowResizer::RowResizer() = default;
RowResizer::~RowResizer() = default;

bool RowResizer::start(QSize source, QImage &out, ScratchBuffer &window, VectorUnits units)
{
    m_out = &out;
    m_width = source.width();
    m_received = m_written = 0;
    const bool rowsChange = source.height() != out.height();
    const bool columnsChange = source.width() != out.width();
    m_vertical = rowsChange ? std::make_unique<Axis>(makeAxis(source.height(), out.height())) : nullptr;
    m_horizontal = columnsChange ? std::make_unique<Axis>(makeAxis(source.width(), out.width())) : nullptr;
    // The filter's rows, and one more for the vertical pass's result before the horizontal one.
    m_slots = rowsChange ? m_vertical->taps : 1;
    m_stride = paddedRowBytes(source.width());
    m_window = window.reserve(std::size_t(m_stride) * std::size_t(m_slots + 1));
    m_rows.assign(size_t(m_slots) + 1, nullptr);
    m_vector = false;
#ifdef VTM_HAVE_AVX2_PATH
    m_vector = units == VectorUnits::Auto && haveAvx2();
#else
    Q_UNUSED(units);
#endif
    return m_window != nullptr;
}

uchar *RowResizer::nextRow()
{
    return m_window + (m_received % m_slots) * m_stride;
}

void RowResizer::rowDone()
{
    ++m_received;
    if (!m_vertical) {
        if (m_written < m_out->height())
            emit(m_written++);
        return;
    }
    // Output rows need ever later source rows: each is made as soon as its last one is here.
    while (m_written < m_out->height()) {
        const int last = m_vertical->first[size_t(m_written)] + m_vertical->count[size_t(m_written)] - 1;
        if (last >= m_received)
            break;
        emit(m_written++);
    }
}

bool RowResizer::complete() const
{
    return m_out && m_written == m_out->height();
}

void RowResizer::emit(int y)
{
    const int bytes = m_width * 3;
    uchar *target = m_out->scanLine(y);
    const uchar *middle = m_window; // the row just received, when the rows stay as they are
    if (m_vertical) {
        const int first = m_vertical->first[size_t(y)];
        const int count = m_vertical->count[size_t(y)];
        const qint16 *w = &m_vertical->weights[size_t(y) * size_t(m_vertical->taps)];
        // An odd count pairs its last row with one that weighs nothing.
        for (int k = 0; k < (count + 1) / 2 * 2; ++k) {
            const int row = k < count ? first + k : first;
            m_rows[size_t(k)] = m_window + (row % m_slots) * m_stride;
        }
        uchar *into = m_horizontal ? m_window + m_slots * m_stride : target;
#ifdef VTM_HAVE_AVX2_PATH
        if (m_vector)
            verticalAvx2(m_rows.data(), w, count, bytes, into);
        else
#endif
            verticalScalar(m_rows.data(), w, count, bytes, into);
        middle = into;
    }
    if (m_horizontal) {
#ifdef VTM_HAVE_AVX2_PATH
        if (m_vector)
            horizontalAvx2(middle, *m_horizontal, m_out->width(), target);
        else
#endif
            horizontalScalar(middle, *m_horizontal, m_out->width(), target);
    } else if (!m_vertical) {
        std::memcpy(target, middle, size_t(bytes));
    }
}

bool resizeInto(const QImage &source, QImage &out, ScratchBuffer &window, VectorUnits units)
{
    RowResizer resizer;
    if (!resizer.start(source.size(), out, window, units))
        return false;
    const std::size_t bytes = std::size_t(source.width()) * 3;
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(resizer.nextRow(), source.constScanLine(y), bytes);
        resizer.rowDone();
    }
    return resizer.complete();
}

int boxFactor(QSize source, QSize target)
{
    const double ratio = std::min(double(source.width()) / std::max(1, target.width()),
                                  double(source.height()) / std::max(1, target.height()));
    return ratio >= 4.0 ? int(std::floor(ratio / 2.0)) : 1;
}

QSize boxShrunkSize(QSize source, int factor)
{
    return {std::max(1, source.width() / factor), std::max(1, source.height() / factor)};
}

bool BoxRows::start(QSize source, int factor, RowSink &next, ScratchBuffer &memory)
{
    m_next = &next;
    m_source = source;
    m_factor = factor;
    m_out = boxShrunkSize(source, factor);
    m_y = m_block = 0;
    m_sums.assign(size_t(source.width()) * 3, 0u);
    m_row = memory.reserve(std::size_t(paddedRowBytes(source.width())));
    return m_row != nullptr;
}

void BoxRows::rowDone()
{
    const int width = m_source.width(), factor = m_factor;
    // The last block of a row or column also takes the pixels left over, so that every block
    // weighs what it covers and the mean colour stays.
    const auto end = [factor](int block, int blocks, int length) {
        return block + 1 == blocks ? length : (block + 1) * factor;
    };
    if (m_block >= m_out.height())
        return;
    // Rows add up column by column (a loop the compiler vectorises); the columns of a block are
    // summed once per output row.
    quint32 *columns = m_sums.data();
    for (int i = 0; i < width * 3; ++i)
        columns[i] += m_row[i];
    ++m_y;
    const int y0 = m_block * factor;
    if (m_y < end(m_block, m_out.height(), m_source.height()))
        return;
    uchar *target = m_next->nextRow();
    for (int ox = 0; ox < m_out.width(); ++ox) {
        const int x0 = ox * factor, x1 = end(ox, m_out.width(), width);
        const quint32 n = quint32((x1 - x0) * (m_y - y0));
        for (int c = 0; c < 3; ++c) {
            quint32 sum = 0;
            for (int x = x0; x < x1; ++x)
                sum += columns[3 * x + c];
            target[3 * ox + c] = uchar((sum + n / 2) / n);
        }
    }
    m_next->rowDone();
    std::fill(m_sums.begin(), m_sums.end(), 0u);
    ++m_block;
}

void boxShrink(const QImage &source, int factor, QImage &out)
{
    ScratchBuffer row;
    ImageRows rows(out);
    BoxRows box;
    if (!box.start(source.size(), factor, rows, row))
        return;
    const std::size_t bytes = std::size_t(source.width()) * 3;
    for (int y = 0; y < source.height(); ++y) {
        std::memcpy(box.nextRow(), source.constScanLine(y), bytes);
        box.rowDone();
    }
}

QImage resizeExact(const QImage &image, QSize size)
{
    if (size.isEmpty() || image.isNull())
        return {};
    ScratchBuffer in, window, result;
    QImage src = rgbImageIn(in, image.size());
    QImage out = rgbImageIn(result, size);
    if (src.isNull() || out.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (rgb.isNull())
        return {};
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(src.scanLine(y), rgb.constScanLine(y), size_t(rgb.width()) * 3);
    if (!resizeInto(src, out, window))
        return {};
    return out.copy();
}

} // namespace vtm
