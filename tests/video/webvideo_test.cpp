// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "video/webvideo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace vtm {
namespace {

using test::clips;

// On a failed probe this records a non-fatal failure and returns a default ClipInfo. The test then
// keeps going and fails on later comparisons instead of dereferencing an empty optional.
ClipInfo probed(const QString &path)
{
    ClipError error;
    const std::optional<ClipInfo> info = probeClip(path, &error);
    if (!info)
        ADD_FAILURE() << path.toStdString() << ": " << error.reason.toStdString();
    return info.value_or(ClipInfo{});
}

// Returns empty when the file cannot be opened, so the byte checks below see no content.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only the thread count is changed; every other setting keeps its default.
WebVideoSettings small()
{
    WebVideoSettings settings;
    settings.threads = 2;
    return settings;
}

// H.264 sources with AAC sound are expected to be copied (Remuxed) and all others encoded. The PCM
// clip must come out with AAC sound, and upright is the displayed size, so the rotated clip gives
// 240x320.
TEST(WebVideo, EveryClipBecomesAnUprightH264Mp4WithItsIndexInFront)
{
    const test::Clips &c = clips();
    const struct {
        QString path;
        WebVideoOutcome outcome;
        QSize upright;
        QString audio;
    } rows[] = {
        {c.h264(), WebVideoOutcome::Remuxed, {320, 240}, "aac"},
        {c.located(), WebVideoOutcome::Remuxed, {320, 240}, "aac"},
        {c.hevcRotated(), WebVideoOutcome::Encoded, {240, 320}, "aac"},
        {c.hlg(), WebVideoOutcome::Encoded, {320, 240}, ""},
        {c.pq(), WebVideoOutcome::Encoded, {320, 240}, ""},
        {c.vfr(), WebVideoOutcome::Encoded, {320, 240}, ""},
        {c.vp9NoAudio(), WebVideoOutcome::Encoded, {320, 240}, ""},
        {c.pcmSound(), WebVideoOutcome::Encoded, {320, 240}, "aac"},
    };
    QTemporaryDir out;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        // Each row writes its own file, named after the source.
        const QString target = out.filePath(QFileInfo(row.path).completeBaseName() + ".mp4");
        const WebVideoResult result = makeWebVideo(row.path, probed(row.path), target, small());
        ASSERT_EQ(result.outcome, row.outcome)
            << result.error.reason.toStdString() << " / " << result.error.detail.toStdString();
        EXPECT_EQ(result.size, row.upright);
        // After a finished run no .part file may remain beside the target.
        EXPECT_FALSE(QFile::exists(target + ".part"));

        const ClipInfo written = probed(target);
        EXPECT_EQ(written.videoCodec, "h264");
        EXPECT_EQ(written.pixelFormat, "yuv420p");
        if (row.outcome == WebVideoOutcome::Encoded) {
            // High profile is checked only for encoded output, since a remuxed file keeps the
            // profile of its source.
            EXPECT_EQ(written.profile, 100); // High
        }
        EXPECT_EQ(written.uprightSize(), row.upright);
        EXPECT_EQ(written.audioCodec, row.audio.toLatin1());
        EXPECT_EQ(written.hdr, HdrTransfer::None);
        // The duration may drift by at most 0.1 s from the source's duration.
        EXPECT_NEAR(written.seconds, probed(row.path).seconds, 0.1);
        const QByteArray bytes = bytesOf(target);
        // moov before mdat puts the index at the front of the file, so a browser can start playing
        // before the whole file has arrived.
        EXPECT_LT(bytes.indexOf("moov"), bytes.indexOf("mdat")) << "faststart";
    }
}

TEST(WebVideo, RotationIsTurnedIntoThePixelsWhenEncodedAndCarriedWhenCopied)
{
    QTemporaryDir out;
    const QString encoded = out.filePath("encoded.mp4");
    ASSERT_EQ(makeWebVideo(clips().hevcRotated(), probed(clips().hevcRotated()), encoded, small()).outcome,
              WebVideoOutcome::Encoded);
    // Encoding turns the rotation into the pixels: the stored size becomes the upright 240x320 and
    // no rotation is left to apply.
    EXPECT_EQ(probed(encoded).storedSize, QSize(240, 320));
    EXPECT_EQ(probed(encoded).rotation, 0);

    // An H.264 clip held upright on a phone: copied with its matrix.
    const QString rotatedH264 = out.filePath("rotated-h264.mov");
    // -noautorotate keeps the frames as stored, so the new H.264 file still carries the 90-degree
    // rotation rather than turned pixels.
    ASSERT_TRUE(
        test::runFfmpeg({"-noautorotate", "-i", clips().hevcRotated(), "-c:a", "copy", "-c:v", "libx264",
                         "-preset", "ultrafast", "-threads", "2", "-pix_fmt", "yuv420p", rotatedH264}));
    const ClipInfo source = probed(rotatedH264);
    ASSERT_EQ(source.rotation, 90);
    const QString copied = out.filePath("copied.mp4");
    const WebVideoResult result = makeWebVideo(rotatedH264, source, copied, small());
    // Copying keeps the display matrix, so the upright size and the rotation both match the
    // source.
    ASSERT_EQ(result.outcome, WebVideoOutcome::Remuxed);
    EXPECT_EQ(probed(copied).uprightSize(), source.uprightSize());
    EXPECT_EQ(probed(copied).rotation, source.rotation);
}

