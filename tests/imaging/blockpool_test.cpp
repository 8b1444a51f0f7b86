// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder's large blocks pass from picture to picture: reused, bounded, and never showing
// one picture's data in the next.
#include "imaging/blockpool.h"
#include "imaging/jpegstream.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

constexpr std::size_t MB = std::size_t(1) << 20;

TEST(BlockPool, ReusesIdleBlocksAndHoldsNoMoreThanWereInUseAtOnce)
{
    releaseIdleBlocks();
    const std::size_t before = pooledBytes();

    PooledBlock a = takePooledBlock(3 * MB);
    ASSERT_NE(a.data, nullptr);
    ASSERT_GE(a.size, 3 * MB);
    a.data[a.size - 1] = 1;
    returnPooledBlock(a);
    // A smaller need is served by the idle block.
    PooledBlock b = takePooledBlock(MB);
    EXPECT_EQ(b.data, a.data);
    EXPECT_EQ(pooledBytes(), before + a.size);

    PooledBlock c = takePooledBlock(3 * MB);
    ASSERT_NE(c.data, nullptr);
    EXPECT_NE(c.data, b.data);
    returnPooledBlock(b);
    returnPooledBlock(c);
    // Neither idle block is large enough: one of them grows in place.
    PooledBlock d = takePooledBlock(9 * MB);
    ASSERT_NE(d.data, nullptr);
    EXPECT_TRUE(d.data == b.data || d.data == c.data);
    d.data[d.size - 1] = 1;
    EXPECT_EQ(pooledBytes(), before + a.size + d.size);
    returnPooledBlock(d);

    releaseIdleBlocks();
    EXPECT_EQ(pooledBytes(), before);
}

TEST(BlockPool, MemoryThatCannotBeHadGivesNoBlock)
{
    const PooledBlock block = takePooledBlock(std::size_t(1) << 62);
    EXPECT_EQ(block.data, nullptr);
    EXPECT_EQ(block.size, 0u);
    returnPooledBlock(block); // harmless
}

QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

// A progressive file whose first scan (the DC coefficients) is its only one: every other
// coefficient must be taken as zero.
QByteArray firstScanOnly(const QByteArray &progressive)
{
    const qsizetype first = progressive.indexOf("\xFF\xDA");
    const qsizetype second = progressive.indexOf("\xFF\xDA", first + 2);
    EXPECT_GT(second, first);
    return progressive.left(second) + QByteArray("\xFF\xD9", 2);
}

QImage decode(const QString &path)
{
    ScratchBuffer memory;
    struct Rows final : PictureRows {
        ScratchBuffer &memory;
        QImage image;
        std::unique_ptr<ImageRows> rows;
        explicit Rows(ScratchBuffer &m) : memory(m) {}
        bool begin(QSize size) override
        {
            image = rgbImageIn(memory, size);
            rows = std::make_unique<ImageRows>(image);
            return !image.isNull();
        }
        uchar *nextRow() override { return rows->nextRow(); }
        void rowDone() override { rows->rowDone(); }
    } rows(memory);
    const JpegStreamResult result = decodeJpegFile(path, 1, false, nullptr, rows);
    EXPECT_EQ(result.status, JpegStreamResult::Status::Decoded) << qPrintable(path);
    return rows.image.copy();
}

TEST(BlockPool, ProgressivePicturesDecodeAlikeWhateverWasDecodedBefore)
{
    QTemporaryDir dir;
    QImage noise(640, 480, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString busy = dir.filePath(QStringLiteral("rauschen.jpg"));
    const QString dcOnly = dir.filePath(QStringLiteral("nur-dc.jpg"));
    const QString gradient = dir.filePath(QStringLiteral("verlauf.jpg"));
    ASSERT_TRUE(test::writeFile(busy, progressiveJpeg(noise)));
    const QByteArray smooth = progressiveJpeg(test::gradientImage(320, 240));
    ASSERT_TRUE(test::writeFile(dcOnly, firstScanOnly(smooth)));
    ASSERT_TRUE(test::writeFile(gradient, smooth));

    // Fresh from the kernel first, then after a busy picture left its coefficients behind.
    releaseIdleBlocks();
    const QImage freshDc = decode(dcOnly);
    const QImage freshGradient = decode(gradient);
    releaseIdleBlocks();
    for (const QString &path : {dcOnly, gradient}) {
        SCOPED_TRACE(qPrintable(path));
        ASSERT_FALSE(decode(busy).isNull());
        EXPECT_EQ(decode(path), path == dcOnly ? freshDc : freshGradient);
    }
}

} // namespace
} // namespace vtm
