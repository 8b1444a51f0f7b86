// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/sizes.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Values exactly halfway go to the even neighbour (100.5 gives 100, 101.5 gives 102, 0.5 gives 0);
// anything past half, even 2.5000001, rounds up.
TEST(RoundHalfEven, HalfwayGoesToEvenNeighbour)
{
    EXPECT_EQ(roundHalfEven(100.5), 100);
    EXPECT_EQ(roundHalfEven(101.5), 102);
    EXPECT_EQ(roundHalfEven(56.25), 56);
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(2.5000001), 3);
}

// Every size a rule can give, from the source of each aspect, by the rule's own kind.
TEST(SizeRule, SizesByItsKind)
{
    using K = SizeRule::Kind;
    // ByWidth 75 of 1600x1200 gives 1200*75/1600 = 56.25, so 56; 10 percent of 1005x1015 gives the
    // halfway values 100.5 and 101.5, so 100 and 102. A zero source keeps the fixed side and gives
    // 0 for the other.
    const struct {
        SizeRule rule;
        QSize source, expected;
    } cases[] = {
        {{K::ByHeight, 0, 75}, {1600, 1200}, {100, 75}}, {{K::ByWidth, 75, 0}, {1600, 1200}, {75, 56}},
        {{K::Box, 120, 90}, {1600, 1200}, {120, 90}},    {{K::Percent, 0, 0, 10}, {1005, 1015}, {100, 102}},
        {{K::ByHeight, 0, 75}, {0, 0}, {0, 75}},         {{K::ByWidth, 75, 0}, {0, 0}, {75, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rule.sizeFor(c.source), c.expected) << int(c.rule.kind);
}

TEST(PreviewSize, FitsTheBoxWithoutEnlarging)
{
    // The expected sizes fit a box 211 wide and 219 high: 1200*211/1600 = 158.25 gives 158, and
    // 150x100 already fits and is kept.
    const std::pair<QSize, QSize> cases[] = {
        {{1600, 1200}, {211, 158}}, {{1200, 1600}, {164, 219}}, {{300, 100}, {211, 70}},
        {{100, 300}, {73, 219}},    {{150, 100}, {150, 100}},   {{211, 219}, {211, 219}},
    };
    for (const auto &[source, expected] : cases)
        EXPECT_EQ(previewSize(source), expected) << source.width() << "x" << source.height();
}

} // namespace
} // namespace vtm