TEST(WebVideo, FitsTheCopiesBox)
{
    QTemporaryDir out;
    WebVideoSettings settings = small();
    // A zero width means no limit on width, so only the height is bounded at 120.
    settings.bound = QSize(0, 120);
    const struct {
        QString path;
        QSize upright;
    } rows[] = {
        {clips().h264(), {160, 120}}, // too large to copy: encoded
        {clips().hevcRotated(), {90, 120}},
    };
    for (const auto &row : rows) {
        const QString target = out.filePath(QFileInfo(row.path).completeBaseName() + ".mp4");
        const WebVideoResult result = makeWebVideo(row.path, probed(row.path), target, settings);
        ASSERT_EQ(result.outcome, WebVideoOutcome::Encoded);
        EXPECT_EQ(probed(target).uprightSize(), row.upright);
    }
}

TEST(WebVideo, VariableFrameTimesAreKept)
{
    QTemporaryDir out;
    const QString target = out.filePath("vfr.mp4");
    ASSERT_EQ(makeWebVideo(clips().vfr(), probed(clips().vfr()), target, small()).outcome,
              WebVideoOutcome::Encoded);
    // Frame times are compared relative to each file's first frame, so a shifted start time does
    // not matter. The equal counts show that no frame was dropped or added, and each gap may
    // differ by at most 2 ms.
    const QList<double> before = test::frameTimes(clips().vfr());
    const QList<double> after = test::frameTimes(target);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_NEAR(after[i] - after[0], before[i] - before[0], 0.002) << i;
}

TEST(WebVideo, NoLocationIsPublishedWhenPositionsAreRemoved)
{
    QTemporaryDir out;
    // Copied as it is (H.264/AAC) and encoded anew (too large for the box): neither keeps it.
    for (const QSize bound : {QSize(0, 1080), QSize(0, 120)}) {
        WebVideoSettings settings = small();
        settings.bound = bound;
        // The bound's height is in the name, so the remuxed and the encoded run write separate
        // files.
        const QString target = out.filePath(QStringLiteral("located-%1.mp4").arg(bound.height()));
        ASSERT_NE(makeWebVideo(clips().located(), probed(clips().located()), target, settings).outcome,
                  WebVideoOutcome::Failed);
        const QByteArray bytes = bytesOf(target);
        // The raw bytes are searched for both patterns as well as asking the probe, so location
        // data cannot hide under a key the probe does not report.
        EXPECT_FALSE(bytes.contains("+48.8584")) << bound.height();
        EXPECT_FALSE(bytes.contains("\xA9xyz")) << bound.height();
        EXPECT_FALSE(probed(target).hasLocation);
    }
}

TEST(WebVideo, HdrBecomesSdrBt709)
{
    QTemporaryDir out;
    const QString target = out.filePath("hlg.mp4");
    ASSERT_EQ(makeWebVideo(clips().hlg(), probed(clips().hlg()), target, small()).outcome,
              WebVideoOutcome::Encoded);
    // The transfer and primaries are read back with ffprobe rather than with probeClip.
    EXPECT_EQ(test::probeEntry(target, "color_transfer"), "bt709");
    EXPECT_EQ(test::probeEntry(target, "color_primaries"), "bt709");
}

