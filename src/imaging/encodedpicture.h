// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

namespace vtm {

// The metadata blocks a written picture carries: an EXIF TIFF block (from its byte-order mark
// on, without the "Exif" prefix a JPEG segment has) and an XMP packet; empty for none.
struct EmbeddedMetadata {
    QByteArray exif;
    QByteArray xmp;
};

// A picture file read back with the metadata it carries, for checks and benchmarks.
struct ReadBackPicture {
    QImage image; // RGB888
    EmbeddedMetadata metadata;
};

// The TIFF block of a JPEG EXIF APP1 segment (marker, length, "Exif\0\0", TIFF block); empty
// when the segment is none.
QByteArray exifTiffBlock(const QByteArray &app1Segment);

} // namespace vtm
