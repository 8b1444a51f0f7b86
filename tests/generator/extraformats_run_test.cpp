// SPDX-License-Identifier: GPL-3.0-or-later
// AVIF and WebP beside the JPEGs of a run: which files, from the same pixels, in the upload list
// and the manifest, and the pages that offer them to browsers.
#include "generator/uploadplan.h"
#include "generatorfixture.h"
#include "imaging/avifcodec.h"
#include "imaging/webpcodec.h"
#include "project/filestamp.h"

#include <QFile>
#include <QImageReader>

#include <map>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

// Bit flags for optExtraFormats, so Both is Avif and Webp together and the cases can pass any of
// them as a plain int.
enum Formats { None = 0, Avif = 1, Webp = 2, Both = 3 };

// Two pictures with thumbnails 30 px high, their 2x and copies 60 px high.
void setUp(GalleryFixture &f, int formats, bool converted = true)
{
    // setUp derives every size the cases check from two settings. Thumbnails are 30 px high and
    // their 2x twins 60, with the width following the height; converted copies are 60 px high in
    // the same way. So a.jpg at 160x120 gets a 40x30 thumbnail, an 80x60 twin and an 80x60 copy,
    // and mein bild.png at 90x120 gets a 45x60 copy. The picture pages below expect width="80" and
    // width="45" from exactly these numbers.
    ProjectSettings &s = f.input.settings;
    s.optExtraFormats = formats;
    s.chkGenThumbnails = 1;
    s.chkThumbs2x = 1;
    s.chkRelativity = 1;
    s.txtSize0 = QStringLiteral("30");
    // With converted false the originals are copied as they are, and the cases below expect no
    // extra format beside such a copy.
    s.chkConvertOPics = converted ? 1 : 0;
    s.chkORelativity = 1;
    s.txtSize4 = QStringLiteral("60");
    f.addPicture(QStringLiteral("a.jpg"), 160, 120);
    // The blank in this name checks escaping: pages must write it as %20 while files keep the
    // blank.
    f.addPicture(QStringLiteral("mein bild.png"), 90, 120);
}

// Decodes AVIF and WebP with the project's own codecs and leaves any other file to QImageReader. A
// file that fails to decode gives an empty QSize, which the callers reject.
QSize decodedSize(const QString &path)
{
    const QByteArray bytes = test::readFile(path);
    std::optional<ReadBackPicture> picture;
    if (path.endsWith(QLatin1String(".avif")))
        picture = decodeAvif(bytes);
    else if (path.endsWith(QLatin1String(".webp")))
        picture = decodeWebp(bytes);
    else
        return QImageReader(path).size();
    return picture ? picture->image.size() : QSize();
}

// Keeps only the AVIF and WebP files, in the order outputFiles gives them; callers sort their
// expected list before comparing.
QStringList extraFiles(const GalleryFixture &f)
{
    QStringList files;
    for (const QString &file : f.outputFiles()) {
        if (file.endsWith(QLatin1String(".avif")) || file.endsWith(QLatin1String(".webp")))
            files << file;
    }
    return files;
}

