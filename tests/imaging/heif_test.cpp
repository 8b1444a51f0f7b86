// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "heiffixtures.h"
#include "imaging/converter.h"
#include "imaging/decoder.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"
#include "metadatafixtures.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

namespace vtm {
namespace {

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);

// A picture converted at its own size, read back.
QImage converted(const QString &source, QString *error = nullptr)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("kopie.jpg"));
    const ConversionReport report = convertPicture(source, {{out, [](QSize s) { return s; }, 95}});
    if (error)
        *error = report.error;
    return report.ok() ? QImage(out) : QImage();
}

void expectCorners(const QImage &image, const test::Corners &want)
{
    ASSERT_FALSE(image.isNull());
    const test::Corners got = test::cornersOf(image);
    EXPECT_TRUE(test::near(got.topLeft, want.topLeft, 48)) << std::hex << got.topLeft;
    EXPECT_TRUE(test::near(got.topRight, want.topRight, 48)) << std::hex << got.topRight;
    EXPECT_TRUE(test::near(got.bottomLeft, want.bottomLeft, 48)) << std::hex << got.bottomLeft;
    EXPECT_TRUE(test::near(got.bottomRight, want.bottomRight, 48)) << std::hex << got.bottomRight;
}

test::CodedPicture coded(const QImage &image)
{
    QString log;
    const QByteArray heif = test::heifEncoded(image, {QStringLiteral("-q"), QStringLiteral("90")}, &log);
    EXPECT_FALSE(heif.isEmpty()) << log.toStdString();
    const std::optional<test::CodedPicture> picture = test::codedPictureOf(heif);
    EXPECT_TRUE(picture);
    return picture.value_or(test::CodedPicture{});
}

