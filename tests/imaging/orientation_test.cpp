// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/converter.h"
#include "imaging/picture.h"
#include "testsupport.h"

#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), yellow = qRgb(255, 255, 0);

// The stored picture has red top left, green top right, blue bottom left, yellow bottom
// right; each row says where those land once the orientation is applied.
struct OrientationCase {
    int orientation;
    test::Corners upright;
} const orientationCases[] = {
    {1, {red, green, blue, yellow}}, {2, {green, red, yellow, blue}}, {3, {yellow, blue, green, red}},
    {4, {blue, yellow, red, green}}, {5, {red, blue, green, yellow}}, {6, {blue, red, yellow, green}},
    {7, {yellow, green, blue, red}}, {8, {green, yellow, red, blue}},
};

// Photos stand upright with the right content, whether the Exif block comes first (cameras)
// or after a JFIF block (editors), and whatever the byte order of the Exif block.
TEST(Orientation, PicturesComeOutUpright)
{
    QTemporaryDir dir;
    const QSize stored(320, 240);
    const QByteArray jpeg = test::jpegBytes(test::quartersImage(stored.width(), stored.height()), 95);
    const struct {
        test::ExifPlacement placement;
        bool littleEndian;
        const char *label;
    } layouts[] = {
        {test::ExifPlacement::First, false, "Exif zuerst"},
        {test::ExifPlacement::AfterJfif, false, "Exif nach JFIF"},
        {test::ExifPlacement::First, true, "Exif zuerst, Intel"},
    };
    for (const JpegDecoder decoder : {JpegDecoder::TurboJpeg, JpegDecoder::QtReader}) {
        for (const auto &layout : layouts) {
            for (const OrientationCase &c : orientationCases) {
                SCOPED_TRACE(std::string(layout.label) + ", orientation " + std::to_string(c.orientation) +
                             (decoder == JpegDecoder::QtReader ? ", Qt" : ""));
                const QString source = dir.filePath(QStringLiteral("foto.jpg"));
                ASSERT_TRUE(
                    test::writeFile(source, test::withExifOrientation(jpeg, c.orientation, layout.placement,
                                                                      layout.littleEndian)));
                const QSize upright = c.orientation >= 5 ? stored.transposed() : stored;
                EXPECT_EQ(probePictureSize(source), upright);

                // Half size each way: the target follows the upright size.
                const QString out = dir.filePath(QStringLiteral("tn.jpg"));
                const ConversionReport report =
                    convertPicture(source, {{out, [](QSize s) { return s / 2; }, 95}}, decoder);
                ASSERT_TRUE(report.ok()) << report.error.toStdString();
                EXPECT_EQ(report.sourceSize, upright);
                const QImage image(out);
                ASSERT_EQ(image.size(), upright / 2);
                const test::Corners got = test::cornersOf(image);
                EXPECT_TRUE(test::near(got.topLeft, c.upright.topLeft, 40)) << std::hex << got.topLeft;
                EXPECT_TRUE(test::near(got.topRight, c.upright.topRight, 40)) << std::hex << got.topRight;
                EXPECT_TRUE(test::near(got.bottomLeft, c.upright.bottomLeft, 40))
                    << std::hex << got.bottomLeft;
                EXPECT_TRUE(test::near(got.bottomRight, c.upright.bottomRight, 40))
                    << std::hex << got.bottomRight;
            }
        }
    }
}

// TIFF files carry their orientation in their own tag.
TEST(Orientation, TiffOrientationIsApplied)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("scan.tif"));
    QImageWriter writer(source, "TIFF");
    writer.setTransformation(QImageIOHandler::TransformationRotate90); // orientation 6
    ASSERT_TRUE(writer.write(test::quartersImage(320, 240)));
    EXPECT_EQ(probePictureSize(source), QSize(240, 320));
    const QString out = dir.filePath(QStringLiteral("tn.jpg"));
    ASSERT_TRUE(convertPicture(source, {{out, [](QSize s) { return s / 2; }, 95}}).ok());
    const QImage image(out);
    ASSERT_EQ(image.size(), QSize(120, 160));
    const test::Corners got = test::cornersOf(image);
    EXPECT_TRUE(test::near(got.topLeft, blue, 40));
    EXPECT_TRUE(test::near(got.topRight, red, 40));
    EXPECT_TRUE(test::near(got.bottomRight, green, 40));
}

// A broken or foreign orientation value leaves the picture as stored.
TEST(Orientation, InvalidValuesAreIgnored)
{
    QTemporaryDir dir;
    const QByteArray jpeg = test::jpegBytes(test::quartersImage(320, 240));
    for (const int value : {0, 9, 255}) {
        const QString source = dir.filePath(QStringLiteral("foto.jpg"));
        ASSERT_TRUE(
            test::writeFile(source, test::withExifOrientation(jpeg, value, test::ExifPlacement::First)));
        EXPECT_EQ(probePictureSize(source), QSize(320, 240)) << value;
    }
}

} // namespace
} // namespace vtm
