// SPDX-License-Identifier: GPL-3.0-or-later
#include "generatorfixture.h"
#include "heiffixtures.h"
#include "project/filestamp.h"

#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <map>
#include <numeric>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

// Joins each name to the folder with a forward slash, the form in which the report's paths are
// compared.
QStringList prefixed(const QString &folder, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << folder + QLatin1Char('/') + name;
    return paths;
}

// Reads only the size the image reader reports; an unreadable file gives an invalid QSize, so a
// wrong format fails the size checks.
QSize pictureSize(const QString &path)
{
    return QImageReader(path).size();
}

// Three pictures at two per page give this upload order. The shared images come first (background,
// then the back, next and index buttons), then every thumbnail. Then, for each index page, come
// its pictures' copies and pages, followed by that page: meine1.html, then meine2.html. The
// picture folder is the base name plus _img.
TEST(GenerationRun, UploadListFollowsThePassesAndEveryListedFileExists)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    ProjectSettings &s = f.input.settings;
    s.txtBaseName = QStringLiteral("meine");
    s.chkGenThumbnails = 1;
    s.txtMaxPicsPerPage = QStringLiteral("2");
    s.optBG = 1;
    s.BGfx = f.path(QStringLiteral("muster/bg.gif"));
    s.chkBtnPrev = s.chkBtnNext = s.chkBtnIdx = 1;
    s.txtBtnPrev = f.path(QStringLiteral("knoepfe/zurueck.gif"));
    s.txtBtnNext = f.path(QStringLiteral("knoepfe/vor.gif"));
    s.txtBtnIdx = f.path(QStringLiteral("knoepfe/index.gif"));
    // The shared images only need to exist; the run puts them into the picture folder.
    for (const QString &file : {s.BGfx, s.txtBtnPrev, s.txtBtnNext, s.txtBtnIdx})
        test::writeFile(file, "GIF89a");

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    const QString pf = f.outFile(QStringLiteral("meine_img"));
    const QStringList expected =
        prefixed(pf, {"bg.gif", "zurueck.gif", "vor.gif", "index.gif", "tn_a.jpg", "tn_b.jpg", "tn_c.jpg",
                      "a.jpg", "a.jpg.html", "b.jpg", "b.jpg.html"}) +
        QStringList{f.outFile(QStringLiteral("meine1.html"))} + prefixed(pf, {"c.jpg", "c.jpg.html"}) +
        QStringList{f.outFile(QStringLiteral("meine2.html"))};
    EXPECT_EQ(report.uploadList, expected);
    EXPECT_EQ(report.pageCount, 2);
    EXPECT_EQ(report.firstIndexPage, f.outFile(QStringLiteral("meine1.html")));
    EXPECT_TRUE(report.failures.isEmpty());

    // outputFiles lists relative paths sorted, so the expected list is sorted too; any extra file,
    // such as one left unfinished, breaks the equality.
    QStringList written;
    for (const QString &path : expected)
        written << QDir(f.out()).relativeFilePath(path);
    written.sort();
    EXPECT_EQ(f.outputFiles(), written); // nothing else, no partial files
    // Without conversion, the copy is the source byte for byte.
    EXPECT_EQ(test::readFile(pf + QStringLiteral("/b.jpg")), test::readFile(f.input.pictures[1].fullPath()));
    // Default settings give a fixed 75 by 75 thumbnail box.
    EXPECT_EQ(pictureSize(pf + QStringLiteral("/tn_a.jpg")), QSize(75, 75));
}

