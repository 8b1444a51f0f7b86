#pragma once

#include <QImage>
#include <QSize>

namespace vtm {

// Resizes an RGB32 image to exactly `size`, averaging the covered area when shrinking and
// interpolating when enlarging; never a nearest-neighbour stretch. A null image when the
// memory for the result cannot be had.
QImage resizeExact(const QImage &image, QSize size);

} // namespace vtm
