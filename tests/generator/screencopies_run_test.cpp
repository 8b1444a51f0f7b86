// SPDX-License-Identifier: GPL-3.0-or-later
// Converted copies for larger screens: which files, at which sizes, in the upload list and the
// manifest, and the pages and viewer data that let the browser pick one.
#include "generator/uploadplan.h"
#include "generator/viewerdata.h"
#include "generatorfixture.h"
#include "imaging/avifcodec.h"

#include <QDir>
#include <QImageReader>

#include <map>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

// Copies 60 px high: a.jpg (400 x 300) gets both larger copies, the portrait (90 x 120) only the
// one at 1.5 times, since 2.5 times (150 px) would be higher than the picture itself.
void setUp(GalleryFixture &f, bool screenCopies, int extraFormats = 0)
{
    // The converted copy is 60 px high (txtSize4), so a.jpg becomes 80 x 60 and the portrait 45 x
    // 60. The larger copies scale these sizes: 80 x 1.5 = 120 and 80 x 2.5 = 200. For the
    // portrait, 45 x 1.5 = 67.5, which is written as 68.
    ProjectSettings &s = f.input.settings;
    s.chkScreenCopies = screenCopies ? 1 : 0;
    s.optExtraFormats = extraFormats;
    s.chkGenThumbnails = 1;
    s.chkRelativity = 1;
    s.txtSize0 = QStringLiteral("30");
    s.chkConvertOPics = 1;
    s.chkORelativity = 1;
    s.txtSize4 = QStringLiteral("60");
    f.addPicture(QStringLiteral("a.jpg"), 400, 300);
    f.addPicture(QStringLiteral("mein bild.png"), 90, 120);
}

// Gives the size as the file actually decodes. AVIF goes through decodeAvif and anything else
// through QImageReader. A file that cannot be read gives an invalid QSize, which no expected size
// equals.
QSize decodedSize(const QString &path)
{
    if (path.endsWith(QLatin1String(".avif"))) {
        const auto picture = decodeAvif(test::readFile(path));
        return picture ? picture->image.size() : QSize();
    }
    return QImageReader(path).size();
}

QStringList screenFiles(const GalleryFixture &f)
{
    QStringList files;
    for (const QString &file : f.outputFiles()) {
        if (file.contains(QLatin1String("x.")) && file.contains(QLatin1Char('@')) && !file.contains("tn_"))
            files << file;
    }
    return files;
}

// Reads an output file, named relative to the output folder, as UTF-8 text.
QString page(const GalleryFixture &f, const QString &file)
{
    return QString::fromUtf8(test::readFile(f.outFile(file)));
}

