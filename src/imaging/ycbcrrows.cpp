// SPDX-License-Identifier: GPL-3.0-or-later
#include "ycbcrrows.h"

#include <algorithm>

namespace vtm {
namespace {

// Fixed-point results for strongly saturated chroma can fall outside 0..255, so they are clamped.
uchar clamp8(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

// Code 0 needs no matrix because its planes already hold G, B and R. Codes that share a line share
// kr and kb. An unknown code gives an empty result instead of a guessed matrix.
std::optional<YcbcrMatrix> ycbcrMatrix(int code, bool fullRange)
{
    double kr = 0, kb = 0;
    YcbcrMatrix m;
    switch (code) {
    case 0:
        m.identity = true;
        return m;
    case 1:
        kr = 0.2126, kb = 0.0722;
        break;
    case 2:
    case 5:
    case 6:
        kr = 0.299, kb = 0.114;
        break;
    case 9:
    case 10:
        kr = 0.2627, kb = 0.0593;
        break;
    default:
        return std::nullopt;
    }
    double c = 1;
    if (!fullRange) {
        // Limited range stretches luma 16..235 by 255/219, which gives yScale 76309. Chroma is
        // stretched by 255/224.
        m.yScale = int(65536.0 * 255 / 219 + 0.5);
        m.yOffset = 16;
        c = 255.0 / 224;
    }
    const double kg = 1 - kr - kb;
    // These follow R = Y + 2(1-kr)Cr, B = Y + 2(1-kb)Cb and G = Y - 2kb(1-kb)/kg Cb - 2kr(1-kr)/kg
    // Cr. Adding 0.5 rounds each factor to nearest. For example, kr = 0.299 at full range gives
    // crToR = 91881.
    m.crToR = int(65536 * c * 2 * (1 - kr) + 0.5);
    m.cbToB = int(65536 * c * 2 * (1 - kb) + 0.5);
    m.cbToG = int(65536 * c * 2 * kb * (1 - kb) / kg + 0.5);
    m.crToG = int(65536 * c * 2 * kr * (1 - kr) / kg + 0.5);
    return m;
}

bool planesComplete(const PlanarPicture &p)
{
    // A chroma plane must reach the luma size divided by the subsampling and rounded up. For
    // example, 5 luma columns with shiftX 1 need 3 chroma columns.
    const auto covers = [&](const SamplePlane &c) {
        return c.data && c.width >= (p.y.width + (1 << p.shiftX) - 1) >> p.shiftX &&
               c.height >= (p.y.height + (1 << p.shiftY) - 1) >> p.shiftY;
    };
    return p.y.data && p.y.width > 0 && p.y.height > 0 && (p.grey || (covers(p.cb) && covers(p.cr))) &&
           (!p.alpha.data || (p.alpha.width >= p.y.width && p.alpha.height >= p.y.height));
}

void emitRgbRows(const PlanarPicture &p, int count, RowSink &rows)
{
    const YcbcrMatrix &m = p.matrix;
    const int width = p.y.width;
    for (int row = 0; row < count; ++row) {
        uchar *d = rows.nextRow();
        const uint8_t *ys = p.y.data + std::ptrdiff_t(row) * p.y.stride;
        const uint8_t *as = p.alpha.data ? p.alpha.data + std::ptrdiff_t(row) * p.alpha.stride : nullptr;
        if (p.grey) {
            for (int x = 0; x < width; ++x, d += 3) {
                // A grey pixel copies luma into all three channels with no matrix or offset
                // applied.
                const int v = as ? onWhite(ys[x], as[x], p.premultiplied) : ys[x];
                d[0] = d[1] = d[2] = uchar(v);
            }
            rows.rowDone();
            continue;
        }
        // Chroma rows are counted from the stripe's first row, so a stripe starting on an odd row
        // would pair it with the wrong chroma row.
        const std::ptrdiff_t cy = row >> p.shiftY;
        const uint8_t *bs = p.cb.data + cy * p.cb.stride;
        const uint8_t *rs = p.cr.data + cy * p.cr.stride;
        for (int x = 0; x < width; ++x, d += 3) {
            const int cx = x >> p.shiftX;
            int r, g, b;
            if (m.identity) {
                g = ys[x], b = bs[cx], r = rs[cx];
            } else {
                // Adding 32768, half of 65536, makes the shift by 16 round to nearest. For
                // example, limited-range Y = 235 with neutral chroma gives 219 * 76309 + 32768,
                // which shifts down to 255.
                const int lum = (ys[x] - m.yOffset) * m.yScale + 32768;
                const int u = bs[cx] - 128, v = rs[cx] - 128;
                r = (lum + v * m.crToR) >> 16;
                g = (lum - u * m.cbToG - v * m.crToG) >> 16;
                b = (lum + u * m.cbToB) >> 16;
            }
            // Alpha is applied after clamping, one channel at a time, so onWhite always gets a
            // colour in 0..255.
            if (as) {
                d[0] = onWhite(clamp8(r), as[x], p.premultiplied);
                d[1] = onWhite(clamp8(g), as[x], p.premultiplied);
                d[2] = onWhite(clamp8(b), as[x], p.premultiplied);
            } else {
                d[0] = clamp8(r), d[1] = clamp8(g), d[2] = clamp8(b);
            }
        }
        rows.rowDone();
    }
}

} // namespace vtm