// The script copies its first argument to the third with the /convert= prefix cut off, so it
// writes a JPEG and nothing else. Unlike makeConverter in the external run tests, it does not add
// itself to allowedConverters; the caller does that.
QString makeCopyingConverter(const GalleryFixture &f)
{
    const QString path = f.path(QStringLiteral("konverter.sh"));
    test::writeFile(path, "#!/bin/sh\ncp \"$1\" \"${3#/convert=}\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(ExtraFormatsRun, EveryJpegOfOurConverterGetsItsFormatsBesideItFromTheSamePixels)
{
    // Three files per picture: the converted copy, the thumbnail and its 2x twin. The webp list is
    // made from this one by swapping the extension.
    const QStringList avif{"index_img/mein bild.png.avif", "index_img/a.jpg.avif",
                           "index_img/tn_a.avif",          "index_img/tn_a@2x.avif",
                           "index_img/tn_mein bild.avif",  "index_img/tn_mein bild@2x.avif"};
    QStringList webp = avif;
    webp.replaceInStrings(QStringLiteral(".avif"), QStringLiteral(".webp"));
    // What a Webp run gives when originals are only copied: thumbnails still get their format, the
    // copies get none.
    const QStringList thumbnailsOnly{"index_img/tn_a.webp", "index_img/tn_a@2x.webp",
                                     "index_img/tn_mein bild.webp", "index_img/tn_mein bild@2x.webp"};
    const struct {
        const char *name;
        int formats;
        bool converted;
        bool external;
        QStringList expected;
    } cases[] = {
        {"none, as in older galleries", None, true, false, {}},
        {"avif beside thumbnails, their 2x and converted copies", Avif, true, false, avif},
        {"both", Both, true, false, avif + webp},
        {"a copy of the original as it is gets none", Webp, false, false, thumbnailsOnly},
        {"an external program makes JPEG alone", Both, true, true, {}},
    };
    // Each case builds its own fixture, so no file written by one case can satisfy the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GalleryFixture f;
        setUp(f, c.formats, c.converted);
        if (c.external) {
            // The external program writes the JPEGs itself, and this case expects no extra format
            // beside its output.
            f.input.settings.optGFXConverter = 1;
            f.input.settings.txtIrfanView = makeCopyingConverter(f);
            f.input.allowedConverters << f.input.settings.txtIrfanView;
        }
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        EXPECT_TRUE(report.failures.isEmpty()) << qPrintable(report.failures.value(0).reason);
        // extraFiles is compared with a sorted copy, so the case lists may stay in reading order.
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(extraFiles(f), expected);

        // Each lies beside its JPEG, at its size, and follows it in the upload list; the list
        // is the one the upload works out without a run.
        for (const QString &file : c.expected) {
            const QString path = f.outFile(file);
            const QString jpeg = path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".jpg");
            EXPECT_EQ(decodedSize(path), decodedSize(jpeg)) << qPrintable(file);
            // Two failed decodes would give two equal empty sizes, which the comparison above
            // alone would let pass.
            EXPECT_FALSE(decodedSize(path).isEmpty()) << qPrintable(file);
            const qsizetype at = report.uploadList.indexOf(path);
            const qsizetype jpegAt = report.uploadList.indexOf(jpeg);
            // Each extra file must come after its JPEG and at most two places later, which leaves
            // room for one AVIF and one WebP. The check jpegAt >= 0 rules out a JPEG missing from
            // the list.
            EXPECT_TRUE(at > jpegAt && jpegAt >= 0 && at - jpegAt <= 2) << qPrintable(file);
        }
        // planRun works the upload list out from the input alone, and it must name the same files
        // in the same order as the run did.
        const PlannedRun planned = planRun(f.input);
        EXPECT_EQ(plannedUploadList(planned.plan, f.input.pictures, f.input.programFolder),
                  report.uploadList);
    }
}

// The same pixels in another format carry about the JPEG's colours: a flat colour survives.
TEST(ExtraFormatsRun, ThePicturesShowWhatTheJpegShows)
{
    GalleryFixture f;
    f.input.settings.optExtraFormats = Both;
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkRelativity = 1;
    f.input.settings.txtSize0 = QStringLiteral("40");
    // A flat colour keeps the centre pixel the same at any scale, so only the encoding can move
    // it. The tolerance of 6 per channel leaves room for lossy coding.
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 30));
    ASSERT_TRUE(image.save(f.src() + QStringLiteral("/rot.png")));
    f.input.pictures.append({f.src(), QStringLiteral("rot.png"), QStringLiteral("Rot"), QString()});
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    for (const char *format : {"avif", "webp"}) {
        const QByteArray bytes = test::readFile(f.outFile(QStringLiteral("index_img/tn_rot.") + format));
        const auto picture = QByteArray(format) == "avif" ? decodeAvif(bytes) : decodeWebp(bytes);
        ASSERT_TRUE(picture) << format;
        const QColor centre = picture->image.pixelColor(picture->image.rect().center());
        EXPECT_NEAR(centre.red(), 200, 6) << format;
        EXPECT_NEAR(centre.green(), 60, 6) << format;
        EXPECT_NEAR(centre.blue(), 30, 6) << format;
    }
}

