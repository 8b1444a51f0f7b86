// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/avifcodec.h"
#include "imaging/converter.h"
#include "imaging/extraformats.h"
#include "imaging/metadata.h"
#include "imaging/webpcodec.h"
#include "metadatafixtures.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::near;

// Reads a written file back in its own format.
std::optional<ReadBackPicture> readBack(ExtraFormat format, const QString &path, QString *error = nullptr)
{
    const QByteArray bytes = test::readFile(path);
    // Any format other than AVIF goes to the WebP decoder.
    return format == ExtraFormat::Avif ? decodeAvif(bytes, error) : decodeWebp(bytes, error);
}

bool hasMagic(ExtraFormat format, const QByteArray &bytes)
{
    // An AVIF file opens with the ftyp box: four bytes of size, then "ftyp" and the brand "avif",
    // at offsets 4 to 11.
    if (format == ExtraFormat::Avif)
        return bytes.mid(4, 8) == "ftypavif";
    // WebP is a RIFF container: "RIFF", four bytes of size, then "WEBP" at offset 8.
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

const ExtraFormat kFormats[] = {ExtraFormat::Avif, ExtraFormat::Webp};

const char *nameOf(ExtraFormat format)
{
    return format == ExtraFormat::Avif ? "AVIF" : "WebP";
}

// Every size and pixel layout the converter hands over decodes back to the same size, with the
// colours where they were.
TEST(ExtraFormats, WrittenFilesDecodeBackAtTheirSizeWithTheirColours)
{
    QTemporaryDir dir;
    const QImage quarters = test::quartersImage(64, 48);
    struct Case {
        const char *name;
        QImage image;
    } cases[] = {
        {"packed rgb", quarters.convertToFormat(QImage::Format_RGB888)},
        {"rgb32, odd size", test::quartersImage(33, 17).convertToFormat(QImage::Format_RGB32)},
        {"argb converted", quarters.convertToFormat(QImage::Format_ARGB32)},
        {"rgb888 rows padded", quarters.convertToFormat(QImage::Format_RGB888).copy(1, 1, 61, 45)},
        {"one pixel", QImage(1, 1, QImage::Format_RGB888)},
        {"one row strip", QImage(3000, 1, QImage::Format_RGB888)},
        {"one column strip", QImage(1, 3000, QImage::Format_RGB888)},
    };
    // These three images are created without content, so they are filled with one colour before
    // use.
    cases[4].image.fill(Qt::red);
    cases[5].image.fill(Qt::blue);
    cases[6].image.fill(Qt::green);
    for (const ExtraFormat format : kFormats) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(nameOf(format)) + ", " + c.name);
            const QString path = dir.filePath(QStringLiteral("x") + extraFormatSuffix(format));
            QString error;
            // Quality 85 and empty metadata; the output should then carry no Exif, as checked
            // below.
            ASSERT_TRUE(writeExtraOutput(c.image, ExtraOutput{format, path}, 85, {}, &error))
                << error.toStdString();
            ASSERT_TRUE(hasMagic(format, test::readFile(path)));
            const std::optional<ReadBackPicture> back = readBack(format, path, &error);
            ASSERT_TRUE(back) << error.toStdString();
            EXPECT_EQ(back->image.size(), c.image.size());
            EXPECT_TRUE(back->metadata.exif.isEmpty());
            // Corner sampling needs room for the quarters, so smaller or single-colour images
            // compare only their first pixel.
            if (c.image.width() >= 32 && c.image.height() >= 16) {
                const test::Corners want = test::cornersOf(c.image), got = test::cornersOf(back->image);
                EXPECT_TRUE(near(got.topLeft, want.topLeft, 24));
                EXPECT_TRUE(near(got.topRight, want.topRight, 24));
                EXPECT_TRUE(near(got.bottomLeft, want.bottomLeft, 24));
                EXPECT_TRUE(near(got.bottomRight, want.bottomRight, 24));
            } else {
                EXPECT_TRUE(near(back->image.pixel(0, 0), c.image.pixel(0, 0), 24));
            }
        }
    }
}

