// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture as phones store it: a grid of 512-pixel tiles, each coded by heif-enc, the
// file put together box by box (no tool here writes grids).
//   usage: vtm_heif_grid PICTURE OUT.heic [heif-enc options...]
#include "heiffixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QImageReader::setAllocationLimit(0); // 48-MP pictures and more
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vtm_heif_grid PICTURE OUT.heic [heif-enc options...]\n");
        return 2;
    }
    const QImage picture = QImage(args[1]).convertToFormat(QImage::Format_RGB888);
    if (picture.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    constexpr int kTile = 512;
    vtm::test::HeifLayout layout;
    layout.gridColumns = (picture.width() + kTile - 1) / kTile;
    layout.gridRows = (picture.height() + kTile - 1) / kTile;
    layout.gridSize = picture.size();
    for (int r = 0; r < layout.gridRows; ++r) {
        for (int c = 0; c < layout.gridColumns; ++c) {
            // The last tiles reach past the picture, as in a phone's files: padded with its edge.
            QImage tile(kTile, kTile, QImage::Format_RGB888);
            for (int y = 0; y < kTile; ++y) {
                const int sy = std::min(r * kTile + y, picture.height() - 1);
                for (int x = 0; x < kTile; ++x)
                    tile.setPixel(x, y, picture.pixel(std::min(c * kTile + x, picture.width() - 1), sy));
            }
            QString log;
            const QByteArray heif = vtm::test::heifEncoded(tile, args.mid(3), &log);
            const std::optional<vtm::test::CodedPicture> coded = vtm::test::codedPictureOf(heif);
            if (!coded) {
                std::fprintf(stderr, "heif-enc failed: %s\n", qPrintable(log));
                return 1;
            }
            layout.tiles.push_back(*coded);
        }
    }
    QFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(vtm::test::heifAssembled(layout)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