// A second run makes nothing; another choice of formats makes only the files it lacks; and what
// such runs leave is byte for byte what a full run into an empty folder writes.
TEST(ExtraFormatsRun, ASecondRunMakesNothingAndAnotherChoiceOnlyWhatIsMissing)
{
    GalleryFixture f;
    // The first run makes JPEGs only. Its stamps are the baseline that adding AVIF must leave
    // untouched.
    setUp(f, None);
    f.setTemplate("<html><VIGNETTARIUM_SOURCE></html>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const auto jpegOnly = f.stamps();

    f.input.settings.optExtraFormats = Avif;
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const auto withAvif = f.stamps();
    for (const auto &[file, stamp] : jpegOnly) {
        if (file.endsWith(QLatin1String(".jpg"))) {
            // A JPEG with the same stamp was left as it was; adding a format must not make any
            // JPEG again.
            EXPECT_TRUE(withAvif.count(file) && withAvif.at(file) == stamp)
                << qPrintable(file) << " made again";
        }
    }
    // Two pictures, each with a thumbnail, a 2x twin and a copy, give six AVIF files.
    EXPECT_EQ(extraFiles(f).size(), 6);

    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    // Running again with an unchanged choice must leave every stamp, pages included, as it was.
    EXPECT_EQ(f.stamps(), withAvif) << "a second run wrote something";

    f.input.settings.optExtraFormats = Both;
    const GenerationReport both = f.run();
    ASSERT_EQ(both.outcome, Outcome::Completed);
    const auto withBoth = f.stamps();
    for (const auto &[file, stamp] : withAvif) {
        // Pages are left out of this check, since what they offer changes with the formats; every
        // picture file must keep its stamp.
        if (!file.endsWith(QLatin1String(".html"))) {
            EXPECT_TRUE(withBoth.count(file) && withBoth.at(file) == stamp)
                << qPrintable(file) << " made again";
        }
    }
    // Contents of the incrementally made files, keyed by path, kept for the byte comparison with a
    // full run below.
    std::map<QString, QByteArray> incremental;
    for (const QString &file : both.uploadList)
        incremental[file] = test::readFile(file);
    // Six files per format now, twelve in all.
    EXPECT_EQ(extraFiles(f).size(), 12);

    // The folder is emptied and full is set, so nothing of the incremental runs can be reused.
    QDir(f.out()).removeRecursively();
    QDir().mkpath(f.out());
    f.input.full = true;
    const GenerationReport full = f.run();
    ASSERT_EQ(full.outcome, Outcome::Completed);
    EXPECT_EQ(full.uploadList, both.uploadList);
    for (const QString &file : full.uploadList)
        EXPECT_TRUE(incremental[file] == test::readFile(file))
            << qPrintable(file) << " differs from a full run";

    // Back to none: the files stay where they lie, but the gallery no longer lists them.
    f.input.full = false;
    // Back to None with full off again. Only the upload list is checked, since the files
    // themselves stay in the folder.
    f.input.settings.optExtraFormats = None;
    const GenerationReport none = f.run();
    for (const QString &file : none.uploadList)
        EXPECT_FALSE(file.endsWith(QLatin1String(".avif")) || file.endsWith(QLatin1String(".webp")))
            << qPrintable(file);
}

// A picture of the list may bear the name another one's AVIF gets: it is renamed, and neither
// file overwrites the other.
TEST(ExtraFormatsRun, NamesStayApartFromThePicturesOfTheList)
{
    GalleryFixture f;
    f.input.settings.optExtraFormats = Avif;
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkRelativity = 1;
    f.input.settings.txtSize0 = QStringLiteral("30");
    f.addPicture(QStringLiteral("a.jpg"), 160, 120);
    QImage image(90, 60, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 220));
    // A list picture that is itself an AVIF, under the name a.jpg's thumbnail AVIF would get.
    const QByteArray avif = encodeAvif(image, {}, {});
    ASSERT_FALSE(avif.isEmpty());
    ASSERT_TRUE(test::writeFile(f.src() + QStringLiteral("/tn_a.avif"), avif));
    f.input.pictures.append({f.src(), QStringLiteral("tn_a.avif"), QStringLiteral("Blau"), QString()});
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty()) << qPrintable(report.failures.value(0).reason);
    // tn_a.avif holds the thumbnail of a.jpg (160x120 at 30 high gives 40x30), while the list
    // picture is copied byte for byte to tn_a-2.avif.
    EXPECT_EQ(decodedSize(f.outFile(QStringLiteral("index_img/tn_a.avif"))), QSize(40, 30));
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index_img/tn_a-2.avif"))), avif);
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/tn_a-2.avif"))));
}

