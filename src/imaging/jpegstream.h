// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colourtransform.h"
#include "scratch.h"

#include <QImage>
#include <QString>

namespace vtm {

struct JpegStreamResult {
    enum class Status { Decoded, CannotOpen, Damaged, Truncated, OutOfMemory };
    Status status = Status::Decoded;
    QString detail; // the decoder's own words when damaged
};

// Decodes a JPEG file as it is read, reduced by 1/`reduction` (1, 2, 4 or 8) while decoding,
// handing each row to `rows` as it is decoded: neither the file nor the picture is held whole. Grey and YCbCr
// pictures come out as RGB; CMYK ones through `cmyk` (made for the stored form), else naively
// (`adobeInverted`: stored inverted, as Photoshop writes them). A file cut off inside the pixel
// data is refused rather than shown half grey.
JpegStreamResult decodeJpegFile(const QString &path, int reduction, bool adobeInverted,
                                const ColourTransform *cmyk, PictureRows &rows);

} // namespace vtm
