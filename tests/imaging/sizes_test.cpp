#include "imaging/sizes.h"
#include "project/projectsettings.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

TEST(RoundHalfEven, HalfwayGoesToEvenNeighbour)
{
    EXPECT_EQ(roundHalfEven(100.5), 100);
    EXPECT_EQ(roundHalfEven(101.5), 102);
    EXPECT_EQ(roundHalfEven(56.25), 56);
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(2.5000001), 3);
}

struct ThumbCase {
    int optSize, rel, relH2B;
    const char *h, *w, *pct;
    QSize source, expected;
};

TEST(ThumbnailSize, FollowsModeAndRelativityBoxes)
{
    const ThumbCase cases[] = {
        {0, 1, 0, "75", "75", "25", {1600, 1200}, {100, 75}},
        {0, 0, 1, "75", "75", "25", {1600, 1200}, {75, 56}},
        {0, 0, 0, "75", "75", "25", {1600, 1200}, {75, 75}},
        {0, 0, 0, "90", "120", "25", {1600, 1200}, {120, 90}},
        {1, 1, 0, "75", "75", "25", {1600, 1200}, {400, 300}},
        {1, 0, 0, "75", "75", "10", {1005, 1015}, {100, 102}},
        {1, 0, 0, "75", "75", "150", {600, 800}, {900, 1200}},
    };
    for (const ThumbCase &c : cases) {
        ProjectSettings s;
        s.optSize = c.optSize;
        s.chkRelativity = c.rel;
        s.chkRelativityH2B = c.relH2B;
        s.txtSize0 = QString::fromLatin1(c.h);
        s.txtSize1 = QString::fromLatin1(c.w);
        s.txtSize2 = QString::fromLatin1(c.pct);
        EXPECT_EQ(thumbnailSize(s, c.source), c.expected) << c.optSize << c.rel << c.relH2B << c.pct;
    }
}

TEST(ConvertedOriginalSize, WidthFollowsHeightOnlyWhenRelative)
{
    ProjectSettings s;
    s.txtSize3 = QStringLiteral("300");
    s.txtSize4 = QStringLiteral("300");
    s.chkORelativity = 1;
    EXPECT_EQ(convertedOriginalSize(s, {1600, 1200}), QSize(400, 300));
    s.chkORelativity = 0;
    EXPECT_EQ(convertedOriginalSize(s, {1600, 1200}), QSize(300, 300));
}

TEST(PreviewSize, FitsTheBoxWithoutEnlarging)
{
    const std::pair<QSize, QSize> cases[] = {
        {{1600, 1200}, {211, 158}}, {{1200, 1600}, {164, 219}}, {{300, 100}, {211, 70}},
        {{100, 300}, {73, 219}},    {{150, 100}, {150, 100}},   {{211, 219}, {211, 219}},
    };
    for (const auto &[source, expected] : cases)
        EXPECT_EQ(previewSize(source), expected) << source.width() << "x" << source.height();
}

TEST(Quality, StoredNegated)
{
    ProjectSettings s;
    s.TNQuality = -75;
    s.OPicQuality = -100;
    EXPECT_EQ(thumbnailQuality(s), 75);
    EXPECT_EQ(convertedOriginalQuality(s), 100);
}

} // namespace
} // namespace vtm