// A cancel stops after a picture with all of its files, and no part file is left behind; the
// next run makes the rest.
TEST(ExtraFormatsRun, ACancelKeepsWhatWasMadeWholeAndLeavesNoPartFiles)
{
    GalleryFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    f.input.settings.optExtraFormats = Both;
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkConvertOPics = 1; // converted ahead on other threads, never shown
    // Cancels as soon as progress reports exactly 5 percent. The expected files show that a and b
    // are complete with all three thumbnail files, and that nothing of the later pictures is made.
    f.observer.onProgress = [&f](int percent) {
        if (percent == 5)
            f.current()->requestCancel();
    };
    // This run gets the observer; the next one gets none, so it runs to the end.
    EXPECT_EQ(f.run(&f.observer).outcome, Outcome::Cancelled);
    EXPECT_EQ(f.outputFiles(),
              QStringList({"index_img/tn_a.avif", "index_img/tn_a.jpg", "index_img/tn_a.webp",
                           "index_img/tn_b.avif", "index_img/tn_b.jpg", "index_img/tn_b.webp"}));
    f.observer.onProgress = nullptr;
    const GenerationReport next = f.run();
    ASSERT_EQ(next.outcome, Outcome::Completed);
    // Five pictures, each with a thumbnail and a converted copy in two formats, give 20 files.
    EXPECT_EQ(extraFiles(f).size(), 20);
    // After a completed run, no file may be left with the .vtm-part ending.
    for (const QString &file : f.outputFiles())
        EXPECT_FALSE(file.endsWith(QLatin1String(".vtm-part"))) << qPrintable(file);
}

// In the index block each thumbnail sits in brackets inside its link, with TNFORMATS around the
// img. The SUB block gives picture pages the copy inside PICFORMATS with its width. The tests read
// which sources each block was turned into.
const QByteArray kFormatsDesign =
    "<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_LINKSTART><VIGNETTARIUM_TNFORMATS>"
    "<img src=\"<VIGNETTARIUM_TNSRC>\" srcset=\"<VIGNETTARIUM_TNSRCSET>\" alt=\"<VIGNETTARIUM_PICALT>\">"
    "</VIGNETTARIUM_TNFORMATS><VIGNETTARIUM_LINKEND>]\n</VIGNETTARIUM_THUMB></VIGNETTARIUM_INDEX>"
    "<VIGNETTARIUM_SUB><VIGNETTARIUM_PICFORMATS><img src=\"<VIGNETTARIUM_PICSRC>\" "
    "width=\"<VIGNETTARIUM_PICWIDTH>\"></VIGNETTARIUM_PICFORMATS></VIGNETTARIUM_SUB>";

QString page(const GalleryFixture &f, const QString &file)
{
    return QString::fromUtf8(test::readFile(f.outFile(file)));
}