TEST(GenerationRun, ConvertedOriginalsAndAPictureThatLiesInTheTargetFolder)
{
    GalleryFixture f;
    f.input.settings.chkPicsOwnFolder = 0;
    f.input.settings.chkConvertOPics = 1;
    f.input.settings.txtSize4 = QStringLiteral("30");
    // SaveDir is given with blanks around it and a trailing slash, as a user might type it, and
    // must still resolve to the out folder.
    f.input.settings.SaveDir = QStringLiteral(" ") + f.out() + QStringLiteral("/ "); // as typed
    // hier.png already lies in the target folder at 40×20; its converted copy is written beside it
    // as hier.png.jpg, and the source must stay unchanged.
    f.addPicture(QStringLiteral("hier.png"), 40, 20, QStringLiteral("out"));
    f.addPicture(QStringLiteral("dort.jpg"), 20, 40);
    const QByteArray before = test::readFile(f.outFile(QStringLiteral("hier.png")));

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(report.uploadList, prefixed(f.out(), {"hier.png.jpg", "hier.png.html", "dort.jpg.jpg",
                                                    "dort.jpg.html", "index.html"}));
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("hier.png"))), before);
    // The height 30 is set and the width follows the source: 40·30/20 = 60 for hier.png, and
    // 20·30/40 = 15 for dort.jpg.
    EXPECT_EQ(pictureSize(f.outFile(QStringLiteral("hier.png.jpg"))), QSize(60, 30));
    EXPECT_EQ(pictureSize(f.outFile(QStringLiteral("dort.jpg.jpg"))), QSize(15, 30));
    // With conversion on, the original itself is not copied.
    EXPECT_FALSE(QFileInfo::exists(f.outFile(QStringLiteral("dort.jpg"))));
}

TEST(GenerationRun, APictureInTheTargetFolderIsNeitherCopiedNorOverwritten)
{
    GalleryFixture f;
    f.input.settings.chkPicsOwnFolder = 0;
    // Two pictures are named a.jpg, and the second already lies in the target folder. That one
    // keeps its name and content, while the first is copied as a-2.jpg. The upload list follows
    // the pictures' order, so a-2 comes first.
    f.addPicture(QStringLiteral("a.jpg"), 30, 10);
    f.addPicture(QStringLiteral("a.jpg"), 10, 30, QStringLiteral("out"));
    const QByteArray inTarget = test::readFile(f.outFile(QStringLiteral("a.jpg")));

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("a.jpg"))), inTarget);
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("a-2.jpg"))),
              test::readFile(f.input.pictures[0].fullPath()));
    EXPECT_EQ(report.uploadList,
              prefixed(f.out(), {"a-2.jpg", "a-2.jpg.html", "a.jpg", "a.jpg.html", "index.html"}));
}

TEST(GenerationRun, AConvertedOriginalNeverOverwritesASourceInTheTargetFolder)
{
    GalleryFixture f;
    f.input.settings.chkPicsOwnFolder = 0;
    f.input.settings.chkConvertOPics = 1;
    f.addPicture(QStringLiteral("x.jpg"));
    // The converted copy of x.jpg would be x.jpg.jpg, the name of a source already in the target
    // folder. So the picture's name gets -2 before its extension, x-2.jpg, and its converted copy
    // and page append to that.
    f.addPicture(QStringLiteral("x.jpg.jpg"), 16, 12, QStringLiteral("out"));
    const QByteArray source = test::readFile(f.outFile(QStringLiteral("x.jpg.jpg")));
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("x.jpg.jpg"))), source);
    EXPECT_EQ(report.uploadList, prefixed(f.out(), {"x-2.jpg.jpg", "x-2.jpg.html", "x.jpg.jpg.jpg",
                                                    "x.jpg.jpg.html", "index.html"}));
}

