// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/converter.h"
#include "imaging/picture.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::writeFile;

// The size function ignores the source size it is given, so every picture is scaled to exactly the
// requested size. The third member is fixed at 85.
ConversionTarget target(const QString &path, QSize size)
{
    return {path, [size](QSize) { return size; }, 85};
}

// Computes the bitwise CRC-32 that PNG chunks carry: reflected polynomial 0xEDB88320, start value
// all ones, result inverted. For example, "123456789" gives 0xCBF43926.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A PNG whose header claims a size; the pixel data is left out.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // The chunk type comes first in this buffer because the CRC covers type and data but not the
    // length field.
    QByteArray ihdr("IHDR");
    // The 13 IHDR data bytes are width and height (four big-endian bytes each), then bit depth,
    // colour type, compression, filter and interlace. Zero initialisation leaves the last three at
    // 0.
    char fields[13] = {};
    qToBigEndian(width, fields);
    qToBigEndian(height, fields + 4);
    fields[8] = 8; // bit depth
    fields[9] = 2; // RGB
    ihdr.append(fields, 13);
    char length[4], crc[4];
    qToBigEndian(quint32(13), length);
    qToBigEndian(crc32Of(ihdr), crc);
    // Signature, length, type and data, then the CRC. There is no IDAT or IEND chunk, so the size
    // is readable but there are no pixels.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(length, 4) + ihdr + QByteArray(crc, 4);
}

// A real JPEG whose frame header is changed to claim another size.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QByteArray jpeg = test::jpegBytes(test::gradientImage(64, 48));
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    // After the SOF0 marker come two length bytes and one precision byte, so the height sits at
    // offset 5 and the width at offset 7.
    qToBigEndian(height, jpeg.data() + sof + 5);
    qToBigEndian(width, jpeg.data() + sof + 7);
    return jpeg;
}

QByteArray progressiveJpeg(const QImage &image)
{
    // The temporary folder is removed on return, after the written bytes have been read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    QImageWriter writer(path, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return test::readFile(path);
}

struct BadCase {
    const char *name;
    QByteArray bytes;
    // Each case decides what the probe must report, separately from the decode, which is expected
    // to fail for every case.
    bool headerReadable; // the size can be probed, the pixels cannot be decoded
    // A word that the conversion error must contain for this case.
    const char *errorWord;
};

// Each bad picture gives its own clear error, writes nothing, and the next picture goes on.
TEST(BadInput, RefusedWithAReasonAndNothingWritten)
{
    const QByteArray jpeg = test::jpegBytes(test::gradientImage(400, 300));
    const QByteArray progressive = progressiveJpeg(test::gradientImage(400, 300));
    // The first two bytes keep the start-of-image marker, so the file is still taken for a JPEG.
    // After that, 2000 bytes of 0x5A form no valid segment.
    QByteArray garbage = jpeg.left(2) + QByteArray(2000, '\x5A');
    QByteArray noFrame = jpeg;
    // Replacing SOF0 with the APP5 marker turns the frame header into an application segment that
    // decoders skip, so the file never declares a frame.
    noFrame.replace(QByteArray("\xFF\xC0", 2), QByteArray("\xFF\xE5", 2)); // frame header hidden
    const BadCase cases[] = {
        {"leer.jpg", QByteArray(), false, "leer"},
        {"notiz.jpg", QByteArray("Das ist kein Bild, nur ein Text.\n"), false, "keine Grafik"},
        {"halb.jpg", jpeg.left(jpeg.size() / 2), true, "unvollständig"},
        {"halb-progressiv.jpg", progressive.left(progressive.size() / 2), true, "unvollständig"},
        {"nur-anfang.jpg", jpeg.left(40), false, "unvollständig"},
        {"riesig.png", pngClaiming(100000, 100000), false, "zu groß"},
        {"riesig.jpg", jpegClaiming(65000, 65000), false, "zu groß"},
        {"ohne-daten.png", pngClaiming(200, 100), true, "beschädigt"},
        // A text chunk that claims 1.4 GB: the PNG library would clear that much before it looks.
        {"luegt.png", pngClaiming(13, 7) + QByteArray("\x55\x42\x00\x00zTXtRaw profile", 19), false,
         "länger als die Datei"},
        {"muell.jpg", garbage, false, "beschädigt"},
        {"ohne-rahmen.jpg", noFrame, false, "beschädigt"},
    };
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("gut.jpg"));
    ASSERT_TRUE(writeFile(good, jpeg));
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(writeFile(source, c.bytes));
        const QString out = dir.filePath(QStringLiteral("tn_") + QString::fromUtf8(c.name));

        QString probeError;
        // The probe must succeed exactly for the cases whose header still gives the size: the
        // halved files and the PNG without pixel data.
        EXPECT_EQ(probePictureSize(source, &probeError).has_value(), c.headerReadable)
            << probeError.toStdString();

        const ConversionReport report = convertPicture(source, {target(out, {100, 75})});
        EXPECT_FALSE(report.decoded);
        EXPECT_FALSE(report.ok());
        EXPECT_TRUE(report.error.contains(source)) << report.error.toStdString();
        EXPECT_TRUE(report.error.contains(QString::fromUtf8(c.errorWord))) << report.error.toStdString();
        // A refused picture must leave no output file, not even a partial one.
        EXPECT_FALSE(QFile::exists(out));

        // A good picture is converted after each bad one, with its old output removed first. This
        // shows the failure left nothing behind that breaks the next conversion.
        const QString goodOut = dir.filePath(QStringLiteral("tn_gut.jpg"));
        QFile::remove(goodOut);
        const ConversionReport next = convertPicture(good, {target(goodOut, {100, 75})});
        EXPECT_TRUE(next.ok()) << next.error.toStdString();
        EXPECT_EQ(QImage(goodOut).size(), QSize(100, 75));
    }
}

