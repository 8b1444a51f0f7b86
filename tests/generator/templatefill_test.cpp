// SPDX-License-Identifier: GPL-3.0-or-later
#include "generator/designtemplate.h"

#include <QDate>
#include <QLocale>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Opening and closing tag of the index block, the pair that the block tests remove or keep.
const QString I = QStringLiteral("<VIGNETTARIUM_INDEX>");
const QString Ic = QStringLiteral("</VIGNETTARIUM_INDEX>");

TEST(Blocks, RemovingEndsAndLeavesNoBlockTag)
{
    const struct {
        const char *name;
        QString text;
        QString removed;
    } cases[] = {
        {"none", "abc", "abc"},
        {"one block", "a" + I + "x" + Ic + "b", "ab"},
        {"two different blocks", "a" + I + "x" + Ic + "b" + I + "y" + Ic + "c", "abc"},
        {"same block twice", I + "x" + Ic + "-" + I + "x" + Ic, "-"},
        {"empty block", "a" + I + Ic + "b", "ab"},
        {"lone opening tag runs to the end", "a" + I + "x</body>", "a"},
        {"closing tag before the opening tag", "a" + Ic + "b" + I + "c", "ab"},
        {"lone closing tag", "a" + Ic + "b", "ab"},
        {"nested: the inner close ends the block", I + "a" + I + "b" + Ic + "c" + Ic + "d", "cd"},
        {"lower case is no tag", "a<vignettarium_index>x</vignettarium_index>b",
         "a<vignettarium_index>x</vignettarium_index>b"},
        {"only tags", I + Ic + I + Ic, ""},
    };
    // In the nested row, the first opening tag runs to the first closing tag, removing 'a', the
    // inner opening tag and 'b'. Then 'c' stays, the second closing tag is dropped on its own, and
    // 'cd' is left.
    for (const auto &c : cases) {
        EXPECT_EQ(removeBlocks(c.text, I, Ic), c.removed) << c.name;
    }
}

TEST(Blocks, KeepingDropsEveryTagAndKeepsTheText)
{
    // keepBlocks drops every opening and closing tag, unmatched ones included, and keeps all the
    // text between them.
    EXPECT_EQ(keepBlocks("a" + I + "x" + Ic + "b" + I + "y", I, Ic), QStringLiteral("axby"));
    EXPECT_EQ(keepBlocks(Ic + "x", I, Ic), QStringLiteral("x"));
}

PageValues values()
{
    PageValues v;
    v.font = QStringLiteral("Arial");
    v.textColour = QStringLiteral("#000000");
    v.title = QStringLiteral("Meine Bildergalerie");
    v.webLink = QStringLiteral("http://example.org/");
    v.date = QStringLiteral("01.02.03");
    v.backgroundColour = QStringLiteral("#FFFFFF");
    return v;
}

// Holds every tag once, split by '|', so each field of the result shows what one tag became; the
// index and sub blocks close the row.
const QByteArray kAllTags =
    "<VIGNETTARIUM_TEXTCOLOR>|<VIGNETTARIUM_TITLE>|<VIGNETTARIUM_OPICLINK>|"
    "<VIGNETTARIUM_DATE>|<VIGNETTARIUM_PICDESC>|<VIGNETTARIUM_SITETITLE>|"
    "<VIGNETTARIUM_NAVIGATION>|<VIGNETTARIUM_NAVPREVPIC>|<VIGNETTARIUM_NAVNEXTPIC>|"
    "<VIGNETTARIUM_NAVINDEX>|<VIGNETTARIUM_NAVPAGELINKS>|<VIGNETTARIUM_BGCOLOR>|"
    "<VIGNETTARIUM_BGGFXPATH>|<VIGNETTARIUM_SOURCE>|"
    "<VIGNETTARIUM_INDEX>i</VIGNETTARIUM_INDEX>|<VIGNETTARIUM_SUB>s</VIGNETTARIUM_SUB>";