// The stored quarters red, green / blue, yellow; where the file's own turning (irot: quarter
// turns anticlockwise), mirroring (imir) and the EXIF orientation put them. The EXIF orientation
// counts only where the file does not turn the picture itself: phones write both, for one turn.
TEST(Heif, TurnedByItsOwnTransformationsAndNeverTwice)
{
    QTemporaryDir dir;
    const QSize stored(128, 96);
    const test::CodedPicture picture = coded(test::quartersImage(stored.width(), stored.height()));
    ASSERT_FALSE(picture.data.isEmpty());
    const struct {
        const char *name;
        int rotation, mirror, exif;
        test::Corners upright;
        bool across;
    } cases[] = {
        {"nichts", -1, -1, 0, {red, green, blue, yellow}, false},
        {"irot 1 (Viertel links)", 1, -1, 0, {green, yellow, red, blue}, true},
        {"irot 2", 2, -1, 0, {yellow, blue, green, red}, false},
        {"irot 3 (Viertel rechts)", 3, -1, 0, {blue, red, yellow, green}, true},
        {"irot 3 mit EXIF 6", 3, -1, 6, {blue, red, yellow, green}, true},
        {"irot 2 mit EXIF 3", 2, -1, 3, {yellow, blue, green, red}, false},
        // Mirroring as Debian 12's libheif reads the axis: 0 upside down, 1 left to right.
        {"imir Achse 0", -1, 0, 0, {blue, yellow, red, green}, false},
        {"imir Achse 1", -1, 1, 0, {green, red, yellow, blue}, false},
        {"nur EXIF 6", -1, -1, 6, {blue, red, yellow, green}, true},
        {"nur EXIF 3", -1, -1, 3, {yellow, blue, green, red}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::HeifLayout layout;
        layout.tiles = {picture};
        layout.rotation = c.rotation;
        layout.mirrorAxis = c.mirror;
        if (c.exif)
            layout.exifTiff = test::exifTiffWithOrientation(c.exif);
        const QString path = dir.filePath(QStringLiteral("gedreht.heic"));
        ASSERT_TRUE(test::writeFile(path, test::heifAssembled(layout)));
        const QSize upright = c.across ? stored.transposed() : stored;
        QString error;
        EXPECT_EQ(probePictureSize(path, &error), upright) << error.toStdString();
        const QImage image = converted(path, &error);
        ASSERT_EQ(image.size(), upright) << error.toStdString();
        expectCorners(image, c.upright);
    }
}

// heif-enc keeps a JPEG's EXIF orientation without turning the pixels or writing irot: such a
// file is turned by its EXIF, like the JPEG it came from.
TEST(Heif, EncodedFromAnOrientedJpegStandsUpright)
{
    QTemporaryDir dir;
    const QByteArray jpeg = test::withExifOrientation(test::jpegBytes(test::quartersImage(128, 96)), 6,
                                                      test::ExifPlacement::First);
    QString log;
    const QByteArray heif = test::heifEncodedJpeg(jpeg, {}, &log);
    ASSERT_FALSE(heif.isEmpty()) << log.toStdString();
    const QString path = dir.filePath(QStringLiteral("IMG_0001.HEIC"));
    ASSERT_TRUE(test::writeFile(path, heif));
    EXPECT_EQ(probePictureSize(path), QSize(96, 128));
    expectCorners(converted(path), {blue, red, yellow, green});
}

// Phones store the picture as a grid of tiles; a grid larger than its picture is cut at the
// output size, and the grid's own turning applies to the whole. (No tool here writes grids:
// each tile is coded by heif-enc and the file is put together box by box.)
TEST(Heif, GridImagesAreJoinedFromTheirTiles)
{
    QTemporaryDir dir;
    // Tiles of 64 pixels at least: heif-enc pads smaller pictures and wraps them in a grid itself.
    const QSize tile(64, 64);
    std::vector<test::CodedPicture> tiles;
    for (const QRgb colour : {red, green, blue, yellow}) {
        QImage image(tile, QImage::Format_RGB32);
        image.fill(colour);
        tiles.push_back(coded(image));
        ASSERT_FALSE(tiles.back().data.isEmpty());
    }
    for (const int rotation : {-1, 3}) {
        SCOPED_TRACE(rotation);
        test::HeifLayout layout;
        layout.tiles = tiles;
        layout.gridRows = 2;
        layout.gridColumns = 2;
        layout.gridSize = QSize(120, 100); // the last tiles reach past it
        layout.rotation = rotation;
        const QString path = dir.filePath(QStringLiteral("kacheln.heic"));
        ASSERT_TRUE(test::writeFile(path, test::heifAssembled(layout)));
        const QSize upright = rotation == 3 ? QSize(100, 120) : QSize(120, 100);
        QString error;
        EXPECT_EQ(probePictureSize(path, &error), upright) << error.toStdString();
        const QImage image = converted(path, &error);
        ASSERT_EQ(image.size(), upright) << error.toStdString();
        expectCorners(image, rotation == 3 ? test::Corners{blue, red, yellow, green}
                                           : test::Corners{red, green, blue, yellow});
        // The seam between the tiles lies where the grid puts it, not at the cut.
        if (rotation < 0) {
            EXPECT_TRUE(test::near(image.pixel(60, 10), red, 48)) << std::hex << image.pixel(60, 10);
            EXPECT_TRUE(test::near(image.pixel(68, 10), green, 48)) << std::hex << image.pixel(68, 10);
        }
    }
}

TEST(Heif, CleanApertureCropsAroundTheCentre)
{
    QTemporaryDir dir;
    test::HeifLayout layout;
    layout.tiles = {coded(test::quartersImage(128, 96))};
    layout.crop = QSize(64, 48);
    const QString path = dir.filePath(QStringLiteral("ausschnitt.heic"));
    ASSERT_TRUE(test::writeFile(path, test::heifAssembled(layout)));
    EXPECT_EQ(probePictureSize(path), QSize(64, 48));
    expectCorners(converted(path), {red, green, blue, yellow});
}

// Transparent parts are laid on white, as for PNG; AVIF is read like HEIC.
TEST(Heif, AlphaAndAvif)
{
    QTemporaryDir dir;
    QImage image(64, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y)
        for (int x = 32; x < 64; ++x)
            image.setPixel(x, y, qRgba(0, 0, 255, 255));
    for (const bool avif : {false, true}) {
        SCOPED_TRACE(avif ? "AVIF" : "HEIC");
        QStringList options = {QStringLiteral("-q"), QStringLiteral("90")};
        if (avif)
            options << QStringLiteral("-A");
        QString log;
        const QByteArray bytes = test::heifEncoded(image, options, &log);
        ASSERT_FALSE(bytes.isEmpty()) << log.toStdString();
        const QString path = dir.filePath(avif ? QStringLiteral("halb.avif") : QStringLiteral("halb.heic"));
        ASSERT_TRUE(test::writeFile(path, bytes));
        const std::optional<PictureHeader> header = readPictureHeader(path);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->format, avif ? QByteArray("avif") : QByteArray("heif"));
        const QImage out = converted(path);
        ASSERT_EQ(out.size(), QSize(64, 32));
        EXPECT_TRUE(test::near(out.pixel(8, 16), qRgb(255, 255, 255), 12)) << std::hex << out.pixel(8, 16);
        EXPECT_TRUE(test::near(out.pixel(56, 16), blue, 24)) << std::hex << out.pixel(56, 16);
        // The preview and the icons go through the same reader.
        ScratchBuffer memory;
        const std::optional<DecodedPicture> decoded =
            decodePicture(path, *header, QSize(32, 16), memory, nullptr);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->image.size(), QSize(64, 32));
    }
}