// Browsers show neither HEIC nor TIFF: such an original is published as a JPEG of its full size
// under a name that no other picture's files take, while the others are copied as they are; a
// second run keeps all of it.
TEST(GenerationRun, OriginalsBrowsersDoNotShowArePublishedAsFullSizeJpegs)
{
    GalleryFixture f;
    ProjectSettings &s = f.input.settings;
    s.chkPicsOwnFolder = 0;
    s.chkGenThumbnails = 1;
    s.chkConvertOPics = 0;
    // A 40×30 picture is stored once as HEIC and once as TIFF; each must be published as a JPEG of
    // 40×30 under its name plus .jpg.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    const QByteArray heic = test::heifEncoded(image);
    ASSERT_FALSE(heic.isEmpty());
    test::writeFile(f.src() + QStringLiteral("/a.heic"), heic);
    ASSERT_TRUE(image.save(f.src() + QStringLiteral("/b.TIF"), "TIFF"));
    for (const char *name : {"a.heic", "b.TIF"})
        f.input.pictures.append({f.src(), QLatin1String(name), QLatin1String(name), QString()});
    // This JPEG carries the name a.heic.jpg, which the HEIC's published JPEG takes. The JPEG is
    // therefore copied as a.heic-2.jpg, and its thumbnail follows as tn_a.heic-2.jpg.
    f.addPicture(QStringLiteral("a.heic.jpg")); // a JPEG that happens to carry the name
    f.addPicture(QStringLiteral("c.png"));

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty());
    // Thumbnail names drop the last extension and end in .jpg, so a.heic gives tn_a.jpg, b.TIF
    // gives tn_b.jpg and c.png gives tn_c.jpg.
    EXPECT_EQ(f.outputFiles(), QStringList({"a.heic-2.jpg", "a.heic-2.jpg.html", "a.heic.html", "a.heic.jpg",
                                            "b.TIF.html", "b.TIF.jpg", "c.png", "c.png.html", "index.html",
                                            "tn_a.heic-2.jpg", "tn_a.jpg", "tn_b.jpg", "tn_c.jpg"}));
    for (const char *name : {"a.heic.jpg", "b.TIF.jpg"}) {
        QImageReader published(f.outFile(QLatin1String(name)));
        EXPECT_EQ(published.format(), "jpeg") << name;
        EXPECT_EQ(published.size(), QSize(40, 30)) << name;
    }
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("a.heic-2.jpg"))),
              test::readFile(f.input.pictures[2].fullPath()));
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("c.png"))),
              test::readFile(f.input.pictures[3].fullPath()));
    const QString page = QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("a.heic.html"))));
    // The picture page links the published JPEG, not the HEIC.
    EXPECT_TRUE(page.contains(QStringLiteral("\"a.heic.jpg\""))) << page.toStdString();

    // With AVIF on, the JPEG made for the browsers gets its AVIF beside it, as a converted copy does.
    s.optExtraFormats = 1;
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    // Bytes 4 to 11 of an AVIF file hold the ftyp box with the avif brand; c.png, which is
    // published as it is, gets no AVIF.
    for (const char *name : {"a.heic.avif", "b.TIF.avif"})
        EXPECT_EQ(test::readFile(f.outFile(QLatin1String(name))).mid(4, 8), "ftypavif") << name;
    EXPECT_FALSE(QFileInfo::exists(f.outFile(QStringLiteral("c.png.avif")))) << "a copy as it is gets none";

    // A further run with unchanged input must leave every output's stamp as it was.
    const auto before = f.stamps();
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_EQ(f.stamps(), before);
}

TEST(GenerationRun, AShippedDesignIsReadFromTheProgramFolder)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    // optPattern 0 picks a shipped design by name from vtmdesign in the program folder. txtPattern
    // points at a file that does not exist, yet the run completes, which shows that file is not
    // read.
    f.input.settings.optPattern = 0;
    f.input.settings.cboPattern = QStringLiteral("Schlicht");
    f.input.settings.txtPattern = f.path(QStringLiteral("fehlt.html")); // not used with a shipped design
    test::writeFile(f.input.programFolder + QStringLiteral("/vtmdesign/Schlicht.vtmdesign"),
                    "<VIGNETTARIUM_TITLE><VIGNETTARIUM_SUB><VIGNETTARIUM_SOURCE></VIGNETTARIUM_SUB>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index.html"))), "Meine Bildergalerie\r\n");
}

// Each shipped design is copied into a temporary program folder and run with thumbnails,
// chkMetaRef and three pictures at two per page, so that index pages with navigation are made. No
// written page may keep a VIGNETTARIUM_ tag.
TEST(GenerationRun, EveryShippedDesignFillsEveryTag)
{
    test::TempProgramFolder program;
    program.copyAssets();
    const QStringList designs =
        QDir(program.path() + QStringLiteral("/vtmdesign")).entryList({QStringLiteral("*.vtmdesign")});
    ASSERT_FALSE(designs.isEmpty());
    for (const QString &design : designs) {
        GalleryFixture f;
        f.input.programFolder = program.path();
        f.input.settings.optPattern = 0;
        f.input.settings.cboPattern = QFileInfo(design).completeBaseName();
        f.input.settings.chkGenThumbnails = 1;
        f.input.settings.chkMetaRef = 1;
        f.input.settings.txtMaxPicsPerPage = QStringLiteral("2");
        f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed) << design.toStdString();
        for (const QString &file : report.uploadList) {
            if (!file.endsWith(QLatin1String(".html")))
                continue;
            EXPECT_FALSE(test::readFile(file).contains("VIGNETTARIUM_"))
                << design.toStdString() << ": " << file.toStdString();
        }
    }
}

