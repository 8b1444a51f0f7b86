// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the boxes of a HEIF file say about its primary picture, read before libheif decodes
// anything: the checks libheif leaves out, and where the coded pictures lie for the pictures
// the program decodes itself.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace vtm::heif {

// A stretch of the file's bytes.
struct Extent {
    qint64 offset = 0;
    qint64 length = 0;
};

// One HEVC-coded picture: its decoder configuration ('hvcC' payload) and where its data lies.
struct HevcItem {
    QByteArray hvcC;
    std::vector<Extent> extents;
    QSize size; // 'ispe'
};

// The primary picture as one HEVC-coded picture or a grid of them, 8 bits, without alpha and
// without cropping: what the program decodes itself, a row of tiles at a time, so that it never
// holds more than the codec's picture, or one row of tiles.
struct HevcLayout {
    QSize size; // before the file's turning and mirroring; a grid's output size
    int rows = 1, columns = 1;
    QSize tileSize;
    std::vector<HevcItem> tiles; // in reading order
};

struct MetaFacts {
    bool turnsItself = false;   // 'irot' or 'imir' on the primary picture
    bool crops = false;         // 'clap' on the primary picture
    int turning = 1;            // the primary's 'irot' and 'imir' as an EXIF orientation
    bool referenceLoop = false; // an item is built from itself, over any number of steps
    bool unevenTiles = false;   // the tiles of a grid differ in size
    // The primary grid or overlay, or a coded picture of it, is larger than its box ('ispe') says,
    // or an overlay lays a picture larger than itself: the size checks would count the one and
    // libheif allocate the other.
    bool sizeUntold = false;
    std::optional<HevcLayout> hevc;
};

MetaFacts metaFacts(const QString &path);

} // namespace vtm::heif
