// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "video/clip.h"
#include "video/h264sps.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::clips;

// Each row gives what probeClip must report for one fixture clip. An empty audioCodec means the
// clip is expected to have no sound track. Stored is the size as coded in the stream, before any
// rotation is applied.
TEST(ClipProbe, ReadsWhatPhonesAndBrowsersWrite)
{
    struct Row {
        QString path;
        QByteArray videoCodec;
        QByteArray audioCodec;
        QSize stored;
        int rotation;
        HdrTransfer hdr;
        int bitDepth;
    };
    const test::Clips &c = clips();
    const Row rows[] = {
        {c.h264(), "h264", "aac", {320, 240}, 0, HdrTransfer::None, 8},
        {c.hevcRotated(), "hevc", "aac", {320, 240}, 90, HdrTransfer::None, 8},
        {c.hlg(), "hevc", "", {320, 240}, 0, HdrTransfer::Hlg, 10},
        {c.pq(), "hevc", "", {320, 240}, 0, HdrTransfer::Pq, 10},
        {c.vfr(), "h264", "", {320, 240}, 0, HdrTransfer::None, 8},
        {c.vp9NoAudio(), "vp9", "", {320, 240}, 0, HdrTransfer::None, 8},
        {c.pcmSound(), "mpeg4", "pcm_s16le", {320, 240}, 0, HdrTransfer::None, 8},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        ClipError error;
        // A failed probe stops only this row. The reason and detail are printed so the fixture
        // that broke is visible next to the trace.
        const std::optional<ClipInfo> info = probeClip(row.path, &error);
        ASSERT_TRUE(info) << error.reason.toStdString() << " / " << error.detail.toStdString();
        EXPECT_EQ(info->videoCodec, row.videoCodec);
        EXPECT_EQ(info->audioCodec, row.audioCodec);
        EXPECT_EQ(info->storedSize, row.stored);
        EXPECT_EQ(info->rotation, row.rotation);
        // uprightSize swaps width and height only for quarter turns. For example, hevcRotated is
        // stored as 320x240 with rotation 90, so it must report 240x320, while rotations 0 and 180
        // keep the stored size.
        EXPECT_EQ(info->uprightSize(), row.rotation % 180 ? row.stored.transposed() : row.stored);
        EXPECT_EQ(info->hdr, row.hdr);
        EXPECT_EQ(info->bitDepth, row.bitDepth);
        // The pq fixture is expected to run about one second and every other clip about two, each
        // within 0.2 s.
        EXPECT_NEAR(info->seconds, row.path == c.pq() ? 1.0 : 2.0, 0.2);
    }
}

// The two fixtures split the metadata: one carries a creation time but no position, the other a
// position but no creation time. This shows each field is read on its own and is not guessed from
// the other.
TEST(ClipProbe, CreationTimeAndLocationComeFromTheContainer)
{
    ClipError error;
    const std::optional<ClipInfo> dated = probeClip(clips().h264(), &error);
    ASSERT_TRUE(dated);
    // The time is compared in UTC, so the result does not depend on which zone probeClip returns
    // it in.
    EXPECT_EQ(dated->creationTime.toUTC(), QDateTime(QDate(2026, 7, 14), QTime(10, 20, 30), Qt::UTC));
    EXPECT_FALSE(dated->hasLocation);

    const std::optional<ClipInfo> located = probeClip(clips().located(), &error);
    ASSERT_TRUE(located);
    EXPECT_TRUE(located->hasLocation);
    EXPECT_FALSE(located->creationTime.isValid());
}