// With chkThumbsOnly, the run makes neither copies nor picture pages: only the thumbnails and the
// index page are listed and written.
TEST(GenerationRun, ThumbnailsOnlyListsSharedImagesThumbnailsAndIndexPages)
{
    GalleryFixture f;
    f.addPictures({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkThumbsOnly = 1;
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(report.uploadList,
              prefixed(f.out(), {"index_img/tn_a.jpg", "index_img/tn_b.jpg", "index.html"}));
    EXPECT_EQ(f.outputFiles(), QStringList({"index.html", "index_img/tn_a.jpg", "index_img/tn_b.jpg"}));
}

TEST(GenerationRun, ProgressValuesAndOnePauseForEachPicture)
{
    // Each case lists every value the observer gets. With thumbnails, the first pass runs from 0
    // to 20 and the page pass from 20 to 100 in steps of 80 over the picture count: 20 + 80·5/9 =
    // 64.4 gives 64. The thumbnail values here move in steps of 2.5, with halves rounded to even:
    // 2.5 to 2 and 7.5 to 8. Without thumbnails, 20 is still reported twice before 20 + 80/3 =
    // 46.7 rounds to 47.
    const struct {
        const char *name;
        int pictures;
        bool thumbnails;
        std::vector<int> progress;
    } cases[] = {
        {"nine with thumbnails, halves to even", 9, true, {0,  2,  5,  8,  10, 12, 15, 18, 20, 20,
                                                           20, 29, 38, 47, 56, 64, 73, 82, 91, 100}},
        {"one with thumbnails", 1, true, {0, 20, 20, 100}},
        {"three without thumbnails", 3, false, {20, 20, 47, 73, 100}},
    };
    for (const auto &c : cases) {
        GalleryFixture f;
        for (int i = 0; i < c.pictures; ++i)
            f.addPicture(QStringLiteral("p%1.jpg").arg(i));
        f.input.settings.chkGenThumbnails = c.thumbnails ? 1 : 0;
        f.input.settings.txtMaxPicsPerPage = QStringLiteral("4");
        ASSERT_EQ(f.run(&f.observer).outcome, Outcome::Completed) << c.name;
        EXPECT_EQ(f.observer.progress, c.progress) << c.name;
        // onPicture must be called once for each picture, in order from 0.
        std::vector<int> all(c.pictures);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(f.observer.started, all) << c.name;
    }
}

// Looks for any output file ending in .vtm-part, which would be a file the run left unfinished.
bool hasPartialFiles(const GalleryFixture &f)
{
    for (const QString &file : f.outputFiles()) {
        if (file.endsWith(QLatin1String(".vtm-part")))
            return true;
    }
    return false;
}

TEST(GenerationRun, CancelDuringTheThumbnailPassStopsAfterThatThumbnail)
{
    GalleryFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkConvertOPics = 1; // converted ahead on other threads, never shown
    // Five pictures give thumbnail steps of 5. The cancel comes when 5 is reported, and that
    // thumbnail is still finished, so only tn_a and tn_b exist. No picture is started, and no
    // converted copy shows up.
    f.observer.onProgress = [&f](int percent) {
        if (percent == 5)
            f.current()->requestCancel();
    };
    const GenerationReport report = f.run(&f.observer);
    EXPECT_EQ(report.outcome, Outcome::Cancelled);
    EXPECT_EQ(f.observer.progress, (std::vector<int>{0, 5}));
    EXPECT_TRUE(f.observer.started.empty());
    EXPECT_EQ(f.outputFiles(), QStringList({"index_img/tn_a.jpg", "index_img/tn_b.jpg"}));
}

// A cancel is answered while the run waits for a picture that is still being converted, not
// once that picture is done: nothing of it is published.
TEST(GenerationRun, CancelWhileAPictureIsStillConvertingIsAnsweredAtOnce)
{
    GalleryFixture f;
    // A large progressive JPEG makes the first conversion slow. The run is built by hand so that
    // the cancel is requested before run() is entered.
    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(qRgb(30, 90, 150));
    QImageWriter writer(f.src() + QStringLiteral("/gross.jpg"), "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(large));
    f.input.pictures.append({f.src(), QStringLiteral("gross.jpg"), QStringLiteral("Gross"), QString()});
    f.addPicture(QStringLiteral("klein.jpg"));
    f.input.settings.chkGenThumbnails = 1;
    f.input.settings.chkConvertOPics = 1;
    GenerationRun run(f.input, f.prompter, f.opener, &f.observer);
    run.requestCancel(); // before the first picture can be done
    const GenerationReport report = run.run();
    // Nothing is reported and nothing is written, not even the first picture's thumbnail.
    EXPECT_EQ(report.outcome, Outcome::Cancelled);
    EXPECT_TRUE(f.observer.progress.empty());
    EXPECT_EQ(f.outputFiles(), QStringList());
}

TEST(GenerationRun, CancelDuringThePagePassKeepsWhatWasWritten)
{
    GalleryFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    f.input.settings.chkConvertOPics = 1;
    f.input.settings.txtMaxPicsPerPage = QStringLiteral("2");
    // Cancel is requested when picture 2 starts, yet that picture is still finished with its
    // converted copy and page. index1.html, holding a and b, is written, but index2.html, which
    // would hold c, is not. Progress 36 and 52 are 20 + 80·1/5 and 20 + 80·2/5.
    f.observer.onPicture = [&f](int index) {
        if (index == 2)
            f.current()->requestCancel();
    };
    const GenerationReport report = f.run(&f.observer);
    EXPECT_EQ(report.outcome, Outcome::Cancelled);
    EXPECT_EQ(f.observer.started, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(f.observer.progress, (std::vector<int>{20, 20, 36, 52}));
    EXPECT_EQ(f.outputFiles(), QStringList({"index1.html", "index_img/a.jpg.html", "index_img/a.jpg.jpg",
                                            "index_img/b.jpg.html", "index_img/b.jpg.jpg",
                                            "index_img/c.jpg.html", "index_img/c.jpg.jpg"}));
    EXPECT_FALSE(hasPartialFiles(f));
}

TEST(GenerationRun, FailedFilesAreReportedAndTheRunGoesOn)
{
    GalleryFixture f;
    f.addPictures({"a.jpg", "b.jpg", "c.jpg"});
    // b.jpg holds text, not a JPEG, so its thumbnail fails while its plain copy does not. A folder
    // in place of c.jpg.html makes that page fail. Both failures carry a reason, the run completes
    // and tn_c.jpg is still made.
    test::writeFile(f.input.pictures[1].fullPath(), "kein JPEG");
    f.input.settings.chkGenThumbnails = 1;
    QDir().mkpath(f.outFile(QStringLiteral("index_img/c.jpg.html"))); // a folder where the page belongs

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    QStringList failed;
    for (const Failure &file : report.failures) {
        failed << QDir(f.out()).relativeFilePath(file.path);
        EXPECT_FALSE(file.reason.isEmpty());
    }
    EXPECT_EQ(failed, QStringList({"index_img/tn_b.jpg", "index_img/c.jpg.html"}));
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/tn_c.jpg"))));
    // What failed is not offered for the upload.
    EXPECT_FALSE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/tn_b.jpg"))));
    EXPECT_FALSE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/c.jpg.html"))));
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/tn_c.jpg"))));
    EXPECT_FALSE(hasPartialFiles(f));
}

TEST(GenerationRun, CollidingOutputNamesGetDistinctNamesEverywhere)
{
    GalleryFixture f;
    f.input.settings.chkGenThumbnails = 1;
    // File name, tooltips and font are off, and the template holds only the picture and the back
    // link, so the page compared below stays short.
    f.input.settings.chkShowFileName0 = 0;
    f.input.settings.chkToolTips = 0;
    f.input.settings.TextFont.clear();
    f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_NAVPREVPIC>");
    // Clashing names get -2 or -3 before the extension, and a picture's copy, page and thumbnail
    // share one name. a.jpg is published as a-2.jpg because its thumbnail tn_a.jpg clashes with
    // that of a.png. The repeated first picture becomes DSC_0001-3.
    f.addPicture(QStringLiteral("DSC_0001.jpg"), 16, 12, QStringLiteral("kamera1"));
    f.addPicture(QStringLiteral("DSC_0001.jpg"), 12, 16, QStringLiteral("kamera2"));
    f.addPicture(QStringLiteral("a.png"), 16, 12);
    f.addPicture(QStringLiteral("a.jpg"), 16, 12);
    f.input.pictures.append(f.input.pictures[0]); // the same file twice: a page of its own

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    const QString pf = f.outFile(QStringLiteral("index_img"));
    EXPECT_EQ(
        report.uploadList,
        prefixed(pf, {"tn_DSC_0001.jpg", "tn_DSC_0001-2.jpg", "tn_a.jpg", "tn_a-2.jpg", "tn_DSC_0001-3.jpg",
                      "DSC_0001.jpg", "DSC_0001.jpg.html", "DSC_0001-2.jpg", "DSC_0001-2.jpg.html", "a.png",
                      "a.png.html", "a-2.jpg", "a-2.jpg.html", "DSC_0001-3.jpg", "DSC_0001-3.jpg.html"}) +
            QStringList{f.outFile(QStringLiteral("index.html"))});
    EXPECT_EQ(test::readFile(pf + QStringLiteral("/DSC_0001-2.jpg")),
              test::readFile(f.input.pictures[1].fullPath()));
    EXPECT_EQ(pictureSize(pf + QStringLiteral("/tn_DSC_0001-2.jpg")), QSize(75, 75));
    EXPECT_EQ(test::readFile(pf + QStringLiteral("/a-2.jpg")),
              test::readFile(f.input.pictures[3].fullPath()));
    // The picture page shows the renamed file while alt keeps the original name, and the back link
    // goes to the previous picture, a.png.
    EXPECT_EQ(test::readFile(pf + QStringLiteral("/a-2.jpg.html")),
              "<img src=\"a-2.jpg\" border=\"0\" alt=\"a.jpg\"><br><br>|<a href=\"a.png.html\">Vorheriges "
              "Bild</a>&nbsp;&nbsp;\r\n");
    const QByteArray index = test::readFile(f.outFile(QStringLiteral("index.html")));
    EXPECT_TRUE(
        index.contains("<a href=\"index_img/DSC_0001-2.jpg.html\" ><img src=\"index_img/tn_DSC_0001-2.jpg\" "
                       "border=\"0\" alt=\"DSC_0001.jpg\">"));
    EXPECT_TRUE(index.contains("<a href=\"index_img/a-2.jpg.html\" ><img src=\"index_img/tn_a-2.jpg\""));
}

TEST(GenerationRun, NamesFromTheProjectFileCannotLeadOutOfTheTargetFolder)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("boese.jpg"));
    // The base name, thumbnail prefix and file name all contain ../, and each slash is written as
    // an underscore. Every output therefore stays inside out, and the temporary root holds only
    // what the fixture made.
    f.input.pictures[0].FilePath = f.path(QStringLiteral("src/tief"));
    f.input.pictures[0].FileName = QStringLiteral("../boese.jpg");
    f.input.settings.txtBaseName = QStringLiteral("../raus");
    f.input.settings.txtTNPrefix = QStringLiteral("../");
    f.input.settings.chkGenThumbnails = 1;
    // src/tief is created so that the joined source path, src/tief/../boese.jpg, can resolve to
    // the picture in src.
    QDir().mkpath(f.input.pictures[0].FilePath);
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(report.uploadList, prefixed(f.out(), {".._raus_img/.._.._boese.jpg", ".._raus_img/.._boese.jpg",
                                                    ".._raus_img/.._boese.jpg.html", ".._raus.html"}));
    EXPECT_EQ(QDir(f.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"design.html", "out", "src"}));
}

TEST(GenerationRun, DescriptionOfAFileThatCannotBeMeasuredHasNoSizeAndNoTagIsLeft)
{
    GalleryFixture f;
    f.addPicture(QStringLiteral("a.jpg"));
    f.input.pictures[0].FileDesc = QStringLiteral("Größe: <SIZE>!");
    // With optGFXConverter at 2 and conversion on, no converted copy appears on disk, yet no
    // failure is reported and the copy is still listed. The <SIZE> tag in the description is
    // replaced by nothing, and the INDEX block is dropped from the picture page.
    f.input.settings.optGFXConverter = 2;
    f.input.settings.chkConvertOPics = 1;
    f.input.settings.TextFont.clear();
    f.setTemplate("<VIGNETTARIUM_INDEX><VIGNETTARIUM_SOURCE></VIGNETTARIUM_INDEX><VIGNETTARIUM_PICDESC>");
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty());
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index_img/a.jpg.html"))), "<p>Größe: !</p>\r\n");
    EXPECT_FALSE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/a.jpg.jpg"))));
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/a.jpg.jpg"))));
}

