// SPDX-License-Identifier: GPL-3.0-or-later
#include "printers.h"
#include "project/colour.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

TEST(Colour, TextOfValueIsRedFirstUpperCase)
{
    const struct {
        int value;
        const char *text;
    } cases[] = {
        {0, "#000000"},
        {16777215, "#FFFFFF"},
        {255, "#FF0000"},
        {65280, "#00FF00"},
        {16711680, "#0000FF"},
        {0x123456, "#563412"},
        {0x7ABCDEF, "#EFCDAB"}, // above 24 bits: the low 24
                                // bits count
        {-1, "#FFFFFF"},        // two's complement
        {-16777216, "#000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colourText(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(Colour, ValueOfTypedText)
{
    const struct {
        const char *text;
        int value;
    } cases[] = {
        {"#FF0000", 255},
        {"#0000FF", 16711680},
        {"#ffffff", 16777215},
        {"#aBc123", 0x23C1AB},
        {"FF0000", 0}, // no leading '#'
        {"", 0},
        {"#", 0},           // the '#' lands on the first place and stops the reading
        {"#FFF", 0xFFF0FF}, // blue FF, green F0, red FF
        {"#12G456", 0x56},  // digits 56G412: reading stops at the G
        {"#12345", 0x453412},
        {"#1", 0}, // digits #10010: the '#' stops the reading at once
        {"#1234567", 0x673412},
        {"#ÄÖÜ123", 0x23}, // digits 23Ü1ÄÖ: reading stops at the Ü
    };
    for (const auto &c : cases)
        EXPECT_EQ(colourValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Colour, EveryValueSurvivesTextAndBack)
{
    for (int v = 0; v <= 0xFFFFFF; v += 0x010307)
        ASSERT_EQ(colourValue(colourText(v)), v);
    EXPECT_EQ(colourValue(colourText(0xFFFFFF)), 0xFFFFFF);
}

} // namespace
} // namespace vtm