TEST(WebVideo, ProgressGrowsAndCancelLeavesNothing)
{
    QTemporaryDir out;
    const QString target = out.filePath("cancelled.mp4");
    // An earlier gallery's video stays as it was.
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    QList<double> seen;
    VideoProgress progress;
    // Every reported fraction is recorded. Cancelling is requested once the last one reaches 0.3.
    progress.fraction = [&](double fraction) { seen << fraction; };
    progress.cancelled = [&] { return !seen.isEmpty() && seen.last() >= 0.3; };
    const WebVideoResult result =
        makeWebVideo(clips().hevcRotated(), probed(clips().hevcRotated()), target, small(), progress);
    EXPECT_EQ(result.outcome, WebVideoOutcome::Cancelled);
    // A cancelled run must leave the earlier file byte for byte and no .part file beside it.
    EXPECT_EQ(bytesOf(target), "alt");
    EXPECT_FALSE(QFile::exists(target + ".part"));
    ASSERT_FALSE(seen.isEmpty());
    // Progress must stop well before the end once cancelling is requested, and the fractions must
    // never go down.
    EXPECT_LT(seen.last(), 0.6);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // Run to its end, the progress reaches the clip's end.
    seen.clear();
    // With the cancel callback cleared, the second run goes to its end and must report a fraction
    // above 0.9.
    progress.cancelled = {};
    ASSERT_EQ(
        makeWebVideo(clips().hevcRotated(), probed(clips().hevcRotated()), target, small(), progress).outcome,
        WebVideoOutcome::Encoded);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_GT(seen.last(), 0.9);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(WebVideo, FailuresKeepTheOldFileAndLeaveNoPart)
{
    QTemporaryDir out;
    const QString target = out.filePath("kaputt.mp4");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    // The clip was replaced by text after it was probed.
    const WebVideoResult unreadable =
        makeWebVideo(clips().notAClip(), probed(clips().hevcRotated()), target, small());
    EXPECT_EQ(unreadable.outcome, WebVideoOutcome::Failed);
    EXPECT_EQ(unreadable.error.reason, "Das Video ist unvollständig oder beschädigt.");
    EXPECT_EQ(bytesOf(target), "alt");
    EXPECT_FALSE(QFile::exists(target + ".part"));

    const WebVideoResult unwritable =
        makeWebVideo(clips().h264(), probed(clips().h264()), out.filePath("fehlt/ordner/x.mp4"), small());
    EXPECT_EQ(unwritable.outcome, WebVideoOutcome::Failed);
    EXPECT_EQ(unwritable.error.reason, "Die Videodatei kann nicht geschrieben werden.");
}

TEST(WebVideoPlan, SizeFitsTheBoxEvenAndNeverLarger)
{
    // The loops try widths 2 to 394 in steps of 7 and heights 2 to 398 in steps of 11 against four
    // boxes. A zero side means no limit, and QSize(0, 0) leaves the size bounded only by its own
    // width and height.
    for (int width = 2; width <= 400; width += 7)
        for (int height = 2; height <= 400; height += 11)
            for (const QSize bound : {QSize(0, 120), QSize(160, 0), QSize(100, 100), QSize(0, 0)}) {
                const QSize size = webVideoSize({width, height}, bound);
                SCOPED_TRACE(QStringLiteral("%1x%2 in %3x%4 -> %5x%6")
                                 .arg(width)
                                 .arg(height)
                                 .arg(bound.width())
                                 .arg(bound.height())
                                 .arg(size.width())
                                 .arg(size.height())
                                 .toStdString());
                // Both sides must be even and at least 2. The caps use max(..., 2) because the
                // result never drops below 2 even when the source or the box is smaller.
                EXPECT_EQ(size.width() % 2, 0);
                EXPECT_EQ(size.height() % 2, 0);
                EXPECT_GE(size.width(), 2);
                EXPECT_GE(size.height(), 2);
                EXPECT_LE(size.width(), std::max(2, width));
                EXPECT_LE(size.height(), std::max(2, height));
                if (bound.width() > 0) {
                    EXPECT_LE(size.width(), std::max(bound.width(), 2));
                }
                if (bound.height() > 0) {
                    EXPECT_LE(size.height(), std::max(bound.height(), 2));
                }
                // The shape stays within the rounding to even pixels.
                if (size.width() > 10 && size.height() > 10) {
                    // The tolerance shrinks as the result grows. For example, 320x240 fitted to
                    // 160x120 may stray by 3 * 1.333 / 120, which is about 0.033, from the
                    // source's shape.
                    EXPECT_NEAR(double(size.width()) / size.height(), double(width) / height,
                                3.0 * double(width) / height / std::min(size.width(), size.height()));
                }
            }
}

TEST(WebVideoPlan, QualityMapsToCrf)
{
    // The steps are 5 per 25 quality from 100 down to 50, then 10 more from 50 down to 0. Values
    // below 0 give the same 38 as 0, and the loop checks that the CRF never rises as quality
    // rises.
    EXPECT_EQ(crfForQuality(100), 18);
    EXPECT_EQ(crfForQuality(75), 23);
    EXPECT_EQ(crfForQuality(50), 28);
    EXPECT_EQ(crfForQuality(0), 38);
    EXPECT_EQ(crfForQuality(-5), 38);
    for (int quality = 1; quality <= 100; ++quality)
        EXPECT_LE(crfForQuality(quality), crfForQuality(quality - 1));
}

} // namespace
} // namespace vtm
