// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "video/clip.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::clips;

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
        const std::optional<ClipInfo> info = probeClip(row.path, &error);
        ASSERT_TRUE(info) << error.reason.toStdString() << " / " << error.detail.toStdString();
        EXPECT_EQ(info->videoCodec, row.videoCodec);
        EXPECT_EQ(info->audioCodec, row.audioCodec);
        EXPECT_EQ(info->storedSize, row.stored);
        EXPECT_EQ(info->rotation, row.rotation);
        EXPECT_EQ(info->uprightSize(), row.rotation % 180 ? row.stored.transposed() : row.stored);
        EXPECT_EQ(info->hdr, row.hdr);
        EXPECT_EQ(info->bitDepth, row.bitDepth);
        EXPECT_NEAR(info->seconds, row.path == c.pq() ? 1.0 : 2.0, 0.2);
    }
}

TEST(ClipProbe, CreationTimeAndLocationComeFromTheContainer)
{
    ClipError error;
    const std::optional<ClipInfo> dated = probeClip(clips().h264(), &error);
    ASSERT_TRUE(dated);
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
        EXPECT_FALSE(error.detail.isEmpty());
    }
}

TEST(ClipProbe, RotationFromTheDisplayMatrix)
{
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
