// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The yardstick of the quality benches: PSNR (RGB) and SSIM (luma) of a picture against a
// Lanczos-3 reference computed in floating point from the full-size original. Independent of
// the program's own imaging code, so that it judges old and new builds and every format alike.

#include <QColorSpace>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace judge {

// Three float planes, row-major.
struct Planes {
    int width = 0, height = 0;
    // These hold red, green and blue as floats. toPlanes fills them in the range 0..255.
    std::vector<float> c[3];
    Planes(int w, int h) : width(w), height(h)
    {
        for (auto &p : c)
            p.assign(size_t(w) * size_t(h), 0.f);
    }
};

inline Planes toPlanes(const QImage &image)
{
    // Converting to RGB32 first lets every input format be read the same way. Any alpha is
    // dropped.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Planes p(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const size_t i = size_t(y) * size_t(rgb.width()) + size_t(x);
            p.c[0][i] = float(qRed(line[x]));
            p.c[1][i] = float(qGreen(line[x]));
            p.c[2][i] = float(qBlue(line[x]));
        }
    }
    return p;
}

inline double lanczos3(double x)
{
    // sin(πx)·sin(πx/3)·3/(πx)² is the Lanczos-3 kernel: 1 at 0 and zero from 3 outward. The 1e-12
    // test avoids 0/0 at the centre.
    x = std::abs(x);
    if (x < 1e-12)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

struct Weights {
    // first[i] is the first input index used by output i, and w[i] holds that output's normalised
    // weights.
    std::vector<int> first;
    std::vector<std::vector<double>> w;
};

inline Weights weightsFor(int in, int out)
{
    // When shrinking, the kernel is stretched by the ratio; when enlarging, stretch stays 1. For
    // example, 4000 → 200 gives ratio 20 and support 60. Output 0 is centred at 10 and uses inputs
    // 0..69, clipped at 0. Dividing by sum renormalises these clipped edge weights so brightness
    // is kept.
    const double ratio = double(in) / out;
    const double stretch = std::max(1.0, ratio);
    const double support = 3.0 * stretch;
    Weights ws;
    for (int i = 0; i < out; ++i) {
        const double centre = (i + 0.5) * ratio;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(in, int(std::ceil(centre + support)));
        std::vector<double> w;
        double sum = 0;
        for (int k = lo; k < hi; ++k) {
            w.push_back(lanczos3((k + 0.5 - centre) / stretch));
            sum += w.back();
        }
        for (double &v : w)
            v /= sum;
        ws.first.push_back(lo);
        ws.w.push_back(std::move(w));
    }
    return ws;
}

// The reference: Lanczos-3 widened by the shrink factor, edges renormalised, in double.
inline Planes reference(const Planes &src, int width, int height)
{
    // The vertical pass runs first, into full-width rows, and the horizontal pass reads those
    // rows.
    const Weights wy = weightsFor(src.height, height);
    const Weights wx = weightsFor(src.width, width);
    Planes rows(src.width, height);
    std::vector<double> acc(size_t(src.width));
    for (int ch = 0; ch < 3; ++ch) {
        for (int y = 0; y < height; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0);
            for (size_t k = 0; k < wy.w[size_t(y)].size(); ++k) {
                const float *line = &src.c[ch][size_t(wy.first[size_t(y)] + int(k)) * size_t(src.width)];
                const double w = wy.w[size_t(y)][k];
                for (int x = 0; x < src.width; ++x)
                    acc[size_t(x)] += w * line[x];
            }
            for (int x = 0; x < src.width; ++x)
                rows.c[ch][size_t(y) * size_t(src.width) + size_t(x)] = float(acc[size_t(x)]);
        }
    }
    Planes out(width, height);
    for (int ch = 0; ch < 3; ++ch)
        for (int y = 0; y < height; ++y) {
            const float *line = &rows.c[ch][size_t(y) * size_t(src.width)];
            for (int x = 0; x < width; ++x) {
                double v = 0;
                const auto &w = wx.w[size_t(x)];
                for (size_t k = 0; k < w.size(); ++k)
                    v += w[k] * line[wx.first[size_t(x)] + int(k)];
                // Lanczos can overshoot, so each result is clamped to 0..255.
                out.c[ch][size_t(y) * size_t(width) + size_t(x)] = float(std::clamp(v, 0.0, 255.0));
            }
        }
    return out;
}

// The error is summed over all three channels, and both planes are assumed to have the same size.
// Identical pictures return 99 instead of infinity.
inline double psnr(const Planes &a, const Planes &b)
{
    double se = 0;
    size_t n = 0;
    for (int ch = 0; ch < 3; ++ch)
        for (size_t i = 0; i < a.c[ch].size(); ++i, ++n) {
            const double d = double(a.c[ch][i]) - b.c[ch][i];
            se += d * d;
        }
    const double mse = se / double(n);
    return mse <= 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

inline std::vector<float> luma(const Planes &p)
{
    std::vector<float> y(p.c[0].size());
    for (size_t i = 0; i < y.size(); ++i)
        y[i] = 0.299f * p.c[0][i] + 0.587f * p.c[1][i] + 0.114f * p.c[2][i];
    return y;
}

// Separable Gaussian blur (sigma 1.5, 11 taps), edges clamped.
inline std::vector<float> blur(const std::vector<float> &in, int w, int h)
{
    double k[11], sum = 0;
    for (int i = 0; i < 11; ++i)
        sum += k[i] = std::exp(-(i - 5) * (i - 5) / (2 * 1.5 * 1.5));
    for (double &v : k)
        v /= sum;
    std::vector<float> tmp(in.size()), out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = 0; i < 11; ++i)
                v += k[i] * in[size_t(y) * size_t(w) + size_t(std::clamp(x + i - 5, 0, w - 1))];
            tmp[size_t(y) * size_t(w) + size_t(x)] = float(v);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = 0; i < 11; ++i)
                v += k[i] * tmp[size_t(std::clamp(y + i - 5, 0, h - 1)) * size_t(w) + size_t(x)];
            out[size_t(y) * size_t(w) + size_t(x)] = float(v);
        }
    return out;
}

inline double ssim(const Planes &a, const Planes &b)
{
    const int w = a.width, h = a.height;
    const std::vector<float> x = luma(a), y = luma(b);
    std::vector<float> xx(x.size()), yy(x.size()), xy(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        xx[i] = x[i] * x[i];
        yy[i] = y[i] * y[i];
        xy[i] = x[i] * y[i];
    }
    // The local means, variances and covariance come from Gaussian-weighted windows, with each
    // variance taken as E[x²] − E[x]².
    const auto mx = blur(x, w, h), my = blur(y, w, h), sxx = blur(xx, w, h), syy = blur(yy, w, h),
               sxy = blur(xy, w, h);
    // These are the usual SSIM constants, (0.01·255)² and (0.03·255)². They keep the fraction
    // finite in flat regions.
    constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double total = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double vx = sxx[i] - double(mx[i]) * mx[i], vy = syy[i] - double(my[i]) * my[i],
                     cxy = sxy[i] - double(mx[i]) * my[i];
        total += ((2 * mx[i] * my[i] + c1) * (2 * cxy + c2)) /
                 ((double(mx[i]) * mx[i] + double(my[i]) * my[i] + c1) * (vx + vy + c2));
    }
    // The result is the mean of the per-pixel SSIM map over the whole picture.
    return total / double(x.size());
}

inline QImage readUpright(const QString &path)
{
    QImageReader reader(path);
    // The EXIF orientation is applied and any other colour space is converted to sRGB, so the
    // original and every output are compared upright and in the same space.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull() && image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace judge
