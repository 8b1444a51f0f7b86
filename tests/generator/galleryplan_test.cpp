// SPDX-License-Identifier: GPL-3.0-or-later
// The plan a run is made from: how the settings size thumbnails and copies, what the external
// converter is told, and that the pages take what the project holds.
#include "generator/planmaker.h"
#include "imaging/externalconverter.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Both paths are used only as text in the command-line tests. Where the percent mode would need
// the picture's size, the size is handed in as a QSize.
const QString program = QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe");
const QString picture = QStringLiteral("C:\\Bilder\\urlaub.jpg");

// Builds a whole plan from the settings and keeps only its thumbnail rule, so a test sees how the
// settings alone shape that rule.
SizeRule thumbnailRule(const ProjectSettings &s)
{
    return makeGalleryPlan(s, 1).thumbnail;
}

// Keeps the rule for the copies of the originals, which reads txtSize3 as width, txtSize4 as
// height, chkORelativity and OPicQuality.
SizeRule copyRule(const ProjectSettings &s)
{
    return makeGalleryPlan(s, 1).copy;
}

// One row holds the mode (0 pixels, 1 percent), the two relativity boxes, and the height, width
// and percent texts for txtSize0 to txtSize2. It also holds the source size and the size the rule
// must give.
struct ThumbCase {
    int optSize, rel, relH2B;
    const char *h, *w, *pct;
    QSize source, expected;
};

TEST(ThumbnailSize, FollowsModeAndRelativityBoxes)
{
    // With the height fixed at 75, the width is 1600·75/1200 = 100; with the width fixed, the
    // height is 1200·75/1600 = 56.25, giving 56. With neither box, 90 by 120 gives 120×90. Percent
    // mode ignores the boxes: 25% of 1600×1200 is 400×300, 10% of 1005×1015 rounds 100.5 to 100
    // and 101.5 to 102 (halves to even), and 150% may enlarge.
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
        // The streamed mode and box values name the failing row, since the rows carry no names.
        EXPECT_EQ(thumbnailRule(s).sizeFor(c.source), c.expected) << c.optSize << c.rel << c.relH2B << c.pct;
    }
}

// With chkORelativity on, only the height 300 counts and the width follows the source:
// 1600·300/1200 = 400. With it off, the 300 by 300 box is used as it stands.
TEST(ConvertedOriginalSize, WidthFollowsHeightOnlyWhenRelative)
{
    ProjectSettings s;
    s.txtSize3 = QStringLiteral("300");
    s.txtSize4 = QStringLiteral("300");
    s.chkORelativity = 1;
    EXPECT_EQ(copyRule(s).sizeFor({1600, 1200}), QSize(400, 300));
    s.chkORelativity = 0;
    EXPECT_EQ(copyRule(s).sizeFor({1600, 1200}), QSize(300, 300));
}

// The settings keep quality as a negative number; the rule turns the sign and clamps to 0..100, so
// 20 gives 0 and -150 gives 100.
TEST(Quality, StoredNegated)
{
    ProjectSettings s;
    s.TNQuality = -75;
    s.OPicQuality = -100;
    EXPECT_EQ(thumbnailRule(s).quality, 75);
    EXPECT_EQ(copyRule(s).quality, 100);
    s.TNQuality = 20;
    s.OPicQuality = -150;
    EXPECT_EQ(thumbnailRule(s).quality, 0);
    EXPECT_EQ(copyRule(s).quality, 100);
}

// line is a piece that the joined command line must contain; the first row gives the whole line,
// the others only the resample argument.
struct ExternalCase {
    int optSize, rel, relH2B;
    const char *height, *width, *percent;
    const char *line;
};