// Damage that leaves the whole picture readable is not refused: stray bytes between segments,
// data after the end marker.
TEST(BadInput, HarmlessDamageStillConverts)
{
    const QByteArray jpeg = test::jpegBytes(test::gradientImage(400, 300));
    QByteArray stray = jpeg;
    // Inserting before the last two bytes puts the stray bytes just ahead of the end-of-image
    // marker.
    stray.insert(stray.size() - 2, "12345");
    const QByteArray trailing = jpeg + QByteArray(500, '\0');
    QTemporaryDir dir;
    for (const QByteArray &bytes : {stray, trailing}) {
        const QString source = dir.filePath(QStringLiteral("bild.jpg"));
        ASSERT_TRUE(writeFile(source, bytes));
        const QString out = dir.filePath(QStringLiteral("tn.jpg"));
        const ConversionReport report = convertPicture(source, {target(out, {100, 75})});
        EXPECT_TRUE(report.ok()) << report.error.toStdString();
        EXPECT_EQ(QImage(out).size(), QSize(100, 75));
    }
}

TEST(BadInput, MissingFileOrFolder)
{
    QTemporaryDir dir;
    // A missing file and a folder given in place of a file must both be reported as not found, by
    // the probe and by the conversion.
    for (const QString &source : {dir.filePath(QStringLiteral("fehlt.jpg")), dir.path()}) {
        QString error;
        EXPECT_FALSE(probePictureSize(source, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("nicht gefunden"))) << error.toStdString();
        const ConversionReport report =
            convertPicture(source, {target(dir.filePath(QStringLiteral("tn.jpg")), {10, 10})});
        EXPECT_FALSE(report.decoded);
        EXPECT_TRUE(report.error.contains(QStringLiteral("nicht gefunden")));
    }
}

// A target that cannot be written fails alone; the picture's other targets are written.
TEST(BadInput, UnwritableTargetFailsOnlyThatTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bild.jpg"));
    ASSERT_TRUE(test::writePicture(source, 300, 200));
    // A plain file named "datei" makes "datei/tn_bild.jpg" unwritable, because its parent is not a
    // folder.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("datei")), "kein Ordner"));
    const QString blocked = dir.filePath(QStringLiteral("datei/tn_bild.jpg"));
    const QString missingFolder = dir.filePath(QStringLiteral("fehlt/tn_bild.jpg"));
    const QString fine = dir.filePath(QStringLiteral("tn_bild.jpg"));

    const ConversionReport report = convertPicture(
        source, {target(blocked, {30, 20}), target(missingFolder, {30, 20}), target(fine, {30, 20})});
    EXPECT_TRUE(report.decoded);
    // Failures are reported in the order the targets were given.
    ASSERT_EQ(report.failedTargets.size(), 2);
    EXPECT_EQ(report.failedTargets[0].path, blocked);
    EXPECT_EQ(report.failedTargets[1].path, missingFolder);
    for (const Failure &f : report.failedTargets)
        EXPECT_TRUE(f.reason.contains(QStringLiteral("kann nicht geschrieben werden")))
            << f.reason.toStdString();
    EXPECT_EQ(QImage(fine).size(), QSize(30, 20));
    // The three files are the source, "datei" and the one written thumbnail. A temporary file left
    // by a failed target would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3); // no temporary left
}

TEST(BadInput, ImpossibleTargetSizes)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bild.jpg"));
    ASSERT_TRUE(test::writePicture(source, 300, 200));
    // Zero, negative and 40000 × 40000 sizes are each refused for the target alone, after the
    // source decoded successfully.
    const QSize sizes[] = {{0, 75}, {75, 0}, {-1, 10}, {40000, 40000}};
    for (const QSize size : sizes) {
        const QString out = dir.filePath(QStringLiteral("tn.jpg"));
        const ConversionReport report = convertPicture(source, {target(out, size)});
        EXPECT_TRUE(report.decoded);
        ASSERT_EQ(report.failedTargets.size(), 1);
        EXPECT_EQ(report.failedTargets[0].path, out);
        EXPECT_FALSE(QFile::exists(out));
    }
}

} // namespace
} // namespace vtm
