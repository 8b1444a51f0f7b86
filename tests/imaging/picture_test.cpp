// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/jpegheader.h"
#include "imaging/picture.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::writeFile;

// Each picture is written in the given format under a name that may lie or have no suffix, and it
// must still give its true size.
TEST(ProbePictureSize, FindsTheFormatFromTheContentNotTheName)
{
    QTemporaryDir dir;
    const QImage image = test::gradientImage(123, 45);
    struct Case {
        const char *name;
        const char *format;
    } cases[] = {
        {"foto.jpg", "JPEG"},       {"foto.jpeg", "JPEG"},    {"Bild.PNG", "PNG"},
        {"scan.tif", "TIFF"},       {"scan.tiff", "TIFF"},    {"foto.bmp", "BMP"},
        {"jpeg-named.png", "JPEG"}, {"png-named.jpg", "PNG"}, {"tiff-named.bmp", "TIFF"},
        {"ohne-endung", "JPEG"},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QImageWriter writer(path, c.format);
        ASSERT_TRUE(writer.write(image)) << c.name;
        QString error;
        const std::optional<QSize> size = probePictureSize(path, &error);
        ASSERT_TRUE(size) << c.name << ": " << error.toStdString();
        EXPECT_EQ(*size, QSize(123, 45)) << c.name;
    }
    // GIF bytes come from test::gifBytes. Qt must decode them too, so a failure points at the
    // probe, not the fixture.
    for (const char *name : {"anim.gif", "gif-named.jpg"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(test::writeFile(path, test::gifBytes(123, 45)));
        EXPECT_EQ(probePictureSize(path), QSize(123, 45)) << name;
        EXPECT_EQ(QImage(path).size(), QSize(123, 45)) << "the test picture itself must be readable";
    }
}

// Only the header is read: a file cut right after it still tells its size.
TEST(ProbePictureSize, ReadsOnlyTheHeader)
{
    QTemporaryDir dir;
    const QByteArray jpeg = test::jpegBytes(test::gradientImage(640, 480));
    // Cutting at the first scan keeps every segment up to and including the frame header, but no
    // compressed data.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    ASSERT_GT(sos, 0);
    const QByteArray png = test::pngBytes(test::gradientImage(320, 200));
    const qsizetype idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);

    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        test::gradientImage(300, 100).save(&buffer, "BMP");
    }
    const QByteArray gif = test::gifBytes(210, 90);
    // The PNG is cut 4 bytes before "IDAT", which drops that chunk's length field. The BMP keeps
    // its 14-byte file header and 40-byte info header, 54 bytes in all.
    const std::pair<QByteArray, QSize> cases[] = {
        {jpeg.left(sos), {640, 480}},
        {png.left(idat - 4), {320, 200}},
        {bmp.left(54), {300, 100}},
        {gif.left(13 + 12 + 10), {210, 90}}, // up to the image descriptor, no pixel data
    };
    // Every case goes to the same suffix-less path "kopf", so only the content can reveal the
    // format.
    for (const auto &[bytes, expected] : cases) {
        const QString path = dir.filePath(QStringLiteral("kopf"));
        ASSERT_TRUE(writeFile(path, bytes));
        QString error;
        const std::optional<QSize> size = probePictureSize(path, &error);
        ASSERT_TRUE(size) << error.toStdString();
        EXPECT_EQ(*size, expected);
    }
}

// Large metadata blocks before the frame header (embedded previews, profiles) are skipped.
TEST(ProbePictureSize, ReadsPastLargeMetadataBlocks)
{
    QTemporaryDir dir;
    QByteArray jpeg = test::jpegBytes(test::gradientImage(200, 100));
    // A 300000-byte profile puts a large block between SOI and the frame header.
    QByteArray profile(300 * 1000, 'x');
    jpeg = test::withIccProfile(jpeg, profile, 60000);
    const QString path = dir.filePath(QStringLiteral("gross.jpg"));
    ASSERT_TRUE(writeFile(path, jpeg));
    EXPECT_EQ(probePictureSize(path), QSize(200, 100));
}

// Megabytes of XMP blocks before the Exif block and the frame header are left out unread; what
// counts (orientation, profile, size) is still found, and only that is kept.
TEST(ProbePictureSize, LeavesOutMetadataItDoesNotLookAt)
{
    QTemporaryDir dir;
    const QByteArray profile(100 * 1000, 'p');
    QByteArray jpeg = test::withIccProfile(test::jpegBytes(test::gradientImage(200, 100)), profile);
    jpeg = test::withExifOrientation(jpeg, 6, test::ExifPlacement::AfterJfif);
    // A 33-byte literal: the APP1 marker, a length of 0xFFFF and the 29-byte namespace with its
    // NUL. The padding adds 65535 - 31 = 65504 bytes, so each segment fills its full length field.
    QByteArray xmp("\xFF\xE1\xFF\xFF"
                   "http://ns.adobe.com/xap/1.0/",
                   33);
    xmp.append(QByteArray(0xFFFF - 2 - 29, 'x'));
    QByteArray padded = jpeg.left(2);
    // 64 such segments, about 4 MiB, all ahead of the JFIF, Exif and frame header.
    for (int i = 0; i < 64; ++i)
        padded += xmp;
    padded += jpeg.mid(2);
    const QString path = dir.filePath(QStringLiteral("xmp.jpg"));
    ASSERT_TRUE(writeFile(path, padded));

    // Orientation 6 turns the stored 200x100 into 100x200.
    EXPECT_EQ(probePictureSize(path), QSize(100, 200)); // turned upright
    for (const bool untilFirstScan : {false, true}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = readJpegHead(file, untilFirstScan);
        // The head is bounded by the 100000-byte profile plus 8 KiB, so the XMP padding is not
        // kept in memory.
        EXPECT_LT(head.size(), profile.size() + 8 * 1024) << untilFirstScan;
        const JpegHeader h = parseJpegHeader(head, untilFirstScan);
        EXPECT_EQ(h.status, JpegHeader::Status::Complete) << untilFirstScan;
        EXPECT_EQ(h.size, QSize(200, 100));
        EXPECT_EQ(h.orientation, 6);
        // The profile is expected only when reading continues to the first scan; otherwise it is
        // left out.
        EXPECT_EQ(h.iccProfile, untilFirstScan ? profile : QByteArray());
    }
}

} // namespace
} // namespace vtm