TEST(ExternalCommandLine, Thumbnail)
{
    const QString thumb = QStringLiteral("C:\\Galerie\\index_img\\tn_urlaub.jpg");
    // Pixel modes put the texts in as typed, with 0 for the side the converter derives: a fixed
    // height gives (0,75), a fixed width (120,0), neither (120,90). Percent mode computes from the
    // QSize passed in: 25% of 1600×1200 is (400,300), and 150% is (2400,1800).
    const ExternalCase cases[] = {
        {0, 1, 0, "75", "120", "25",
         "C:\\Programme\\IrfanView\\i_view32.exe C:\\Bilder\\urlaub.jpg /resample=(0,75) "
         "/convert=C:\\Galerie\\index_img\\tn_urlaub.jpg"},
        {0, 0, 1, "75", "120", "25", "/resample=(120,0) "},
        {0, 0, 0, "90", "120", "25", "/resample=(120,90) "},
        {0, 0, 0, "090", "0120", "25", "/resample=(0120,090) "}, // texts go in as they stand
        {1, 1, 0, "75", "120", "25", "/resample=(400,300) "},
        {1, 0, 0, "75", "120", "150", "/resample=(2400,1800) "},
    };
    for (const ExternalCase &c : cases) {
        ProjectSettings s;
        s.optSize = c.optSize;
        s.chkRelativity = c.rel;
        s.chkRelativityH2B = c.relH2B;
        s.txtSize0 = QString::fromLatin1(c.height);
        s.txtSize1 = QString::fromLatin1(c.width);
        s.txtSize2 = QString::fromLatin1(c.percent);
        const QStringList args =
            externalConversionArguments(thumbnailRule(s), picture, thumb, QSize(1600, 1200));
        // The arguments are exactly the source, the resample argument and /convert= with the
        // target; externalCommandLine puts the program in front and separates each by one blank.
        ASSERT_EQ(args.size(), 3);
        EXPECT_EQ(args[0], picture);
        EXPECT_EQ(args[2], QStringLiteral("/convert=") + thumb);
        const QString line = externalCommandLine(program, args);
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.line))) << line.toStdString();
        EXPECT_TRUE(line.startsWith(program + QLatin1Char(' ') + picture + QStringLiteral(" /resample=(")));
    }
}

TEST(ExternalCommandLine, ConvertedOriginal)
{
    ProjectSettings s;
    s.txtSize3 = QStringLiteral("640");
    s.txtSize4 = QStringLiteral("300");
    const QString target = QStringLiteral("C:\\Galerie\\index_img\\urlaub.jpg.jpg");
    s.chkORelativity = 1;
    // QSize() is enough here, as the pixel modes never need the source's size.
    EXPECT_EQ(
        externalCommandLine(program, externalConversionArguments(copyRule(s), picture, target, QSize())),
        QStringLiteral("C:\\Programme\\IrfanView\\i_view32.exe C:\\Bilder\\urlaub.jpg /resample=(0,300) "
                       "/convert=C:\\Galerie\\index_img\\urlaub.jpg.jpg"));
    s.chkORelativity = 0;
    EXPECT_EQ(externalConversionArguments(copyRule(s), picture, target, QSize()),
              QStringList({picture, QStringLiteral("/resample=(640,300)"),
                           QStringLiteral("/convert=C:\\Galerie\\index_img\\urlaub.jpg.jpg")}));
}

// Blanks in paths are neither quoted nor escaped: each path stays one list element, and the joined
// line just separates the elements by blanks.
TEST(ExternalCommandLine, PathsWithBlanksStayOneArgumentUnquoted)
{
    ProjectSettings s;
    s.chkRelativity = 1;
    const QString source = QStringLiteral("/home/anna/Meine Bilder/Strand 1.jpg");
    const QString target = QStringLiteral("/srv/galerie/tn_Strand 1.jpg");
    const QStringList args = externalConversionArguments(thumbnailRule(s), source, target, QSize());
    EXPECT_EQ(args, QStringList(
                        {source, QStringLiteral("/resample=(0,75)"), QStringLiteral("/convert=") + target}));
    EXPECT_EQ(externalCommandLine(QStringLiteral("/opt/conv"), args),
              QStringLiteral("/opt/conv /home/anna/Meine Bilder/Strand 1.jpg /resample=(0,75) "
                             "/convert=/srv/galerie/tn_Strand 1.jpg"));
}

// In percent mode the source's size is read from its header.
TEST(ExternalCommandLine, PercentModeProbesTheSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("urlaub.jpg"));
    // The picture is written at 1600×1200, so 25% of it gives the (400,300) checked below.
    ASSERT_TRUE(test::writePicture(source, 1600, 1200));
    ProjectSettings s;
    s.optSize = 1;
    s.txtSize2 = QStringLiteral("25");
    QString error;
    // This overload takes an error text instead of a size, and its result is tested for presence
    // before being read through ->.
    const auto args = externalConversionArguments(thumbnailRule(s), source, QStringLiteral("tn.jpg"), &error);
    ASSERT_TRUE(args) << error.toStdString();
    EXPECT_EQ(args->at(1), QStringLiteral("/resample=(400,300)"));

    // A source that does not exist yields no arguments and an error text that names the file.
    const auto missing = externalConversionArguments(
        thumbnailRule(s), dir.filePath(QStringLiteral("fehlt.jpg")), QStringLiteral("tn.jpg"), &error);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(error.contains(QStringLiteral("fehlt.jpg")));

    s.optSize = 0; // pixel modes need no picture at all
    EXPECT_TRUE(externalConversionArguments(thumbnailRule(s), dir.filePath(QStringLiteral("fehlt.jpg")),
                                            QStringLiteral("tn.jpg"), &error));
}

} // namespace
} // namespace vtm