TEST(GenerationRun, AttributesAreEscapedAddressesEncodedDescriptionsKept)
{
    GalleryFixture f;
    // In href and src the file name is percent-encoded for %, # and ?, with quotes as &quot; and
    // blanks kept; alt takes it with HTML escapes only. The title is escaped, while the
    // description goes in raw inside <p>.
    f.addPicture(QStringLiteral("50% \"Rabatt\" #1?.jpg"));
    f.input.pictures[0].FileTitle = QStringLiteral("Sag \"Hallo\" & <winke>");
    f.input.pictures[0].FileDesc = QStringLiteral("<b>fett</b> & gut");
    f.input.settings.TextFont.clear();
    f.input.settings.chkShowFileName0 = 0;
    f.input.settings.txtMaxPicsPerLine = QStringLiteral("1");
    f.setTemplate("<VIGNETTARIUM_SOURCE>|<VIGNETTARIUM_PICDESC>");
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_EQ(
        test::readFile(f.outFile(QStringLiteral("index.html"))),
        "<table>\r\n<tr>\r\n<td><div align=\"center\"><a href=\"index_img/50%25 &quot;Rabatt&quot; "
        "%231%3F.jpg.html\" ><img src=\"index_img/50%25 &quot;Rabatt&quot; %231%3F.jpg\" width=\"75\" "
        "height=\"75\" border=\"0\" alt=\"50% &quot;Rabatt&quot; #1?.jpg\" title=\"Sag &quot;Hallo&quot; "
        "&amp; &lt;winke&gt;\"></a></div></td></tr>\r\n\r\n</table>|\r\n");
    EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index_img/50% \"Rabatt\" #1?.jpg.html"))),
              "<img src=\"50%25 &quot;Rabatt&quot; %231%3F.jpg\" border=\"0\" alt=\"50% &quot;Rabatt&quot; "
              "#1?.jpg\" title=\"Sag &quot;Hallo&quot; &amp; &lt;winke&gt;\"><br><br>|<p><b>fett</b> & "
              "gut</p>\r\n");
}

