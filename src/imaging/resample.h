#pragma once

#include "scratch.h"

#include <QImage>
#include <QSize>

namespace vtm {

enum class VectorUnits {
    Auto,   // the processor's vector units where it has them (AVX2), else plain code
    Scalar, // plain code only: the same results, for tests and comparisons
};

// Resizes an RGB888 image whose rows are padded as rgbImageIn() makes them into `out` (same
// form, already sized) with a Lanczos filter (three lobes, widened over the covered area when
// shrinking); never a nearest-neighbour stretch. `row` holds one row between the two passes.
// False when its memory cannot be had.
bool resizeInto(const QImage &source, QImage &out, ScratchBuffer &row, VectorUnits units = VectorUnits::Auto);

// The integer factor by which an exact box average first brings `source` to within twice
// `target` each way, so that the Lanczos filter after it stays short; 1 when it is close already.
int boxFactor(QSize source, QSize target);

// Averages every factor x factor block of `source` (padded RGB888) into `out` (padded RGB888 of
// the size boxShrunkSize() gives); the blocks at the right and bottom edge also take the pixels
// left over.
void boxShrink(const QImage &source, int factor, QImage &out);
QSize boxShrunkSize(QSize source, int factor);

// Any image to exactly `size`, as an RGB888 image of its own. A null image when the memory for
// the result cannot be had.
QImage resizeExact(const QImage &image, QSize size);

} // namespace vtm