TEST(ExtraFormatsPages, PictureElementsOfferEveryFormatBeforeTheJpeg)
{
    // The expected start of the index offers AVIF, then WebP, each with 1x and 2x, before the JPEG
    // img. The alt text comes from the picture's title.
    const QString thumbnailA =
        "[<a href=\"index_img/a.jpg.html\"><picture>"
        "<source type=\"image/avif\" srcset=\"index_img/tn_a.avif 1x, index_img/tn_a@2x.avif 2x\">"
        "<source type=\"image/webp\" srcset=\"index_img/tn_a.webp 1x, index_img/tn_a@2x.webp 2x\">"
        "<img src=\"index_img/tn_a.jpg\" srcset=\"index_img/tn_a.jpg 1x, index_img/tn_a@2x.jpg 2x\" "
        "alt=\"Titel a.jpg\"></picture></a>]";
    // The blank in the name is escaped as %20, and 45 is the width of the 45x60 copy.
    const QString pageB = "<picture><source type=\"image/avif\" srcset=\"mein%20bild.png.avif\">"
                          "<source type=\"image/webp\" srcset=\"mein%20bild.png.webp\">"
                          "<img src=\"mein%20bild.png.jpg\" width=\"45\"></picture>";
    GalleryFixture f;
    setUp(f, Both);
    f.setTemplate(kFormatsDesign);
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QString index = page(f, QStringLiteral("index.html"));
    EXPECT_TRUE(index.startsWith(thumbnailA)) << qPrintable(index);
    EXPECT_TRUE(index.contains(QStringLiteral("srcset=\"index_img/tn_mein%20bild.avif 1x, ")))
        << qPrintable(index);
    // A picture page is the SUB block alone, ended with CRLF.
    EXPECT_EQ(page(f, QStringLiteral("index_img/mein bild.png.html")), pageB + QStringLiteral("\r\n"));
}