TEST(GenerationRun, PagesKeepTheTemplatesEncoding)
{
    const struct {
        const char *name;
        QByteArray design;
        QByteArray page;
    } cases[] = {
        {"UTF-8", "Grüße <VIGNETTARIUM_TITLE><VIGNETTARIUM_SUB><VIGNETTARIUM_SOURCE></VIGNETTARIUM_SUB>",
         "Grüße Ω – Galerie\r\n"},
        {"Windows-1252",
         "Gr\xfc\xdf\x65 <VIGNETTARIUM_TITLE><VIGNETTARIUM_SUB><VIGNETTARIUM_SOURCE></VIGNETTARIUM_SUB>",
         "Gr\xfc\xdf\x65 &#937; \x96 Galerie\r\n"},
    };
    for (const auto &c : cases) {
        GalleryFixture f;
        f.addPicture(QStringLiteral("a.jpg"));
        // The page is written in the template's encoding. In UTF-8 the title passes as it is; in
        // Windows-1252 the en dash becomes byte 0x96, and Ω, which that code page lacks, becomes
        // &#937;.
        f.input.settings.txtTitle = QStringLiteral("Ω – Galerie");
        f.setTemplate(c.design);
        ASSERT_EQ(f.run().outcome, Outcome::Completed) << c.name;
        EXPECT_EQ(test::readFile(f.outFile(QStringLiteral("index.html"))), c.page) << c.name;
    }
}

} // namespace
} // namespace vtm