TEST(ScreenCopiesRun, LargerCopiesUpToTheOriginalsSizeBesideTheCopyAndInTheUploadList)
{
    // Each row sets four things: the screen-copy switch, optExtraFormats, whether originals are
    // converted, and whether an external converter is used. It then lists every larger copy
    // expected, with its decoded size. An empty map means no output file may match screenFiles.
    const struct {
        const char *name;
        bool on;
        int formats;
        bool converted;
        bool external;
        std::map<QString, QSize> expected;
    } cases[] = {
        {"off, as in older galleries", false, 0, true, false, {}},
        {"on",
         true,
         0,
         true,
         false,
         {{"index_img/a.jpg@1.5x.jpg", {120, 90}},
          {"index_img/a.jpg@2.5x.jpg", {200, 150}},
          {"index_img/mein bild.png@1.5x.jpg", {68, 90}}}},
        {"with their AVIF",
         true,
         1,
         true,
         false,
         {{"index_img/a.jpg@1.5x.jpg", {120, 90}},
          {"index_img/a.jpg@1.5x.avif", {120, 90}},
          {"index_img/a.jpg@2.5x.jpg", {200, 150}},
          {"index_img/a.jpg@2.5x.avif", {200, 150}},
          {"index_img/mein bild.png@1.5x.jpg", {68, 90}},
          {"index_img/mein bild.png@1.5x.avif", {68, 90}}}},
        {"originals copied as they are", true, 0, false, false, {}},
        {"an external program makes one size", true, 0, true, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GalleryFixture f;
        setUp(f, c.on, c.formats);
        // Overrides the value setUp chose, so the row alone decides whether originals are
        // converted.
        f.input.settings.chkConvertOPics = c.converted ? 1 : 0;
        if (c.external) {
            const QString converter = f.path(QStringLiteral("konverter.sh"));
            // The script copies its first argument unchanged to the path given as its third, after
            // stripping '/convert=' from it. With this program the row expects no larger copies at
            // all.
            test::writeFile(converter, "#!/bin/sh\ncp \"$1\" \"${3#/convert=}\"\n");
            QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            f.input.settings.optGFXConverter = 1;
            f.input.settings.txtIrfanView = converter;
            // The converter is named both in the settings and in allowedConverters before the run.
            f.input.allowedConverters << converter;
        }
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        EXPECT_TRUE(report.failures.isEmpty()) << qPrintable(report.failures.value(0).reason);
        QStringList expected;
        for (const auto &[file, size] : c.expected) {
            expected << file;
            EXPECT_EQ(decodedSize(f.outFile(file)), size) << qPrintable(file);
            // Listed after the copy, the smaller before the larger.
            const qsizetype at = report.uploadList.indexOf(f.outFile(file));
            const QString copy = file.left(file.indexOf(QLatin1Char('@'))) + QStringLiteral(".jpg");
            EXPECT_GT(at, report.uploadList.indexOf(f.outFile(copy))) << qPrintable(file);
        }
        // screenFiles is compared as a sorted list, so the expected names are sorted the same way.
        expected.sort();
        EXPECT_EQ(screenFiles(f), expected);
        // These two positions are only compared when copies are expected; otherwise both lookups
        // give -1.
        const qsizetype large =
            report.uploadList.indexOf(f.outFile(QStringLiteral("index_img/a.jpg@1.5x.jpg")));
        const qsizetype larger =
            report.uploadList.indexOf(f.outFile(QStringLiteral("index_img/a.jpg@2.5x.jpg")));
        if (!c.expected.empty()) {
            EXPECT_LT(large, larger);
        }
        // planRun on the same input, without running anything, must name the same files in the
        // same order as the run reported.
        const PlannedRun planned = planRun(f.input);
        EXPECT_EQ(plannedUploadList(planned.plan, f.input.pictures, f.input.programFolder),
                  report.uploadList);
    }
}

// A second run makes nothing; switching the copies on makes only them, and what such runs leave
// is byte for byte what a full run into an empty folder writes.
TEST(ScreenCopiesRun, ASecondRunMakesNothingAndSwitchingOnOnlyWhatIsMissing)
{
    GalleryFixture f;
    // The first run has copies off but AVIF on, with a design holding only the source tag.
    setUp(f, false, 1);
    f.setTemplate("<html><VIGNETTARIUM_SOURCE></html>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    // Maps each output file to a stamp; comparing two such maps shows which files a run wrote
    // again.
    const auto without = f.stamps();

    f.input.settings.chkScreenCopies = 1;
    const GenerationReport on = f.run();
    ASSERT_EQ(on.outcome, Outcome::Completed);
    const auto with = f.stamps();
    for (const auto &[file, stamp] : without) {
        // Pages may change once copies are switched on, so only the other files must keep their
        // stamps.
        if (!file.endsWith(QLatin1String(".html"))) {
            EXPECT_TRUE(with.count(file) && with.at(file) == stamp) << qPrintable(file) << " made again";
        }
    }
    // Six files: a.jpg at 1.5 and 2.5 times plus the portrait at 1.5 times, each as JPEG and AVIF.
    EXPECT_EQ(screenFiles(f).size(), 6);

    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_EQ(f.stamps(), with) << "a second run wrote something";

    // Holds the contents of everything the incremental run listed, read before the output folder
    // is wiped for the full run.
    std::map<QString, QByteArray> incremental;
    for (const QString &file : on.uploadList)
        incremental[file] = test::readFile(file);
    QDir(f.out()).removeRecursively();
    QDir().mkpath(f.out());
    // With full set and an empty folder, every file is written anew. The upload list and every
    // byte must match the incremental run.
    f.input.full = true;
    const GenerationReport full = f.run();
    ASSERT_EQ(full.outcome, Outcome::Completed);
    EXPECT_EQ(full.uploadList, on.uploadList);
    for (const QString &file : full.uploadList)
        EXPECT_TRUE(incremental[file] == test::readFile(file))
            << qPrintable(file) << " differs from a full run";

    // Off again: the files stay where they lie, but the gallery no longer lists them.
    f.input.full = false;
    f.input.settings.chkScreenCopies = 0;
    const GenerationReport off = f.run();
    ASSERT_EQ(off.outcome, Outcome::Completed);
    for (const QString &file : off.uploadList)
        EXPECT_FALSE(file.contains(QLatin1String("x.jpg")) || file.contains(QLatin1String("x.avif")))
            << qPrintable(file);
}

// A picture of the list that lies in the picture folder under the name another picture's larger
// copy would get keeps its file: the other picture is renamed.
TEST(ScreenCopiesRun, NoLargerCopyOverwritesAPictureOfTheList)
{
    GalleryFixture f;
    setUp(f, true);
    // Without own folder, pictures land straight in the output folder, where the lying file
    // already is.
    f.input.settings.chkPicsOwnFolder = 0;
    // This is exactly the name a.jpg's 1.5-times copy would get.
    const QString lying = f.outFile(QStringLiteral("a.jpg@1.5x.jpg"));
    test::writePicture(lying, 50, 40, "JPEG");
    const QByteArray before = test::readFile(lying);
    // The lying file is added as a picture of the list, lying in the output folder itself and with
    // its own title.
    f.input.pictures.append(
        {f.out(), QStringLiteral("a.jpg@1.5x.jpg"), QStringLiteral("Liegt da"), QString()});
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty()) << qPrintable(report.failures.value(0).reason);
    EXPECT_EQ(test::readFile(lying), before);
    EXPECT_EQ(decodedSize(f.outFile(QStringLiteral("a-2.jpg@1.5x.jpg"))), QSize(120, 90));
}

// Index pages list thumbnails and carry the viewer tag. Picture pages put PICMAXWIDTH and
// PICMAXHEIGHT into a style and write each format as an img whose PICSRCSET is appended inside the
// tag.
const QByteArray kScreensDesign =
    "<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_LINKSTART><VIGNETTARIUM_TNFORMATS>"
    "<img "
    "src=\"<VIGNETTARIUM_TNSRC>\"></VIGNETTARIUM_TNFORMATS><VIGNETTARIUM_LINKEND>]\n</VIGNETTARIUM_THUMB>"
    "<VIGNETTARIUM_VIEWER></VIGNETTARIUM_INDEX>"
    "<VIGNETTARIUM_SUB><b style=\"--b:<VIGNETTARIUM_PICMAXWIDTH>;--h:<VIGNETTARIUM_PICMAXHEIGHT>\">"
    "<VIGNETTARIUM_PICFORMATS><img src=\"<VIGNETTARIUM_PICSRC>\" width=\"<VIGNETTARIUM_PICWIDTH>\""
    "<VIGNETTARIUM_PICSRCSET>></VIGNETTARIUM_PICFORMATS></b></VIGNETTARIUM_SUB>";

// Sets the design and writes a viewer script where viewerScriptSource looks in the program folder,
// so the viewer tag has a script to ship.
void useScreensDesign(GalleryFixture &f)
{
    f.setTemplate(kScreensDesign);
    QDir(f.input.programFolder).mkpath(QStringLiteral("vtmdesign"));
    test::writeFile(viewerScriptSource(f.input.programFolder), "/* viewer */\n");
}

TEST(ScreenCopiesPages, PicturePagesAndTheViewerOfferEveryWidth)
{
    GalleryFixture f;
    setUp(f, true, 1);
    useScreensDesign(f);
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    // %1 is the converted copy's width and %2 the widest copy's width. The 60 is the converted
    // height, so for a.jpg the middle term is (100vh - 10rem) * 80 / 60.
    const QString sizes = QStringLiteral("min(calc(100vw - 2rem), calc((100vh - 10rem) * %1 / 60), %2px)");
    // For a.jpg the style holds the largest copy, 200 x 150, while width stays at the converted
    // 80. The AVIF source and the img list the same three widths.
    EXPECT_EQ(
        page(f, QStringLiteral("index_img/a.jpg.html")),
        QStringLiteral("<b style=\"--b:200;--h:150\"><picture><source type=\"image/avif\" "
                       "srcset=\"a.jpg.avif 80w, a.jpg@1.5x.avif 120w, a.jpg@2.5x.avif 200w\" sizes=\"") +
            sizes.arg(80).arg(200) +
            QStringLiteral("\"><img src=\"a.jpg.jpg\" width=\"80\" srcset=\"a.jpg.jpg 80w, a.jpg@1.5x.jpg "
                           "120w, a.jpg@2.5x.jpg 200w\" sizes=\"") +
            sizes.arg(80).arg(200) + QStringLiteral("\"></picture></b>\r\n"));
    // The portrait has only the 1.5-times copy, 68 px wide, and its blank is written as %20 in the
    // srcset.
    EXPECT_TRUE(
        page(f, QStringLiteral("index_img/mein bild.png.html"))
            .contains(QStringLiteral("srcset=\"mein%20bild.png.jpg 45w, mein%20bild.png@1.5x.jpg 68w\"")));

    // The index shows the thumbnails; the viewer learns the widths and how the names are made.
    EXPECT_FALSE(page(f, QStringLiteral("index.html")).contains(QStringLiteral("1.5x"))) << "thumbnails only";
    const QString data = page(f, QStringLiteral("index_img/vtm-bilder.js"));
    EXPECT_TRUE(data.contains(QStringLiteral("\"larger\":[\"@1.5x\",\"@2.5x\"]"))) << qPrintable(data);
    // Each picture carries its converted size in w and h and the widths of its larger copies in x,
    // in the order of the larger list.
    EXPECT_TRUE(data.contains(QStringLiteral("{\"n\":\"a.jpg\",\"w\":80,\"h\":60,\"x\":[120,200]")))
        << qPrintable(data);
    EXPECT_TRUE(data.contains(QStringLiteral("\"w\":45,\"h\":60,\"x\":[68]"))) << qPrintable(data);
}

// A larger copy that could not be written is not offered; the others still are.
TEST(ScreenCopiesPages, ACopyThatCouldNotBeWrittenIsNotOffered)
{
    GalleryFixture f;
    setUp(f, true);
    useScreensDesign(f);
    // A folder at the 2.5-times copy's path makes writing that file fail.
    ASSERT_TRUE(QDir().mkpath(f.outFile(QStringLiteral("index_img/a.jpg@2.5x.jpg"))));
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures[0].path, f.outFile(QStringLiteral("index_img/a.jpg@2.5x.jpg")));
    EXPECT_FALSE(report.uploadList.contains(report.failures[0].path));
    const QString picture = page(f, QStringLiteral("index_img/a.jpg.html"));
    EXPECT_TRUE(picture.contains(QStringLiteral("srcset=\"a.jpg.jpg 80w, a.jpg@1.5x.jpg 120w\"")))
        << qPrintable(picture);
    // The viewer data drops the 200 the same way, leaving only 120 in x.
    EXPECT_TRUE(page(f, QStringLiteral("index_img/vtm-bilder.js")).contains(QStringLiteral("\"x\":[120],")));
}

