// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// 8-bit YCbCr, grey or planar RGB pictures, as codecs give them, turned into RGB888 rows one row
// at a time: the planes are all such a picture ever costs in memory.
#include "scratch.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace vtm {

struct SamplePlane {
    const uint8_t *data = nullptr;
    int stride = 0, width = 0, height = 0;
};

// YCbCr to RGB in fixed point.
struct YcbcrMatrix {
    int crToR = 0, cbToG = 0, crToG = 0, cbToB = 0; // times 65536, the range of Cb and Cr included
    int yScale = 65536, yOffset = 0;
    bool identity = false; // the planes hold G, B, R
};

// The matrix of a colour description's code point (ISO/IEC 23091-2 matrix_coefficients) and
// range; empty for the codes not known here.
std::optional<YcbcrMatrix> ycbcrMatrix(int code, bool fullRange);

// The planes of a picture, or of a stripe of one whose first row is an even one.
struct PlanarPicture {
    SamplePlane y, cb, cr; // cb and cr unused when grey
    SamplePlane alpha;     // laid on white where present
    bool grey = false;
    int shiftX = 0, shiftY = 0; // chroma subsampling: 1 where halved
    bool premultiplied = false;
    YcbcrMatrix matrix;
};

// Lays a colour with coverage `a` on white; premultiplied colours carry their coverage already.
inline uint8_t onWhite(int c, int a, bool premultiplied)
{
    if (premultiplied)
        return uint8_t(std::clamp(c + 255 - a, 0, 255));
    return uint8_t((c * a + 255 * (255 - a) + 127) / 255);
}

// Whether the planes cover what the picture says: chroma planes for every luma row and column.
bool planesComplete(const PlanarPicture &picture);

// Hands the first `count` rows of the planes to `rows` as RGB888.
void emitRgbRows(const PlanarPicture &picture, int count, RowSink &rows);

} // namespace vtm