TEST(ExtraFormatsPages, WhatAPageOffersFollowsTheFilesThereAre)
{
    const struct {
        const char *name;
        int formats;
        bool converted;
        bool thumbnails;
        const char *thumbnail; // the start of the first thumbnail block
        const char *picturePage;
    } cases[] = {
        {"webp alone", Webp, true, true,
         "[<a href=\"index_img/a.jpg.html\"><picture><source type=\"image/webp\" "
         "srcset=\"index_img/tn_a.webp 1x, index_img/tn_a@2x.webp 2x\"><img ",
         "<picture><source type=\"image/webp\" srcset=\"a.jpg.webp\"><img src=\"a.jpg.jpg\" "
         "width=\"80\"></picture>"},
        {"originals copied: their pages offer the original alone", Avif, false, true,
         "[<a href=\"index_img/a.jpg.html\"><picture><source type=\"image/avif\"",
         "<img src=\"a.jpg\" width=\"160\">"},
        {"without thumbnails the index shows the copy in its formats", Avif, true, false,
         "[<a href=\"index_img/a.jpg.html\"><picture><source type=\"image/avif\" "
         "srcset=\"index_img/a.jpg.avif\">"
         "<img src=\"index_img/a.jpg.jpg\" srcset=\"index_img/a.jpg.jpg\"",
         "<picture><source type=\"image/avif\" srcset=\"a.jpg.avif\"><img src=\"a.jpg.jpg\" "
         "width=\"80\"></picture>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        GalleryFixture f;
        setUp(f, c.formats, c.converted);
        // Overrides the thumbnails that setUp turned on.
        f.input.settings.chkGenThumbnails = c.thumbnails ? 1 : 0;
        f.setTemplate(kFormatsDesign);
        ASSERT_EQ(f.run().outcome, Outcome::Completed);
        const QString index = page(f, QStringLiteral("index.html"));
        EXPECT_TRUE(index.startsWith(QString::fromUtf8(c.thumbnail))) << qPrintable(index);
        EXPECT_EQ(page(f, QStringLiteral("index_img/a.jpg.html")), QString::fromUtf8(c.picturePage) + "\r\n");
    }
}

// A browser that picks a source whose file is missing shows no picture at all, so a file that
// could not be written is not offered; the JPEG and the other pictures' files still are.
TEST(ExtraFormatsPages, AFileThatCouldNotBeWrittenIsNotOffered)
{
    GalleryFixture f;
    setUp(f, Avif);
    f.setTemplate(kFormatsDesign);
    // A folder where the file should go makes writing this one file fail while everything else
    // succeeds.
    ASSERT_TRUE(QDir().mkpath(f.outFile(QStringLiteral("index_img/tn_a@2x.avif"))));
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    // Exactly one failure shows that no other file was affected by the blocked one.
    ASSERT_EQ(report.failures.size(), 1);
    EXPECT_EQ(report.failures[0].path, f.outFile(QStringLiteral("index_img/tn_a@2x.avif")));
    EXPECT_FALSE(report.uploadList.contains(report.failures[0].path));
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/tn_a.avif"))));
    const QString index = page(f, QStringLiteral("index.html"));
    // a.jpg's thumbnail loses its whole picture element, not only the 2x source, and is shown by
    // the plain JPEG img.
    EXPECT_TRUE(
        index.startsWith(QStringLiteral("[<a href=\"index_img/a.jpg.html\"><img src=\"index_img/tn_a.jpg\"")))
        << qPrintable(index);
    // The other picture's thumbnail still offers its AVIF sources.
    EXPECT_TRUE(index.contains(QStringLiteral("<picture><source type=\"image/avif\" "
                                              "srcset=\"index_img/tn_mein%20bild.avif 1x,")))
        << qPrintable(index);
    // a.jpg's own page still offers the copy's AVIF, which was written.
    EXPECT_TRUE(page(f, QStringLiteral("index_img/a.jpg.html")).startsWith(QStringLiteral("<picture>")));
}

// The viewer offers the copy's formats as the picture page does, and nothing for an original
// copied as it is.
TEST(ExtraFormatsPages, TheViewerGetsTheCopysFormats)
{
    for (const bool converted : {true, false}) {
        SCOPED_TRACE(converted ? "converted" : "copied");
        GalleryFixture f;
        setUp(f, Both, converted);
        // The VIEWER tag inside the INDEX block makes the run write index_img/vtm-bilder.js.
        f.setTemplate("<VIGNETTARIUM_SOURCE><VIGNETTARIUM_INDEX><VIGNETTARIUM_VIEWER></VIGNETTARIUM_INDEX>");
        ASSERT_EQ(f.run().outcome, Outcome::Completed);
        const QString data = page(f, QStringLiteral("index_img/vtm-bilder.js"));
        // Converted copies list both formats once for the whole gallery. Copied originals list
        // none at all, and no per-picture "f" key appears in either case.
        EXPECT_EQ(data.contains(QStringLiteral("\"formats\":[\"avif\",\"webp\"]")), converted)
            << qPrintable(data);
        EXPECT_EQ(data.contains(QStringLiteral("\"formats\"")), converted);
        EXPECT_FALSE(data.contains(QStringLiteral("\"f\":"))) << "every picture has them all";
    }
}

// Designs of old, and the shipped ones in a project without extra formats, give the pages of old
// byte for byte: the new tags are then empty.
TEST(ExtraFormatsPages, WithoutExtraFormatsTheTagsLeaveNoTrace)
{
    // plain is kFormatsDesign without its four block tags. With None, both designs must give
    // identical files.
    QByteArray plain = kFormatsDesign;
    for (const char *tag : {"<VIGNETTARIUM_TNFORMATS>", "</VIGNETTARIUM_TNFORMATS>",
                            "<VIGNETTARIUM_PICFORMATS>", "</VIGNETTARIUM_PICFORMATS>"})
        plain.replace(tag, "");
    // One map per design, keyed by path relative to the target folder.
    std::map<QString, QByteArray> pages[2];
    for (int n = 0; n < 2; ++n) {
        GalleryFixture f;
        setUp(f, None);
        f.setTemplate(n == 0 ? kFormatsDesign : plain);
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        for (const QString &file : report.uploadList)
            pages[n][QDir(f.out()).relativeFilePath(file)] = test::readFile(file);
    }
    EXPECT_EQ(pages[0], pages[1]);
}

} // namespace
} // namespace vtm
