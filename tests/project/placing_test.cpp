// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a project: the values the window shows and the command-line program uses.
#include "printers.h"
#include "project/inifile.h"
#include "project/numbertext.h"
#include "project/placing.h"
#include "project/settingkeys.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace vtm {
namespace {

using Change = std::function<void(ProjectSettings &)>;

// Each case starts from two fresh copies of the new-project defaults: one takes what the file
// holds, the other takes the values placing must turn it into, so a case names only the settings
// it touches.
struct PlacingCase {
    const char *name;
    Change stored;   // what the file holds, on top of a new project
    Change expected; // what placing makes of it
};

// Every setting key's stored text is compared, not just the fields a case changes, so a side
// effect on an untouched key fails with that key's name. Each placed result is then placed again
// and must come out unchanged.
TEST(Placing, RulesAndLimitsDecideThePlacedValues)
{
    const PlacingCase cases[] = {
        {"the later relativity box wins",
         [](ProjectSettings &s) { s.chkRelativity = s.chkRelativityH2B = 1; },
         [](ProjectSettings &s) {
             // With both relativity boxes set, placing clears the first one and keeps the second.
             s.chkRelativity = 0;
             s.chkRelativityH2B = 1;
         }},
        {"a slideshow needs picture pages",
         [](ProjectSettings &s) {
             s.chkMetaRef = 1;
             s.chkPicInSite = 0;
         },
         [](ProjectSettings &s) {
             // The slideshow box is cleared because picture pages are off; picture pages stay off
             // rather than being switched back on.
             s.chkMetaRef = 0;
             s.chkPicInSite = 0;
         }},
        {"a size longer than its field takes the field's largest value",
         [](ProjectSettings &s) {
             s.txtSize0 = QStringLiteral("5000");
             s.txtSize3 = QStringLiteral("123456");
         },
         [](ProjectSettings &s) {
             // 5000 overflows the three-digit field, so it becomes 999. 123456 overflows the
             // four-digit field, so it becomes 9999.
             s.txtSize0 = QStringLiteral("999");
             s.txtSize3 = QStringLiteral("9999");
         }},
        {"text that is no number becomes 0, points go",
         [](ProjectSettings &s) {
             s.txtMaxPicsPerPage = QStringLiteral("neun");
             s.txtMetaRef = QStringLiteral("1.5");
             s.txtSize1 = QString();
         },
         [](ProjectSettings &s) {
             // "neun" reads as no number and becomes "0". The point in "1.5" is dropped, leaving
             // "15". An empty text also becomes "0".
             s.txtMaxPicsPerPage = QStringLiteral("0");
             s.txtMetaRef = QStringLiteral("15");
             s.txtSize1 = QStringLiteral("0");
         }},
        {"blanks and fractions that overflow the field are cut off",
         [](ProjectSettings &s) {
             s.txtSize2 = QStringLiteral(" 50 ");
             s.txtSize4 = QStringLiteral("120,75");
         },
         [](ProjectSettings &s) {
             // Surrounding blanks are trimmed. The text from the comma on is dropped, so "120,75"
             // becomes "120".
             s.txtSize2 = QStringLiteral("50");
             s.txtSize4 = QStringLiteral("120");
         }},
        {"numbers that fit stay as written",
         [](ProjectSettings &s) {
             s.txtSize0 = QStringLiteral("075");
             s.PosX = QStringLiteral("-100");
             s.txtMaxPicsPerLine = QStringLiteral("-5");
         },
         [](ProjectSettings &s) {
             // "075" already fits three characters, so it keeps its leading zero. "00075" in the
             // same field becomes "75" (see the rows below). Negative values that fit stay as they
             // are.
             s.txtSize0 = QStringLiteral("075");
             s.PosX = QStringLiteral("-100");
             s.txtMaxPicsPerLine = QStringLiteral("-5");
         }},
        {"popup positions are not checked: they stay as they stand",
         [](ProjectSettings &s) {
             s.PosX = QStringLiteral("abcd");
             s.PosY = QStringLiteral("-12345");
         },
         [](ProjectSettings &s) {
             // Neither an unreadable text nor a five-digit negative is corrected here.
             s.PosX = QStringLiteral("abcd");
             s.PosY = QStringLiteral("-12345");
         }},
        {"choices without their option, flags above 1, qualities beyond the bar and counts beyond their "
         "range",
         [](ProjectSettings &s) {
             s.optSize = 2;
             s.optLanguage = -1;
             s.chkBorder = 7;
             s.TNQuality = -150;
             s.OPicQuality = 20;
             s.Connections = 12;
         },
         [](ProjectSettings &s) {
             // An option index with no matching option falls back to 0. A flag of 7 becomes 1, and
             // a quality of -150 stops at -100.
             s.optSize = 0;
             s.optLanguage = 0;
             s.chkBorder = 1;
             s.TNQuality = -100;
             s.OPicQuality = 0;
             // The connection count is held to 1..8. 12 becomes 8, and the next case turns 0 into
             // 1.
             s.Connections = 8;
         }},
        {"no connection at all is one", [](ProjectSettings &s) { s.Connections = 0; },
         [](ProjectSettings &s) { s.Connections = 1; }},
    };
    // The temporary program folder gives defaultSettings and placeSettings a program path to work
    // from.
    test::TempProgramFolder folder;
    for (const PlacingCase &c : cases) {
        ProjectSettings stored = defaultSettings(folder.path());
        c.stored(stored);
        ProjectSettings expected = defaultSettings(folder.path());
        c.expected(expected);
        const ProjectSettings placed = placeSettings(stored, folder.path()).settings;
        for (const SettingKey &key : settingKeys())
            EXPECT_EQ(storedText(placed, key), storedText(expected, key)) << c.name << ": " << key.key;
        EXPECT_EQ(placeSettings(placed, folder.path()).settings, placed) << c.name << ": placing twice";
    }
}

// The enabled states are read from the rules that placeSettings returns alongside the placed
// settings.
TEST(Placing, EnabledStatesFollowThePlacedBoxes)
{
    test::TempProgramFolder folder;
    ProjectSettings s = defaultSettings(folder.path());
    s.chkRelativityH2B = 1;
    s.chkPicInSite = 0;
    s.chkNewWin = 1;
    const SettingsRules rules = placeSettings(s, folder.path()).rules;
    using C = SettingsRules::Control;
    // With the second relativity box on, the first size field is disabled and the second is
    // enabled.
    EXPECT_FALSE(rules.enabled(C::TxtSize0));
    EXPECT_TRUE(rules.enabled(C::TxtSize1));
    // The slideshow field is disabled because picture pages are off.
    EXPECT_FALSE(rules.enabled(C::TxtMetaRef));
    EXPECT_TRUE(rules.enabled(C::ChkUseJS));
    EXPECT_TRUE(rules.loadingFinished());
}

// An unknown design name is replaced by the first name in the sorted list, and a known name is
// kept.
TEST(Placing, MissingDesignKeepsTheChoiceOfAProgramJustStarted)
{
    test::TempProgramFolder folder;
    // Only the file names matter here; each file holds the same marker text.
    for (const char *name : {"Zebra", "apfel", "Mitte"})
        ASSERT_TRUE(
            test::writeFile(folder.file(QStringLiteral("vtmdesign/%1.vtmdesign").arg(QLatin1String(name))),
                            "<VIGNETTARIUM_SOURCE>"));
    // The names are sorted without regard to case, so "apfel" comes before "Mitte" and "Zebra".
    EXPECT_EQ(designNames(folder.path()), (QStringList{"apfel", "Mitte", "Zebra"}));
    const QString file = folder.file(QStringLiteral("p.vtmini"));
    ASSERT_TRUE(test::writeFile(file, "[Settings]\r\ncboPattern=Verschwunden\r\n"));
    EXPECT_EQ(loadPlacedProjectFile(file, folder.path()).Settings.cboPattern, QStringLiteral("apfel"));
    ASSERT_TRUE(test::writeFile(file, "[Settings]\r\ncboPattern=Mitte\r\n"));
    EXPECT_EQ(loadPlacedProjectFile(file, folder.path()).Settings.cboPattern, QStringLiteral("Mitte"));
}

// maxLength is the number of characters the field holds. A value with more characters is capped at
// all nines of that length.
TEST(Placing, NumberTextTakesTheFormItsFieldHolds)
{
    const struct {
        const char *stored;
        int maxLength;
        const char *placed;
    } rows[] = {
        {"75", 3, "75"},      {"5000", 3, "999"},    {"5000", 4, "5000"},
        {"00075", 3, "75"},   {"", 3, "0"},          {"x", 3, "0"},
        {"1.000", 4, "1000"}, {"1.0000", 4, "9999"}, {"+12345", 4, "9999"},
        {"-0000", 3, "0"},    {",5555", 3, "0"},     {"99999999999999999999999", 3, "999"},
    };
    // "1.000" drops its point and becomes "1000". "1.0000" becomes 10000, which is five digits, so
    // it is capped at 9999. A number beyond int in a three-digit field is still capped at 999.
    for (const auto &row : rows)
        EXPECT_EQ(placedNumberText(QString::fromUtf8(row.stored), row.maxLength),
                  QString::fromUtf8(row.placed))
            << row.stored << " in " << row.maxLength;
}

// What every size, count and stored choice is read with: blanks and a sign pass, anything else
// and numbers beyond int read as nothing.
TEST(Placing, WholeNumberReadsOnlyAWholeNumber)
{
    // std::nullopt and {} both mean the text reads as no number.
    const struct {
        const char *text;
        std::optional<int> value;
    } rows[] = {
        {"75", 75},
        {" 12 ", 12},
        {"+3", 3},
        {"-4", -4},
        {"007", 7},
        {"", std::nullopt},
        {"1,5", std::nullopt},
        {"1 2", {}},
        {"12px", std::nullopt},
        {"99999999999", {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(wholeNumber(QString::fromUtf8(row.text)), row.value) << row.text;
}

} // namespace
} // namespace vtm