// Date, texts, author and position come from a HEIC's EXIF as from the JPEG it was made of.
TEST(Heif, MetadataIsRead)
{
    QTemporaryDir dir;
    const QString jpegPath = dir.filePath(QStringLiteral("quelle.jpg"));
    ASSERT_TRUE(test::writeFile(jpegPath, test::jpegBytes(test::gradientImage(64, 48))));
    test::Tags tags = {{"Exif.Image.Artist", "Anna Beispiel"},
                       {"Exif.Image.Copyright", "(c) Anna"},
                       {"Exif.Image.ImageDescription", "Am Strand"},
                       {"Exif.Photo.DateTimeOriginal", "2026:07:14 18:30:00"}};
    for (const auto &gps : test::gpsTags())
        if (gps.first.rfind("Exif.", 0) == 0)
            tags.push_back(gps);
    test::tagPicture(jpegPath, tags);
    QString log;
    const QByteArray heif = test::heifEncodedJpeg(test::readFile(jpegPath), {}, &log);
    ASSERT_FALSE(heif.isEmpty()) << log.toStdString();
    const QString path = dir.filePath(QStringLiteral("urlaub.heic"));
    ASSERT_TRUE(test::writeFile(path, heif));
    QString error;
    const std::optional<PictureMetadata> m = readPictureMetadata(path, &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(m->artist, QStringLiteral("Anna Beispiel"));
    EXPECT_EQ(m->copyright, QStringLiteral("(c) Anna"));
    EXPECT_EQ(m->title, QStringLiteral("Am Strand"));
    EXPECT_EQ(m->captured, QDateTime(QDate(2026, 7, 14), QTime(18, 30), Qt::UTC));
    EXPECT_TRUE(m->hasGps);
}

// Each damaged file is refused with its name and a German reason, nothing is written, and the
// next picture converts. The broken files are made from sound tiles, box by box.
TEST(Heif, DamagedFilesAreNamedAndTheNextGoesOn)
{
    QTemporaryDir dir;
    const QSize tile(64, 64);
    std::vector<test::CodedPicture> tiles;
    for (const QRgb colour : {red, green, blue, yellow}) {
        QImage image(tile, QImage::Format_RGB32);
        image.fill(colour);
        tiles.push_back(coded(image));
    }
    QImage other(96, 80, QImage::Format_RGB32);
    other.fill(Qt::white);
    const test::CodedPicture otherTile = coded(other);
    const auto grid = [&](const std::function<void(test::HeifLayout &)> &change) {
        test::HeifLayout layout;
        layout.tiles = tiles;
        layout.gridRows = 2;
        layout.gridColumns = 2;
        layout.gridSize = QSize(128, 128);
        change(layout);
        return test::heifAssembled(layout);
    };
    const QByteArray sound = test::heifEncoded(test::quartersImage(128, 96));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"abgeschnitten.heic", sound.left(sound.size() / 2)},
        {"nur-dateikopf.heic", sound.left(32)},
        {"fehlende-kachel.heic", grid([](test::HeifLayout &l) {
             l.gridReferences = {1, 2, 3, 99};
         })},
        {"zu-wenige-kacheln.heic", grid([](test::HeifLayout &l) {
             l.gridReferences = {1, 2, 3};
         })},
        {"falsche-kachelgroesse.heic", grid([&](test::HeifLayout &l) { l.tiles[3] = otherTile; })},
        {"riesige-abmessungen.heic", grid([](test::HeifLayout &l) { l.gridSize = QSize(60000, 60000); })},
        {"riesige-ispe.heic",
         grid([](test::HeifLayout &l) { l.primarySizeClaim = QSize(1 << 30, 1 << 30); })},
        {"zirkelbezug.heic", grid([](test::HeifLayout &l) { l.gridNamesItself = true; })},
        // 0.5 KB that made libheif take gigabytes: the grid is larger than its size box says.
        {"raster-groesser-als-angegeben.heic", grid([](test::HeifLayout &l) {
             l.gridSize = QSize(12000, 12000);
             l.primarySizeClaim = QSize(128, 128);
         })},
        {"kachel-groesser-als-angegeben.heic", grid([&](test::HeifLayout &l) {
             l.tiles[3] = otherTile;
             l.tiles[3].size = tile;
         })},
    };
    const QString good = dir.filePath(QStringLiteral("gut.heic"));
    ASSERT_TRUE(test::writeFile(good, sound));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        const QString out = dir.filePath(QStringLiteral("ziel.jpg"));
        const ConversionReport report =
            convertPicture(path, {{out, [](QSize) { return QSize(32, 24); }, 85}});
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(report.error.contains(path)) << report.error.toStdString();
        EXPECT_TRUE(report.error.startsWith(QStringLiteral("Die Grafik"))) << report.error.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        const ConversionReport next = convertPicture(good, {{out, [](QSize) { return QSize(32, 24); }, 85}});
        EXPECT_TRUE(next.ok()) << next.error.toStdString();
        QFile::remove(out);
    }
}

