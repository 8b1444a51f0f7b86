// SPDX-License-Identifier: GPL-3.0-or-later
// Phone clips beside the photos, through `vignettarium-cli new` and `generate` as the real program.
#include "clipfixtures.h"
#include "clirun.h"
#include "project/projectfile.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Every file of the gallery with its time, the run's own manifest left out.
std::map<QString, qint64> galleryTimes(const QString &folder)
{
    std::map<QString, qint64> times;
    // Hidden files are included, and keying by path lets two maps show any file that was added,
    // removed or touched.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (!file.fileName().startsWith(QLatin1String(".vignettarium-manifest")))
            times[file.filePath()] = file.lastModified().toMSecsSinceEpoch();
    }
    return times;
}

TEST(CliClips, AHolidayFolderWithClipsBecomesAGalleryThatPlaysThem)
{
    const test::Clips &clips = test::clips();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Urlaub"));
    const auto put = [&](const QString &clip, const char *name) {
        ASSERT_TRUE(QFile::copy(clip, dir.filePath(QStringLiteral("Urlaub/") + QLatin1String(name))));
    };
    // Only the first clip names when it was made (14 July 2026); the photo has no date either.
    put(clips.vp9NoAudio(), "a-stumm.webm");
    put(clips.hevcRotated(), "b-gedreht.mov");
    put(clips.hlg(), "c-hlg.mov");
    put(clips.vfr(), "d-vfr.mkv");
    put(clips.h264(), "z-h264.mp4");
    // These three files must be refused: one holds only sound, one is cut off and one has no
    // length.
    put(clips.audioOnly(), "ton.mp4");
    put(clips.truncatedEnd(), "kaputt.mp4");
    put(clips.zeroDuration(), "leer.mp4");
    // An undated photo, which sorts by name after the undated clips.
    ASSERT_TRUE(test::writePicture(dir.filePath(QStringLiteral("Urlaub/foto.jpg")), 64, 48));

    const test::CliOutcome made =
        test::runCliProgram({QStringLiteral("new"), QStringLiteral("g.vtmini"), QStringLiteral("Urlaub"),
                             QStringLiteral("--sort"), QStringLiteral("date")},
                            dir.path());
    // The project is still written despite the refusals; the run signals them only through exit
    // code 3.
    EXPECT_EQ(made.exitCode, 3) << "three files were skipped: " << made.err.toStdString();
    // Each refused file must be named in the error output together with its German reason.
    for (const char *refused : {"ton.mp4\" kann nicht verwendet werden. Die Datei enthält nur Ton",
                                "kaputt.mp4\" kann nicht verwendet werden. Das Video ist unvollständig",
                                "leer.mp4\" kann nicht verwendet werden. Das Video hat keine Länge"})
        EXPECT_TRUE(made.err.contains(QString::fromUtf8(refused))) << made.err.toStdString();

    // VTM_PROGRAM_DIR can point the loader at the program's folder; without it the test binary's
    // own folder is used.
    const QString program = qEnvironmentVariable("VTM_PROGRAM_DIR", QCoreApplication::applicationDirPath());
    QString error;
    const Project project = loadProjectFile(dir.filePath(QStringLiteral("g.vtmini")), program, {}, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList names;
    for (const PictureEntry &e : project.Pictures)
        names << e.FileName;
    EXPECT_EQ(names, QStringList({"z-h264.mp4", "a-stumm.webm", "b-gedreht.mov", "c-hlg.mov", "d-vfr.mkv",
                                  "foto.jpg"}))
        << "the dated clip first, the undated ones after it by name";

    const test::CliOutcome generated =
        test::runCliProgram({QStringLiteral("generate"), QStringLiteral("g.vtmini")}, dir.path());
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    const QString gallery = dir.filePath(QStringLiteral("g/index_img/"));
    const struct {
        const char *base;
        QSize upright;
    } outputs[] = {
        {"z-h264", {320, 240}}, {"a-stumm", {320, 240}}, {"b-gedreht", {240, 320}},
        {"c-hlg", {320, 240}},  {"d-vfr", {320, 240}},
    };
    for (const auto &o : outputs) {
        SCOPED_TRACE(o.base);
        const QString base = QLatin1String(o.base);
        EXPECT_EQ(test::probedUprightSize(gallery + base + QStringLiteral(".mp4")), o.upright);
        const QSize thumb =
            QImageReader(gallery + QStringLiteral("tn_") + base + QStringLiteral(".jpg")).size();
        // The thumbnail is only checked for the same orientation as the video, not for an exact
        // size.
        EXPECT_EQ(thumb.width() > thumb.height(), o.upright.width() > o.upright.height()) << "upright";
        EXPECT_TRUE(QFileInfo::exists(gallery + QStringLiteral("tn_") + base + QStringLiteral("@2x.jpg")));
    }
    const QString page = QString::fromUtf8(test::readFile(gallery + QStringLiteral("b-gedreht.mov.html")));
    // The rotated clip's page must give the upright width and height and use the larger thumbnail
    // as the poster.
    EXPECT_TRUE(page.contains(QStringLiteral("<video controls playsinline preload=\"metadata\" "
                                             "poster=\"tn_b-gedreht@2x.jpg\" width=\"240\" height=\"320\">"
                                             "<source src=\"b-gedreht.mp4\" type=\"video/mp4\"></video>")))
        << page.toStdString();
    const QString index = QString::fromUtf8(test::readFile(dir.filePath(QStringLiteral("g/index.html"))));
    // Five clips are listed as videos; the photo is not.
    EXPECT_EQ(index.count(QStringLiteral("<li class=\"video\">")), 5);
    // At least one entry must show the two-second length in minutes and seconds.
    EXPECT_TRUE(index.contains(QStringLiteral("<span class=\"dauer\">0:02</span>"))) << index.toStdString();

    // Nothing changed since: the second run writes nothing, least of all a web video.
    const auto before = galleryTimes(dir.filePath(QStringLiteral("g")));
    const test::CliOutcome again =
        test::runCliProgram({QStringLiteral("generate"), QStringLiteral("g.vtmini")}, dir.path());
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // Equal maps mean that no file was added, removed or rewritten.
    EXPECT_EQ(galleryTimes(dir.filePath(QStringLiteral("g"))), before);
}

} // namespace
} // namespace vtm
