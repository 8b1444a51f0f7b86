// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vtm::test {

// HEIF and AVIF files made by libheif's own encoder tool (heif-enc) from a picture made in code.
// `source` is written as PNG (alpha and ICC kept) or, with `jpegSource`, as the given JPEG bytes
// (EXIF kept). Empty when the tool failed; `log` then tells why.
QByteArray heifEncoded(const QImage &image, const QStringList &options = {}, QString *log = nullptr);
QByteArray heifEncodedJpeg(const QByteArray &jpeg, const QStringList &options = {}, QString *log = nullptr);

// One HEVC-coded picture taken out of a file heif-enc wrote: its decoder configuration ('hvcC'
// payload) and its coded data.
struct CodedPicture {
    QByteArray hvcC;
    QByteArray data;
    QSize size;
};
std::optional<CodedPicture> codedPictureOf(const QByteArray &heif);

// A HEIF file put together box by box, for what no tool here writes: grids of tiles ('grid'
// items with 'dimg' references), the file's own turning and mirroring ('irot', 'imir'),
// cropping ('clap'), and the broken forms of each.
struct HeifLayout {
    std::vector<CodedPicture> tiles; // one item each, ids 1..n
    // A grid of rows x columns over the tiles (in reading order), else tile 1 is the picture.
    int gridRows = 0, gridColumns = 0;
    QSize gridSize;                  // the grid's output size
    std::vector<int> gridReferences; // item ids the grid names; default: every tile
    QSize primarySizeClaim;          // 'ispe' of the primary picture; default: its real size
    int rotation = -1;               // 'irot': anti-clockwise quarter turns; -1 for none
    int mirrorAxis = -1;             // 'imir': 0 vertical axis (left-right), 1 horizontal; -1 none
    QSize crop;                      // 'clap' around the centre; empty for none
    QByteArray exifTiff;             // an 'Exif' item for the primary picture (TIFF block)
    bool gridNamesItself = false;    // the grid lists itself among its tiles
    QByteArray colr;                 // a 'colr' payload for the primary picture (see nclxColour)
};
QByteArray heifAssembled(const HeifLayout &layout);

// A 'colr' payload describing colours by code points (heif-enc of this libheif writes none).
QByteArray nclxColour(int primaries, int transfer, int matrix, bool fullRange = true);

// A TIFF block (as in EXIF) with only an orientation tag.
QByteArray exifTiffWithOrientation(int orientation);

} // namespace vtm::test