// A higher JPEG quality never maps to a worse AVIF or WebP, at every size, and the ends are the
// formats' ends.
TEST(ExtraFormats, QualityFollowsTheJpegQualityOverTheWholeRange)
{
    for (const QSize size :
         {QSize(1, 1), QSize(300, 200), QSize(600, 400), QSize(1536, 1024), QSize(8000, 6000)}) {
        for (int q = 1; q <= 100; ++q) {
            SCOPED_TRACE(q);
            // Each quality is compared with the one below it, so q = 1 also checks the step from
            // 0.
            EXPECT_LE(avifSettingsFor(q, size).quantizer, avifSettingsFor(q - 1, size).quantizer);
            EXPECT_GE(webpSettingsFor(q, size).quality, webpSettingsFor(q - 1, size).quality);
        }
        // Quality 100 gives AVIF quantizer 0 and quality 0 gives 63; values outside 0..100 behave
        // like the nearest end.
        EXPECT_EQ(avifSettingsFor(100, size).quantizer, 0);
        EXPECT_EQ(avifSettingsFor(0, size).quantizer, 63);
        EXPECT_EQ(webpSettingsFor(100, size).quality, 100.f);
        EXPECT_EQ(avifSettingsFor(250, size).quantizer, avifSettingsFor(100, size).quantizer);
        EXPECT_EQ(webpSettingsFor(-5, size).quality, webpSettingsFor(0, size).quality);
    }
    // Larger pictures never get a worse setting than smaller ones.
    EXPECT_LE(avifSettingsFor(85, {1536, 1024}).quantizer, avifSettingsFor(85, {300, 200}).quantizer);
    EXPECT_GE(webpSettingsFor(85, {1536, 1024}).quality, webpSettingsFor(85, {300, 200}).quality);
}

// The converter writes the extra formats from the JPEG's own pixels: same size, turned upright,
// colour-converted; the author's EXIF goes in, the source's GPS position never.
TEST(ExtraFormats, MadeBesideTheJpegFromTheSamePixelsWithAuthorButNoGps)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("turned.jpg"));
    // Stored sideways with orientation 6: upright, red is top left.
    const QImage stored = test::quartersImage(120, 80).transformed(QTransform().rotate(-90));
    ASSERT_TRUE(test::writeFile(
        source, test::withExifOrientation(test::jpegBytes(stored), 6, test::ExifPlacement::First)));
    test::tagPicture(source, test::gpsTags());
    // The source must carry GPS tags, so their absence from the outputs means something.
    ASSERT_TRUE(readPictureMetadata(source)->hasGps);

    const QByteArray author =
        authorshipExifSegment(QStringLiteral("Anna Berg"), QStringLiteral("(c) Anna Berg"));
    // The size function halves the upright size, 120 × 80, to 60 × 40, so the expected size only
    // comes out if orientation is applied before sizing.
    ConversionTarget target{dir.filePath(QStringLiteral("copy.jpg")), [](QSize s) { return s / 2; }, 85,
                            author};
    for (const ExtraFormat format : kFormats)
        target.extras.push_back(
            ExtraOutput{format, dir.filePath(QStringLiteral("copy") + extraFormatSuffix(format))});
    const ConversionReport report = convertPicture(source, {target});
    ASSERT_TRUE(report.ok()) << failureList(report.failedTargets).toStdString();

    const QImage jpeg(target.path);
    ASSERT_EQ(jpeg.size(), QSize(60, 40));
    for (const ExtraOutput &extra : target.extras) {
        const ExtraFormat format = extra.format;
        SCOPED_TRACE(nameOf(format));
        const std::optional<ReadBackPicture> back = readBack(format, extra.path);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->image.size(), jpeg.size());
        const test::Corners want = test::cornersOf(jpeg), got = test::cornersOf(back->image);
        EXPECT_TRUE(near(got.topLeft, want.topLeft, 24));
        EXPECT_TRUE(near(got.bottomRight, want.bottomRight, 24));
        // The extras carry the TIFF block that exifTiffBlock derives from the authorship segment,
        // and no XMP.
        EXPECT_EQ(back->metadata.exif, exifTiffBlock(author));
        EXPECT_TRUE(back->metadata.xmp.isEmpty());
        // What other programs read from the file: the author, and no position.
        EXPECT_EQ(test::tagValue(extra.path, "Exif.Image.Artist"), "Anna Berg");
        // Reads every tag key another program sees in the file; none may mention GPS.
        for (const std::string &key : test::tagKeys(extra.path))
            EXPECT_EQ(key.find("GPS"), std::string::npos) << key;
    }
}

