// SPDX-License-Identifier: GPL-3.0-or-later
#include "clipfixtures.h"
#include "video/poster.h"

#include <QImage>
#include <QTransform>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::clips;

PosterFrame posterOf(const QString &path)
{
    ClipError error;
    const std::optional<ClipInfo> info = probeClip(path, &error);
    if (!info)
        ADD_FAILURE() << error.reason.toStdString();
    const std::optional<PosterFrame> poster = info ? makePoster(path, *info, &error) : std::nullopt;
    if (!poster)
        ADD_FAILURE() << error.reason.toStdString() << " / " << error.detail.toStdString();
    return poster.value_or(PosterFrame{});
}

QImage imageOf(const PosterFrame &poster)
{
    return QImage(reinterpret_cast<const uchar *>(poster.rgb.constData()), poster.size.width(),
                  poster.size.height(), poster.bytesPerLine, QImage::Format_RGB888)
        .copy();
}

// Mean absolute difference per channel, 0..255.
double difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (3.0 * a.width() * a.height());
}

// Mean of max - min over the pixels: 0 for a grey picture.
double saturation(const QImage &image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
        }
    return double(sum) / (image.width() * image.height());
}

TEST(Poster, IsTheFirstKeyframeUpright)
{
    const QImage plain = imageOf(posterOf(clips().h264()));
    ASSERT_EQ(plain.size(), QSize(320, 240));
    EXPECT_GT(meanBrightness(posterOf(clips().h264())), kNearlyBlack);

    // The same picture stored lying and shown turned clockwise: upright, and the right way round
    // (turned the other way it would differ as much as two unrelated pictures).
    const QImage turned = imageOf(posterOf(clips().hevcRotated()));
    ASSERT_EQ(turned.size(), QSize(240, 320));
    const QImage expected = plain.transformed(QTransform().rotate(90));
    const QImage wrongWay = plain.transformed(QTransform().rotate(-90));
    EXPECT_LT(difference(turned, expected), 12);
    EXPECT_GT(difference(turned, wrongWay), 3 * difference(turned, expected));
}

TEST(Poster, SkipsABlackStart)
{
    const PosterFrame poster = posterOf(clips().blackStart());
    EXPECT_GE(poster.seconds, 0.4);
    EXPECT_LT(poster.seconds, 1.0);
    EXPECT_GT(meanBrightness(poster), kNearlyBlack);
}

TEST(Poster, HdrIsMappedToSdrNotGrey)
{
    // The HDR clips were made from the same test picture as the H.264 one: mapped back to SDR
    // they keep its colours and brightness. Shown as they are, the HLG clip keeps 38 % of the
    // saturation and differs by 77 per channel, the PQ clip 25 % and 92.
    const PosterFrame sdrPoster = posterOf(clips().h264());
    const QImage sdr = imageOf(sdrPoster);
    for (const QString &path : {clips().hlg(), clips().pq()}) {
        SCOPED_TRACE(path.toStdString());
        const PosterFrame hdrPoster = posterOf(path);
        const QImage hdr = imageOf(hdrPoster);
        ASSERT_EQ(hdr.size(), sdr.size());
        EXPECT_GT(saturation(hdr), 0.8 * saturation(sdr));
        EXPECT_LT(difference(hdr, sdr), 30);
        const double brightness = meanBrightness(hdrPoster) / meanBrightness(sdrPoster);
        EXPECT_GT(brightness, 0.85);
        EXPECT_LT(brightness, 1.15);
    }
}

TEST(Poster, DamagedClipsGiveAReasonNotACrash)
{
    // Probed as sound before the file was replaced by text.
    ClipError error;
    const std::optional<ClipInfo> info = probeClip(clips().h264(), &error);
    ASSERT_TRUE(info);
    EXPECT_FALSE(makePoster(clips().notAClip(), *info, &error));
    EXPECT_EQ(error.reason, "Aus dem Video lässt sich kein Bild lesen.");
}

} // namespace
} // namespace vtm
