#pragma once

#include "picture.h"
#include "scratch.h"

#include <QColorSpace>
#include <QImage>
#include <QString>

#include <optional>

namespace vtm {

// A picture decoded once, to be resized for one or more targets.
struct DecodedPicture {
    PictureHeader header;   // format, full stored size and orientation
    QImage image;           // RGB888 in the caller's memory (rows padded), stored orientation,
                            // possibly reduced while decoding
    QColorSpace colorSpace; // the embedded profile when it is not sRGB, else invalid
};

enum class JpegDecoder {
    TurboJpeg, // libjpeg-turbo, DCT-scaled, decoding the file as it is read
    QtReader,  // QImageReader::setScaledSize (kept for comparison in the benchmark)
};

// The JPEG decoder reduces by 1, 2, 4 or 8 each way: the largest of these whose result, rounded
// up, still covers `minimum`.
int jpegReduction(QSize stored, QSize minimum);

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