// XMP goes in beside EXIF when given, in both formats.
TEST(ExtraFormats, CarriesExifAndXmpBlocksAsGiven)
{
    const QImage image = test::quartersImage(40, 30).convertToFormat(QImage::Format_RGB888);
    const EmbeddedMetadata metadata{
        exifTiffBlock(authorshipExifSegment(QStringLiteral("A"), QStringLiteral("B"))),
        QByteArray("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"></x:xmpmeta>")};
    ASSERT_FALSE(metadata.exif.isEmpty());
    const std::optional<ReadBackPicture> avif =
        decodeAvif(encodeAvif(image, avifSettingsFor(85, image.size()), metadata));
    const std::optional<ReadBackPicture> webp =
        decodeWebp(encodeWebp(image, webpSettingsFor(85, image.size()), metadata));
    // Loops over pointers to both optionals so the same checks run for each format.
    for (const auto *back : {&avif, &webp}) {
        ASSERT_TRUE(*back);
        EXPECT_EQ((*back)->metadata.exif, metadata.exif);
        EXPECT_EQ((*back)->metadata.xmp, metadata.xmp);
    }
}

// Damaged files are refused with a reason by both readers, never read past their end.
TEST(ExtraFormats, DamagedFilesAreRefusedWithAReason)
{
    const QImage image = test::quartersImage(64, 48).convertToFormat(QImage::Format_RGB888);
    for (const ExtraFormat format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const QByteArray whole = format == ExtraFormat::Avif
                                     ? encodeAvif(image, avifSettingsFor(85, image.size()), {})
                                     : encodeWebp(image, webpSettingsFor(85, image.size()), {});
        ASSERT_FALSE(whole.isEmpty());
        QByteArray flipped = whole;
        // Inverts every seventh byte from the middle on, leaving the header, and with it the
        // stated size, intact.
        for (qsizetype i = flipped.size() / 2; i < flipped.size(); i += 7)
            flipped[i] = char(~flipped[i]);
        // Empty input, plain text, the first half of the file, and only its first 12 bytes.
        const QByteArray cases[] = {{}, "not a picture", whole.left(whole.size() / 2), whole.left(12)};
        for (const QByteArray &bytes : cases) {
            QString error;
            const auto back =
                format == ExtraFormat::Avif ? decodeAvif(bytes, &error) : decodeWebp(bytes, &error);
            EXPECT_FALSE(back);
            EXPECT_FALSE(error.isEmpty());
        }
        // Flipped bits in the picture data may decode to garbage, but at the size it claims.
        const auto back = format == ExtraFormat::Avif ? decodeAvif(flipped) : decodeWebp(flipped);
        // Decoding may fail here; only a successful decode is checked for its size.
        if (back) {
            EXPECT_EQ(back->image.size(), image.size());
        }
    }
}

// A size one format cannot hold fails that file alone with a German reason; the JPEG and the
// other format are still written, and a file from an earlier run stays as it was.
TEST(ExtraFormats, ASizeAFormatCannotHoldFailsThatFileAlone)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("wide.png"));
    // 17000 pixels exceeds the 16383-pixel width WebP can hold, while AVIF and JPEG take it.
    QImage wide(17000, 2, QImage::Format_RGB888);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(source));
    ConversionTarget target{dir.filePath(QStringLiteral("wide.jpg")), [](QSize s) { return s; }, 85};
    const QString avif = dir.filePath(QStringLiteral("wide.avif")),
                  webp = dir.filePath(QStringLiteral("wide.webp"));
    // A WebP from an earlier run, which the failed write must leave untouched.
    ASSERT_TRUE(test::writeFile(webp, "from before"));
    target.extras = {ExtraOutput{ExtraFormat::Avif, avif}, ExtraOutput{ExtraFormat::Webp, webp}};
    const ConversionReport report = convertPicture(source, {target});
    EXPECT_TRUE(report.decoded);
    // The JPEG is the target itself and AVIF succeeds, so the WebP is the only entry.
    ASSERT_EQ(report.failedTargets.size(), 1);
    EXPECT_EQ(report.failedTargets.front().path, webp);
    EXPECT_TRUE(report.failedTargets.front().reason.contains(QStringLiteral("16383 Pixel")))
        << report.failedTargets.front().reason.toStdString();
    EXPECT_EQ(QImage(target.path).size(), QSize(17000, 2));
    EXPECT_EQ(readBack(ExtraFormat::Avif, avif)->image.size(), QSize(17000, 2));
    EXPECT_EQ(test::readFile(webp), "from before");
}

// A folder that cannot be written to is named, and nothing is left behind.
TEST(ExtraFormats, AnUnwritableTargetIsNamedAndLeavesNoFile)
{
    QTemporaryDir dir;
    const QImage image = test::quartersImage(16, 16);
    for (const ExtraFormat format : kFormats) {
        // The subfolder does not exist, so the write must fail without creating it.
        const QString path = dir.filePath(QStringLiteral("missing/x") + extraFormatSuffix(format));
        QString error;
        EXPECT_FALSE(writeExtraOutput(image, ExtraOutput{format, path}, 85, {}, &error));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
    // Hidden entries are listed too, so no leftover file in the folder escapes the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

// A source that cannot be read gives no file in any format.
TEST(ExtraFormats, NothingIsWrittenForAPictureThatCannotBeRead)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("cut.jpg"));
    const QByteArray jpeg = test::jpegBytes(test::quartersImage(200, 150));
    // Only the first third of the JPEG is written, so decoding fails.
    ASSERT_TRUE(test::writeFile(source, jpeg.left(jpeg.size() / 3)));
    ConversionTarget target{dir.filePath(QStringLiteral("cut.jpg.jpg")), [](QSize s) { return s; }, 85};
    for (const ExtraFormat format : kFormats)
        target.extras.push_back(ExtraOutput{format, target.path.chopped(4) + extraFormatSuffix(format)});
    const ConversionReport report = convertPicture(source, {target});
    EXPECT_FALSE(report.ok());
    // Only the damaged source remains: no JPEG and no extra format was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cut.jpg")});
}

} // namespace
} // namespace vtm