// A PQ picture (HDR, 10 bits) is mapped to SDR: its reference white (203 nits) comes out nearly
// white, not grey, black stays black, and a darker grey keeps its place between them.
TEST(Heif, PqPicturesAreMappedToSdr)
{
    const auto pq = [](double nits) {
        constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
        constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
        const double y = std::pow(nits / 10000, m1);
        return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
    };
    const double levels[] = {0, 20, 203};
    QImage image(192, 64, QImage::Format_RGBX64);
    for (int i = 0; i < 3; ++i) {
        const auto v = quint16(std::lround(pq(levels[i]) * 65535));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                image.setPixelColor(i * 64 + x, y, QColor::fromRgba64(v, v, v));
    }
    QString log;
    const std::optional<test::CodedPicture> picture = test::codedPictureOf(test::heifEncoded(
        image, {QStringLiteral("-b"), QStringLiteral("10"), QStringLiteral("-q"), QStringLiteral("95")},
        &log));
    ASSERT_TRUE(picture) << log.toStdString();
    test::HeifLayout layout;
    layout.tiles = {*picture};
    layout.colr = test::nclxColour(9, 16, 6); // BT.2020, PQ; heif-enc codes with BT.601
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hdr.heic"));
    ASSERT_TRUE(test::writeFile(path, test::heifAssembled(layout)));
    QString error;
    const QImage out = converted(path, &error);
    ASSERT_EQ(out.size(), QSize(192, 64)) << error.toStdString();
    const int black = qGray(out.pixel(32, 32)), grey = qGray(out.pixel(96, 32)),
              white = qGray(out.pixel(160, 32));
    std::printf("PQ 0 / 20 / 203 nits -> %d / %d / %d\n", black, grey, white);
    EXPECT_LE(black, 8);
    EXPECT_GE(white, 230);
    EXPECT_GT(grey, black + 40);
    EXPECT_LT(grey, white - 40);
}

// libheif's own decoding, through its tool, as the reference for the pictures read here without
// it. Empty when the tool failed.
QImage libheifDecoded(const QString &path)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("ref.png"));
    QProcess tool;
    tool.start(QStringLiteral("heif-convert"), {path, png});
    if (!tool.waitForFinished(60'000) || tool.exitCode() != 0)
        return {};
    return QImage(png).convertToFormat(QImage::Format_RGB888);
}

// The largest and the mean difference of any channel between two pictures of one size.
std::pair<int, double> difference(const QImage &a, const QImage &b)
{
    int most = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const int d = std::abs(int(p[x]) - int(q[x]));
            most = std::max(most, d);
            sum += d;
        }
    }
    return {most, sum / (double(a.width()) * a.height() * 3)};
}