// Without the setting, a design that names the new tags gives the pages of one that does not.
TEST(ScreenCopiesPages, WithoutLargerCopiesTheTagsLeaveNoTrace)
{
    // The plain design is the screens design with the new tags either removed or swapped for the
    // older width and height tags.
    QByteArray plain = kScreensDesign;
    plain.replace("<VIGNETTARIUM_PICSRCSET>", "");
    plain.replace("<VIGNETTARIUM_PICMAXWIDTH>", "<VIGNETTARIUM_PICWIDTH>");
    plain.replace("<VIGNETTARIUM_PICMAXHEIGHT>", "<VIGNETTARIUM_PICHEIGHT>");
    // Keyed by path relative to each fixture's output folder, since the two runs write into
    // different folders.
    std::map<QString, QByteArray> pages[2];
    for (int n = 0; n < 2; ++n) {
        GalleryFixture f;
        setUp(f, false, 1);
        useScreensDesign(f);
        // Both runs keep copies off; only the design differs.
        f.setTemplate(n == 0 ? kScreensDesign : plain);
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        for (const QString &file : report.uploadList)
            pages[n][QDir(f.out()).relativeFilePath(file)] = test::readFile(file);
    }
    EXPECT_EQ(pages[0], pages[1]);
}

} // namespace
} // namespace vtm
