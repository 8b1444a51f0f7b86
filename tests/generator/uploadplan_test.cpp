// SPDX-License-Identifier: GPL-3.0-or-later
#include "generator/uploadplan.h"
#include "generator/viewerdata.h"
#include "generatorfixture.h"
#include "heiffixtures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// What `upload` sends without a list must be what a completed run lists, for every layout.
TEST(PlannedUploadList, IsTheListACompletedRunGives)
{
    // Each layout changes only some of the fixture's default settings, and the plan must match the
    // run for every one of them.
    const struct {
        const char *name;
        std::function<void(ProjectSettings &)> set;
    } cases[] = {
        {"plain", [](ProjectSettings &) {}},
        {"thumbnails, converted, two pages",
         [](ProjectSettings &s) {
             s.chkGenThumbnails = 1;
             s.chkConvertOPics = 1;
             s.txtMaxPicsPerPage = QStringLiteral("2");
         }},
        {"thumbnails only, no own folder",
         [](ProjectSettings &s) {
             s.chkGenThumbnails = 1;
             s.chkThumbsOnly = 1;
             s.chkPicsOwnFolder = 0;
         }},
        {"high-density thumbnails",
         [](ProjectSettings &s) {
             s.chkGenThumbnails = 1;
             s.chkThumbs2x = 1;
         }},
        {"popup windows, buttons",
         [](ProjectSettings &s) {
             s.chkNewWin = 1;
             s.chkUseJS = 1;
             s.chkBtnPrev = 1;
             s.chkBtnIdx = 1;
         }},
    };
    for (const auto &c : cases) {
        test::GalleryFixture f;
        // a.jpg appears twice, so the list has to foresee how the second one is renamed.
        f.addPictures({"a.jpg", "b.jpg", "a.jpg", "c.jpg"});
        // Small button pictures, named in the settings below, so layouts with buttons have files
        // to publish.
        for (const char *button : {"prev.png", "idx.png"})
            test::writePicture(f.path(QLatin1String(button)), 8, 8);
        f.input.settings.txtBtnPrev = f.path(QStringLiteral("prev.png"));
        f.input.settings.txtBtnIdx = f.path(QStringLiteral("idx.png"));
        c.set(f.input.settings);
        // The plan is built from the settings, the pictures and the program folder alone, before
        // the run writes anything.
        const QStringList planned =
            plannedUploadList(makeGalleryPlan(f.input.settings, int(f.input.pictures.size())),
                              f.input.pictures, f.input.programFolder);
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << c.name;
        EXPECT_EQ(planned, report.uploadList) << c.name;
    }
}

// An original that browsers do not show is published as a JPEG, and that JPEG has its AVIF beside
// it also when the originals are copied as they are: the list without a run names it too.
TEST(PlannedUploadList, KnowsTheFormatsBesideAHeicOriginalsJpeg)
{
    test::GalleryFixture f;
    f.addPictures({"a.jpg"});
    // A HEIC original, written by the fixture's encoder and added to the list by hand.
    ASSERT_TRUE(
        test::writeFile(f.src() + QStringLiteral("/e.heic"), test::heifEncoded(test::gradientImage(40, 30))));
    f.input.pictures.append({f.src(), QStringLiteral("e.heic"), QStringLiteral("e.heic"), QString()});
    f.input.settings.chkGenThumbnails = 1;
    // Originals are copied as they are, with AVIF as an extra format.
    f.input.settings.chkConvertOPics = 0;
    f.input.settings.optExtraFormats = 1;
    const QStringList planned =
        plannedUploadList(makeGalleryPlan(f.input.settings, int(f.input.pictures.size())), f.input.pictures,
                          f.input.programFolder);
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed);
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/e.heic.avif"))));
    EXPECT_EQ(planned, report.uploadList);
}

// A design with the viewer adds its script and the entry page, and moves the index pages last.
TEST(PlannedUploadList, KnowsTheViewersFiles)
{
    // Two per page gives two index pages and nine per page gives one. With the base name galerie,
    // both need an index.html entry page.
    for (const char *perPage : {"2", "9"}) {
        test::GalleryFixture f;
        f.addPictures({"a.jpg", "b.jpg", "c.jpg"});
        f.setTemplate(
            "<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<VIGNETTARIUM_LINKSTART>]</VIGNETTARIUM_THUMB>"
            "<VIGNETTARIUM_VIEWER></VIGNETTARIUM_INDEX>");
        // The viewer script must lie at viewerScriptSource so the viewer tag has a script to ship.
        QDir(f.input.programFolder).mkpath(QStringLiteral("vtmdesign"));
        test::writeFile(viewerScriptSource(f.input.programFolder), "/* viewer */");
        f.input.settings.chkGenThumbnails = 1;
        f.input.settings.txtBaseName = QStringLiteral("galerie");
        f.input.settings.txtMaxPicsPerPage = QLatin1String(perPage);
        const QStringList planned =
            plannedUploadList(makeGalleryPlan(f.input.settings, int(f.input.pictures.size())),
                              f.input.pictures, f.input.programFolder);
        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, GenerationReport::Outcome::Completed) << perPage;
        EXPECT_EQ(planned, report.uploadList) << perPage;
        EXPECT_TRUE(planned.contains(f.outFile(QStringLiteral("index.html")))) << perPage;
    }
}

} // namespace
} // namespace vtm