// HEVC pictures of 8 bits, single or in grids, are decoded here without libheif (which keeps two
// more copies of the picture): every chroma form, matrix and range comes out as libheif gives it.
TEST(Heif, DecodedWithoutLibheifAsLibheifDecodesThem)
{
    QTemporaryDir dir;
    const QImage source = test::gradientImage(160, 96);
    QImage grey = source.convertToFormat(QImage::Format_Grayscale8);
    const struct {
        const char *name;
        QImage image;
        QStringList options;
        bool grid;
    } cases[] = {
        {"4:2:0, BT.601, voll", source, {}, false},
        {"4:2:0, BT.709, begrenzt",
         source,
         {QStringLiteral("--matrix_coefficients=1"), QStringLiteral("--full_range_flag=0")},
         false},
        {"4:2:2, BT.2020",
         source,
         {QStringLiteral("-p"), QStringLiteral("chroma=422"), QStringLiteral("--matrix_coefficients=9")},
         false},
        {"4:4:4", source, {QStringLiteral("-p"), QStringLiteral("chroma=444")}, false},
        {"grau", grey, {}, false},
        {"Raster 4:2:0", source, {}, true},
        {"Raster 4:2:0, begrenzt", source, {QStringLiteral("--full_range_flag=0")}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList options = QStringList{QStringLiteral("-q"), QStringLiteral("90")} + c.options;
        QByteArray bytes;
        if (c.grid) {
            // Six tiles of 64 pixels, the last column and row reaching past the picture.
            test::HeifLayout layout;
            layout.gridRows = 2;
            layout.gridColumns = 3;
            layout.gridSize = QSize(160, 96);
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 3; ++col) {
                    const QImage tile = c.image.copy(col * 64, r * 64, 64, 64);
                    const std::optional<test::CodedPicture> coded =
                        test::codedPictureOf(test::heifEncoded(tile, options));
                    ASSERT_TRUE(coded);
                    layout.tiles.push_back(*coded);
                }
            bytes = test::heifAssembled(layout);
        } else {
            QString log;
            bytes = test::heifEncoded(c.image, options, &log);
            ASSERT_FALSE(bytes.isEmpty()) << log.toStdString();
        }
        const QString path = dir.filePath(QStringLiteral("bild.heic"));
        ASSERT_TRUE(test::writeFile(path, bytes));
        const QImage reference = libheifDecoded(path);
        ASSERT_EQ(reference.size(), QSize(160, 96));
        const std::optional<PictureHeader> header = readPictureHeader(path);
        ASSERT_TRUE(header);
        ScratchBuffer memory;
        QString error;
        const std::optional<DecodedPicture> decoded =
            decodePicture(path, *header, header->storedSize, memory, &error);
        ASSERT_TRUE(decoded) << error.toStdString();
        ASSERT_EQ(decoded->image.size(), reference.size());
        // Both round; libheif's fixed point is coarser than ours.
        const auto [most, mean] = difference(decoded->image, reference);
        std::printf("%s: max %d, mean %.3f, decoder %lld bytes\n", c.name, most, mean,
                    static_cast<long long>(header->decoderBytes));
        EXPECT_LE(most, 3);
        EXPECT_LE(mean, 0.75);
        // What the decoder holds, as the work queue reckons it: the codec's picture for one
        // picture, a row of tiles for a grid; libheif would hold 4.5 bytes a pixel.
        EXPECT_GT(header->decoderBytes, 160 * 96);
        EXPECT_LT(header->decoderBytes, 160 * 96 * 4);
    }
}

// The work queue's memory budget knows a HEIF's cost from its boxes alone.
TEST(Heif, CostIsKnownFromTheHeader)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gross.heic"));
    ASSERT_TRUE(test::writeFile(path, test::heifEncoded(test::gradientImage(640, 480))));
    const std::vector<ConversionTarget> targets = {
        {dir.filePath(QStringLiteral("t.jpg")), [](QSize) { return QSize(160, 120); }, 85}};
    const ConversionEstimate estimate = estimateConversion(path, targets);
    // The decoded planes at least, and no more than a whole RGBA picture of 16 bits a channel.
    EXPECT_GE(estimate.memory, 640 * 480 * 3 / 2);
    EXPECT_LE(estimate.memory, 640 * 480 * 8 + 160 * 120 * 8);
    EXPECT_GT(estimate.work, 0);
}

} // namespace
} // namespace vtm