TEST(Filling, IndexPageTakesEveryTagOfItsKind)
{
    // 'T' fills the source tag and the empty second part leaves the navigation tags empty. On an
    // index page the index block is kept and the sub block removed, and only the site title gets
    // the font element.
    const QString page = fillIndexPage(QString::fromUtf8(kAllTags), values(), {QStringLiteral("T"), {}});
    EXPECT_EQ(page, QStringLiteral("#000000|Meine Bildergalerie|http://example.org/|01.02.03||"
                                   "<font face=\"Arial\">Meine Bildergalerie</font>||||||#FFFFFF||T|i|"));
    // One value fills both the navigation tag and the page-links tag, each wrapped in the font.
    const QString several =
        fillIndexPage(QStringLiteral("<VIGNETTARIUM_NAVIGATION>|<VIGNETTARIUM_NAVPAGELINKS>"), values(),
                      {QString(), QStringLiteral("L")});
    EXPECT_EQ(several, QStringLiteral("<font face=\"Arial\">L</font>|<font face=\"Arial\">L</font>"));
}

TEST(Filling, PicturePageTakesEveryTagOfItsKind)
{
    // With no font nothing is wrapped. The parts fill source, previous, next, index link and
    // description, and the navigation tag gets the three links joined as 'PNX'. A picture page
    // keeps the sub block and drops the index block.
    PageValues v = values();
    v.font.clear();
    const PicturePageParts parts{QStringLiteral("B"), QStringLiteral("P"),        QStringLiteral("N"),
                                 QStringLiteral("X"), QStringLiteral("<p>D</p>"), QString()};
    EXPECT_EQ(fillPicturePage(QString::fromUtf8(kAllTags), v, parts),
              QStringLiteral("#000000|Meine Bildergalerie|http://example.org/|01.02.03|<p>D</p>|"
                             "Meine Bildergalerie|PNX|P|N|X||#FFFFFF||B||s"));
}

TEST(Filling, FirstPicturePageWithFontGetsAnEmptyFontElement)
{
    // With default parts the previous link is empty, yet it still gets the font element when a
    // font is set.
    const QString page = fillPicturePage(QStringLiteral("<VIGNETTARIUM_NAVPREVPIC>"), values(), {});
    EXPECT_EQ(page, QStringLiteral("<font face=\"Arial\"></font>"));
}

TEST(Filling, LaterTagsInsideEarlierValuesAreFilledEarlierOnesAreNot)
{
    // Tags are filled in a fixed order. DATE comes after TITLE, so it is filled inside the title's
    // value; TEXTCOLOR comes before it and stays as text.
    PageValues v = values();
    v.title = QStringLiteral("Stand <VIGNETTARIUM_DATE> <VIGNETTARIUM_TEXTCOLOR>");
    EXPECT_EQ(fillIndexPage(QStringLiteral("<VIGNETTARIUM_TITLE>"), v, {}),
              QStringLiteral("Stand 01.02.03 <VIGNETTARIUM_TEXTCOLOR>"));
}

TEST(Filling, BackgroundPairOrderFollowsTheBackgroundKind)
{
    PageValues v = values();
    // A colour text that holds the picture tag shows which of the two was filled first.
    v.backgroundColour = QStringLiteral("<VIGNETTARIUM_BGGFXPATH>");
    v.backgroundAddress = QStringLiteral("bg.gif");
    const QString tmpl = QStringLiteral("<VIGNETTARIUM_BGCOLOR>");
    // Without a picture background the colour is filled first, so the path tag it brings in is
    // then filled with 'bg.gif'.
    EXPECT_EQ(fillIndexPage(tmpl, v, {}), QStringLiteral("bg.gif"));
    v.pictureBackground = true;
    // With a picture background the path is filled first, so the tag brought in by the colour
    // stays as text.
    EXPECT_EQ(fillIndexPage(tmpl, v, {}), QStringLiteral("<VIGNETTARIUM_BGGFXPATH>"));
}

TEST(Filling, RefreshLineFollowsEveryLowerCaseHeadOnly)
{
    PicturePageParts parts;
    parts.refreshLine = QStringLiteral("\r\nR");
    // The refresh line goes after each lower-case '<head>', repeated ones included; '<HEAD>' gets
    // none.
    EXPECT_EQ(fillPicturePage(QStringLiteral("<head>a<head><HEAD>"), values(), parts),
              QStringLiteral("<head>\r\nRa<head>\r\nR<HEAD>"));
}

TEST(PageDate, SourceDateEpochFixesTheDate)
{
    qputenv("SOURCE_DATE_EPOCH", "1700000000"); // 2023-11-14 22:13:20 UTC
    const QString text = pageDateText();
    qunsetenv("SOURCE_DATE_EPOCH");
    // Compared through the system locale's short format, so the test holds under any locale.
    EXPECT_EQ(text, QLocale::system().toString(QDate(2023, 11, 14), QLocale::ShortFormat));
}

} // namespace
} // namespace vtm
