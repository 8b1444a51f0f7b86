// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

namespace vtm {

// Pictures above this many pixels are refused before any pixel memory is taken.
inline constexpr qint64 kMaxPicturePixels = 300'000'000;

// What a picture file's header tells, without decoding pixels.
struct PictureHeader {
    QByteArray format;   // "jpeg", "png", "heif", "avif", "bmp", "gif", "tiff" or another format Qt reads
    QSize storedSize;    // as stored in the file, before the orientation is applied (HEIF: after
                         // the file's own cropping)
    int orientation = 1; // EXIF orientation 1..8
    // JPEG only: progressive files are decoded with every coefficient held in memory.
    bool progressive = false;
    qint64 coefficientBlocks = 0;
    // HEIF and AVIF: what the decoder holds at most beside the rows it hands on, in bytes.
    qint64 decoderBytes = 0;
    // True for the orientations that turn the picture by 90 degrees (5 to 8).
    bool swapsAxes() const { return orientation >= 5; }
    QSize uprightSize() const { return swapsAxes() ? storedSize.transposed() : storedSize; }
};

// Reads the header of a picture file. The format is found from the content, not the name.
// Empty with a German reason in `error` when the file is missing, empty, not a picture, damaged
// or larger than kMaxPicturePixels.
std::optional<PictureHeader> readPictureHeader(const QString &path, QString *error = nullptr);

// Width and height of the picture in a file, read from its header without decoding pixels,
// upright (EXIF orientation applied). The format is found from the content, not the name.
// Empty with a German reason in `error` when the file is not a readable picture.
std::optional<QSize> probePictureSize(const QString &path, QString *error = nullptr);

} // namespace vtm
