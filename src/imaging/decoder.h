// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colourtransform.h"
#include "picture.h"
#include "scratch.h"

#include <QImage>
#include <QString>

#include <optional>

namespace vtm {

// A picture decoded once, to be resized for one or more targets.
struct DecodedPicture {
    PictureHeader header;         // format, full stored size and orientation
    QImage image;                 // RGB888 in the caller's memory (rows padded), stored orientation,
                                  // possibly reduced while decoding
    SharedColourTransform colour; // what still brings the pixels to sRGB; null when they are
};

enum class JpegDecoder {
    TurboJpeg, // libjpeg-turbo, DCT-scaled, decoding the file as it is read
    QtReader,  // QImageReader::setScaledSize (kept for comparison in the benchmark)
};

// The JPEG decoder reduces by 1, 2, 4 or 8 each way: the largest of these whose result, rounded
// up, still covers `minimum`.
int jpegReduction(QSize stored, QSize minimum);

// Decodes the picture whose header was read before and hands its rows to `rows`, in the stored
// orientation, top to bottom; JPEG files as they are decoded, so that the picture is never whole
// in memory. Reduced as decodePicture() says. `colour` gets the conversion to sRGB the rows
// still need (applied best to the smaller results); null when they are sRGB already. CMYK and
// high-dynamic-range pictures come out converted. False with a German reason in `error` when the
// picture cannot be read (rows already handed on are then worthless).
bool decodePictureRows(const QString &path, const PictureHeader &header, QSize minimumStoredSize,
                       PictureRows &rows, SharedColourTransform *colour, QString *error,
                       JpegDecoder jpegDecoder = JpegDecoder::TurboJpeg);

// Qt refuses images above its allocation limit; our own pixel limit is checked on the header
// before, so Qt may allocate what that limit admits (RGBA64 at most). Once per process; the
// decoder calls it too.
void admitLargePictures();

// Decodes the picture whose header was read before. JPEG files are reduced while decoding
// (DCT scaling) to the smallest scale that is still at least `minimumStoredSize` in each
// direction, sized in the stored orientation; other formats are decoded whole. The pixels live
// in `memory` until it is reserved again.
// A truncated JPEG is refused rather than shown half grey.
std::optional<DecodedPicture> decodePicture(const QString &path, const PictureHeader &header,
                                            QSize minimumStoredSize, ScratchBuffer &memory, QString *error,
                                            JpegDecoder jpegDecoder = JpegDecoder::TurboJpeg);

// Turns an image in stored orientation upright according to an EXIF orientation (1..8).
QImage orientUpright(const QImage &image, int orientation);

} // namespace vtm