TEST(ClipProbe, RefusesWhatIsNoPlayableClipWithAGermanReason)
{
    const test::Clips &c = clips();
    // Every refusal must give the exact user-facing reason in this table. The last row appends to
    // an existing path to name a file that does not exist.
    const struct {
        QString path;
        QString reason;
    } rows[] = {
        {c.audioOnly(), "Die Datei enthält nur Ton und kein Bild."},
        {c.truncatedEnd(), "Das Video ist unvollständig oder beschädigt."},
        {c.truncatedFaststart(), "Das Video ist unvollständig: die Datei endet vor dem letzten Bild."},
        {c.absurd(), "Das Video hat unmögliche Abmessungen (9000 × 4 Pixel)."},
        {c.zeroDuration(), "Das Video hat keine Länge (0 Sekunden)."},
        {c.notAClip(), "Die Datei ist kein lesbares Video."},
        {c.h264() + "-fehlt.mp4", "Die Datei ist nicht vorhanden oder nicht lesbar."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        ClipError error;
        EXPECT_FALSE(probeClip(row.path, &error));
        EXPECT_EQ(error.reason, row.reason);
        // Besides the fixed reason, each refusal must also carry a non-empty detail.
        EXPECT_FALSE(error.detail.isEmpty());
    }
}

TEST(ClipProbe, RotationFromTheDisplayMatrix)
{
    // one is 1.0 in the 16.16 fixed point of the matrix's first two columns. The last entry, 1 <<
    // 30, is 1.0 in the 2.30 format of the third column. The rows show that (0, one, -one, 0) in
    // the upper-left 2x2 must read as 90 degrees.
    const int32_t one = 1 << 16;
    const struct {
        int32_t matrix[9];
        int rotation;
    } rows[] = {
        {{one, 0, 0, 0, one, 0, 0, 0, 1 << 30}, 0},
        {{0, one, 0, -one, 0, 0, 0, 0, 1 << 30}, 90},
        {{-one, 0, 0, 0, -one, 0, 0, 0, 1 << 30}, 180},
        {{0, -one, 0, one, 0, 0, 0, 0, 1 << 30}, 270},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0}, // broken: shown as stored
    };
    for (const auto &row : rows)
        EXPECT_EQ(rotationFromMatrix(row.matrix), row.rotation);
}

} // namespace
} // namespace vtm

namespace vtm {
namespace {

// Finds the first "avcC" in the raw file bytes and reads the four bytes before it as a big-endian
// box size. It then returns the box payload, which is that size minus the 8 bytes of size and tag.
// It returns empty when the file cannot be opened, when the tag is missing or has no room for a
// size before it, or when the size is below 8.
QByteArray avcRecordOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("avcC");
    if (at < 4)
        return {};
    // Each byte goes through uchar first, so a byte above 0x7f is not sign-extended before it is
    // shifted.
    const auto byte = [&](qsizetype i) { return quint32(uchar(bytes[i])); };
    const quint32 size = byte(at - 4) << 24 | byte(at - 3) << 16 | byte(at - 2) << 8 | byte(at - 1);
    // For example, a stored size of 47 yields the 39 bytes that follow the tag. mid returns fewer
    // bytes if the size runs past the end of the file.
    return size < 8 ? QByteArray() : bytes.mid(at + 4, size - 8);
}

// A plain 8-bit 4:2:0 H.264 clip in MOV or MP4 is probed from its avcC record without decoding a
// frame; the rest goes through FFmpeg's stream probe. Either way the probe says what FFmpeg's
// decoder says, checked against ffprobe over the forms x264 writes.
TEST(ClipProbe, H264HeaderTellsWhatDecodingWould)
{
    QTemporaryDir dir;
    // profile is the value both readers must report. Constrained baseline is expected as 66 with
    // bit 9 set on top. fromTheRecord marks rows with 8 bits and chroma format at most 1
    // (monochrome or 4:2:0), the forms the test comment says are read from the record alone.
    struct Row {
        const char *name;
        QStringList options;
        int profile;
        bool fromTheRecord;
    };
    const Row rows[] = {
        {"high", {}, 100, true},
        {"constrained-baseline", {"-profile:v", "baseline"}, 66 | 1 << 9, true},
        {"main-no-b-frames", {"-profile:v", "main", "-bf", "0"}, 77, true},
        {"full-range", {"-pix_fmt", "yuvj420p"}, 100, true},
        {"hlg",
         {"-color_trc", "arib-std-b67", "-color_primaries", "bt2020", "-colorspace", "bt2020nc"},
         100,
         true},
        {"scaling-matrices", {"-x264-params", "cqm=jvt"}, 100, true},
        {"interlaced", {"-flags", "+ildct+ilme"}, 100, true},
        {"cropped-odd-aspect", {"-vf", "scale=100:60,setsar=7/5"}, 100, true},
        {"high-10", {"-pix_fmt", "yuv420p10le"}, 110, false},
        {"high-422", {"-pix_fmt", "yuv422p"}, 122, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".mov"));
        // The row's options go between the 0.4 s test-pattern input and the codec, so they act on
        // the encoded output.
        ASSERT_TRUE(test::runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=0.4"} +
                                    row.options + QStringList{"-c:v", "libx264", path}));
        const std::optional<H264Sequence> sequence = readAvcSequence(avcRecordOf(path));
        ASSERT_TRUE(sequence);
        EXPECT_EQ(sequence->profile, row.profile);
        // This ties each row's fromTheRecord flag to what the parsed sequence actually says, so a
        // mislabelled row fails here.
        EXPECT_EQ(sequence->chromaFormat <= 1 && sequence->bitDepth == 8, row.fromTheRecord);

