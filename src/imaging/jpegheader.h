// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>

class QIODevice;

namespace vtm {

// What the segments before a JPEG's first scan tell: size, orientation, colour profile.
struct JpegHeader {
    enum class Status {
        Complete,  // the frame header was found
        NeedMore,  // the bytes end inside the header segments
        NotJpeg,   // no start-of-image marker
        Malformed, // a segment is broken or there is no frame header before the first scan
    };
    Status status = Status::NeedMore;
    QSize size;         // as stored, before the orientation is applied
    int components = 0; // 1 grey, 3 YCbCr/RGB, 4 CMYK/YCCK
    bool progressive = false;
    qint64 coefficientBlocks = 0; // 8x8 blocks of all components, padded to whole MCUs
    int orientation = 1;          // EXIF orientation 1..8, 1 when absent or invalid
    bool adobeMarker = false;     // Adobe APP14 present: CMYK values are stored inverted
    bool exifAdobeRgb = false;    // EXIF says Adobe RGB without an embedded profile
    QByteArray iccProfile;        // reassembled from its APP2 chunks; empty when absent or incomplete
};

// Walks the markers of `data` from the start of image up to the first scan. With
// `untilFirstScan` false it stops at the frame header, which is enough for size and orientation
// (cameras and editors put the Exif block before it).
JpegHeader parseJpegHeader(const QByteArray &data, bool untilFirstScan);

// Reads the segments of a JPEG file from its start as far as parseJpegHeader() needs them (with
// the same `untilFirstScan`), leaving out whole the segments it does not look at: the metadata
// before the frame header can be megabytes (XMP, previews), and only a few bytes of it tell
// anything here. The device is left somewhere after them.
QByteArray readJpegHead(QIODevice &device, bool untilFirstScan);

// The orientation tag of an Exif APP1 payload (starting with "Exif\0\0"); 1 when absent or invalid.
int exifOrientation(const char *payload, qsizetype size);

// Whether an Exif APP1 payload names Adobe RGB: colour space "uncalibrated" with the interop
// index "R03", as cameras write it when they embed no profile.
bool exifNamesAdobeRgb(const char *payload, qsizetype size);

} // namespace vtm
