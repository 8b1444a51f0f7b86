#pragma once

#include <QImage>
#include <QSize>

namespace vtm {

// Resizes an RGB32 image to exactly `size` with a Lanczos filter (three lobes, widened over the
// covered area when shrinking); never a nearest-neighbour stretch. A null image when the
// memory for the result cannot be had.
QImage resizeExact(const QImage &image, QSize size);

} // namespace vtm