        ClipError error;
        const std::optional<ClipInfo> info = probeClip(path, &error);
        ASSERT_TRUE(info) << error.reason.toStdString();
        // The pixel format must match ffprobe's name exactly, for example the full-range form for
        // the yuvj420p row.
        EXPECT_EQ(QString::fromLatin1(info->pixelFormat), test::probeEntry(path, "pix_fmt"));
        EXPECT_EQ(info->profile, row.profile);
        EXPECT_EQ(info->hdr, test::probeEntry(path, "color_transfer") == "arib-std-b67" ? HdrTransfer::Hlg
                                                                                        : HdrTransfer::None);
        EXPECT_EQ(info->bitDepth, QByteArray(row.name).startsWith("high-10") ? 10 : 8);
        // The cropped-odd-aspect row is 100x60, which is not a whole number of 16-pixel
        // macroblocks. Both the record's size and the probe's size must therefore come out after
        // cropping, and the 7/5 sample aspect must not change the stored size.
        const QSize decoded(test::probeEntry(path, "width").toInt(),
                            test::probeEntry(path, "height").toInt());
        EXPECT_EQ(info->storedSize, decoded);
        EXPECT_EQ(QSize(sequence->width, sequence->height), decoded);
    }
}

TEST(ClipProbe, BrokenAvcRecordsAreRefusedNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mp4"));
    ASSERT_TRUE(
        test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=25:d=0.2", "-c:v", "libx264", path}));
    const QByteArray record = avcRecordOf(path);
    // Bytes 6 and 7 hold the big-endian length of the first parameter set, which starts at byte 8.
    // So every prefix shorter than 8 plus that length is cut inside the header or the set, and
    // each one must be refused.
    ASSERT_TRUE(readAvcSequence(record));
    // Cut anywhere inside the parameter set (its length field then points past the end), or with
    // a wrong version or no set at all: nothing is read.
    for (qsizetype n = 0; n < 8 + ((qsizetype(uchar(record[6])) << 8) | uchar(record[7])); ++n)
        EXPECT_FALSE(readAvcSequence(record.left(n))) << n;
    QByteArray wrongVersion = record;
    // The first byte is the record's version, and only 1 is read.
    wrongVersion[0] = 2;
    EXPECT_FALSE(readAvcSequence(wrongVersion));
    QByteArray noSet = record;
    // The low five bits of byte 5 count the parameter sets. 0xe0 keeps the three high bits set and
    // makes the count zero.
    noSet[5] = char(0xe0);
    EXPECT_FALSE(readAvcSequence(noSet));
    // A set whose exp-Golomb codes never end.
    QByteArray zeros = record.left(9);
    // This keeps the header and the set's first byte, declares a 40-byte set and appends 39 zero
    // bytes to fill it exactly. After the first byte the set holds only zero bits, so an
    // exp-Golomb code finds no terminating 1 before the data ends.
    zeros[6] = 0;
    zeros[7] = 40;
    zeros += QByteArray(39, '\0');
    EXPECT_FALSE(readAvcSequence(zeros));
}

} // namespace
} // namespace vtm
