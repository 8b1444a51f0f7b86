// SPDX-License-Identifier: GPL-3.0-or-later
// Clips in a run: thumbnails from their poster frame, a web video as their copy, the player on
// their page, the manifest that keeps an unchanged clip, and clips that cannot be used.
#include "clipfixtures.h"
#include "generator/clipsource.h"
#include "generator/uploadplan.h"
#include "generatorfixture.h"
#include "imaging/picturetypes.h"

#include <QFile>
#include <QImageReader>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

// Each thumb is wrapped in [ ], and the CLIP parts give only clips the class and the duration. The
// index check below expects the photo's entry without either. On a page, STILL holds the picture's
// img and PICVIDEO the player. The expected pages show STILL dropped for clips and PICVIDEO empty
// for pictures.
constexpr char kClipDesign[] =
    "<VIGNETTARIUM_INDEX><VIGNETTARIUM_THUMB>[<li<VIGNETTARIUM_CLIP> class=\"video\"</VIGNETTARIUM_CLIP>>"
    "<VIGNETTARIUM_LINKSTART><img src=\"<VIGNETTARIUM_TNSRC>\"><VIGNETTARIUM_LINKEND>"
    "<VIGNETTARIUM_CLIP>(<VIGNETTARIUM_PICDURATION>)</VIGNETTARIUM_CLIP>]</VIGNETTARIUM_THUMB>"
    "</VIGNETTARIUM_INDEX><VIGNETTARIUM_SUB><VIGNETTARIUM_STILL><img src=\"<VIGNETTARIUM_PICSRC>\">"
    "</VIGNETTARIUM_STILL><VIGNETTARIUM_PICVIDEO></VIGNETTARIUM_SUB>";

// Thumbnails 60 px high with their 2x and AVIF, picture pages, copies at most 1080 px high.
void setUp(GalleryFixture &f)
{
    // The values below are checked later: the 60 px thumbnail height, the @2x and AVIF files, and
    // the 1080 limit, which one test lowers to force a new encoding.
    ProjectSettings &s = f.input.settings;
    s.chkGenThumbnails = 1;
    s.chkThumbs2x = 1;
    s.chkRelativity = 1;
    s.txtSize0 = QStringLiteral("60");
    s.optExtraFormats = 1;
    s.chkPicInSite = 1;
    // Original conversions are off, yet clips still get an .mp4 copy, as the tests below expect.
    s.chkConvertOPics = 0;
    s.chkORelativity = 1;
    s.txtSize4 = QStringLiteral("1080");
    f.setTemplate(kClipDesign);
}

void addClip(GalleryFixture &f, const QString &clip, const QString &name)
{
    // An ASSERT here leaves only this helper, so the calling test goes on after a failed copy.
    ASSERT_TRUE(QFile::copy(clip, f.src() + QLatin1Char('/') + name));
    // The entry is added directly to the list, and the clip's name is used in two of its fields.
    f.input.pictures.append({f.src(), name, name, QString()});
}

// The files whose size or time differ, for a readable message. (A stamp taken just after a file
// was written carries its content's hash as well, one taken later not.)
QStringList changedFiles(const std::map<QString, FileStamp> &before,
                         const std::map<QString, FileStamp> &after)
{
    // Only size and mtimeNs are compared, so a stamp with a hash and one without still match when
    // the file did not change.
    QStringList changed;
    // Any file that is new or has a different size or time counts as changed.
    for (const auto &[file, stamp] : after) {
        const auto was = before.find(file);
        if (was == before.end() || was->second.size != stamp.size || was->second.mtimeNs != stamp.mtimeNs)
            changed << file;
    }
    // Files that were there before but are gone after also count as changed.
    for (const auto &[file, stamp] : before)
        if (!after.count(file))
            changed << file;
    return changed;
}

// The same H.264 file is copied under every offered suffix, so only the name decides whether it is
// a clip. Non-clip suffixes must give false from both isClipFile and OutputLayout::isClip.
TEST(ClipsRun, EveryOfferedClipTypeIsTakenAsAClip)
{
    QTemporaryDir dir;
    int offered = 0;
    for (const PictureType &type : readablePictureTypes()) {
        for (const QString &suffix : type.suffixes) {
            const QString path = dir.filePath(QStringLiteral("clip.") + suffix);
            ASSERT_TRUE(QFile::copy(test::clips().h264(), path));
            EXPECT_EQ(isClipFile(path), type.clip) << path.toStdString();
            EXPECT_EQ(OutputLayout::isClip(QFileInfo(path).fileName()), type.clip);
            if (!type.clip)
                continue;
            ++offered;
            QString error;
            // For clip suffixes, the file must be accepted as a source, and its capture time must
            // be read as UTC.
            EXPECT_TRUE(readableSource(path, &error)) << error.toStdString();
            const std::optional<PictureMetadata> metadata = readSourceMetadata(path, &error);
            ASSERT_TRUE(metadata) << error.toStdString();
            EXPECT_EQ(metadata->captured, QDateTime(QDate(2026, 7, 14), QTime(10, 20, 30), QTimeZone::utc()));
        }
    }
    // The stream message names the six suffixes that must be counted.
    EXPECT_EQ(offered, 6) << "mp4 m4v mov 3gp webm mkv";
    EXPECT_EQ(readableClipTypeNames(), QStringLiteral("MP4, MOV, 3GP, WebM oder MKV"));
}

TEST(ClipsRun, EveryClipGivesUprightThumbnailsAndAWebVideoItsPagePlays)
{
    const test::Clips &clips = test::clips();
    // upright is the expected size after rotation, so the rotated clip swaps to 240 by 320. sound
    // says whether an audio stream must reach the web video.
    const struct {
        QString source;
        const char *name;
        QSize upright;
        bool sound;
    } cases[] = {
        {clips.h264(), "h264.mp4", {320, 240}, true},
        {clips.hevcRotated(), "gedreht.mov", {240, 320}, true},
        {clips.hlg(), "hlg.mov", {320, 240}, false},
        {clips.vfr(), "vfr.mkv", {320, 240}, false},
        {clips.vp9NoAudio(), "stumm.webm", {320, 240}, false},
    };
    GalleryFixture f;
    setUp(f);
    // A plain photo is added beside the clips so the index can be checked for both kinds of entry.
    f.addPicture(QStringLiteral("foto.jpg"), 160, 120);
    for (const auto &c : cases)
        addClip(f, c.source, QLatin1String(c.name));
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.first().reason.toStdString();

    for (const auto &c : cases) {
        // Videos and thumbnails are named by the base name, but the page keeps the full name. For
        // example, gedreht.mov gives gedreht.mp4 and gedreht.mov.html.
        const QString base = QFileInfo(QLatin1String(c.name)).completeBaseName();
        const QString video = f.outFile(QStringLiteral("index_img/%1.mp4").arg(base));
        SCOPED_TRACE(c.name);
        // Every web video must be H.264, with AAC audio only when the source had sound. An empty
        // entry means there is no audio stream.
        EXPECT_EQ(test::probeEntry(video, QStringLiteral("codec_name")), QStringLiteral("h264"));
        EXPECT_EQ(test::probeEntry(video, QStringLiteral("codec_name"), QStringLiteral("a:0")),
                  c.sound ? QStringLiteral("aac") : QString());
        EXPECT_EQ(test::probedUprightSize(video), c.upright);
        // No web video may keep the arib-std-b67 transfer characteristic.
        EXPECT_NE(test::probeEntry(video, QStringLiteral("color_transfer")), QStringLiteral("arib-std-b67"));

        const QSize thumb = QImageReader(f.outFile(QStringLiteral("index_img/tn_%1.jpg").arg(base))).size();
        EXPECT_EQ(thumb.height(), 60);
        // The width follows the upright aspect ratio. For example, 320 by 240 gives 60*320/240 =
        // 80, and 240 by 320 gives 60*240/320 = 45.
        EXPECT_EQ(thumb.width(), 60 * c.upright.width() / c.upright.height());
        EXPECT_EQ(QImageReader(f.outFile(QStringLiteral("index_img/tn_%1@2x.jpg").arg(base))).size(),
                  thumb * 2);
        EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/tn_%1.avif").arg(base))));

        // The clip page is only the player plus \r\n, because the design drops STILL for clips.
        // The poster is the @2x thumbnail, and width and height are the upright size.
        const QString page =
            QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/%1.html").arg(c.name))));
        EXPECT_EQ(page,
                  QStringLiteral("<video controls playsinline preload=\"metadata\" poster=\"tn_%1@2x.jpg\" "
                                 "width=\"%2\" height=\"%3\"><source src=\"%1.mp4\" "
                                 "type=\"video/mp4\"></video>\r\n")
                      .arg(base)
                      .arg(c.upright.width())
                      .arg(c.upright.height()));
    }
    const QString index = QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index.html"))));
    EXPECT_TRUE(index.contains(QStringLiteral("[<li><a href=\"index_img/foto.jpg.html\"><img "
                                              "src=\"index_img/tn_foto.jpg\"></a>]")))
        << index.toStdString();
    // Only the clip's entry gets the video class and the duration, which reads "0:02" for this
    // clip.
    EXPECT_TRUE(index.contains(QStringLiteral("[<li class=\"video\"><a href=\"index_img/h264.mp4.html\"><img "
                                              "src=\"index_img/tn_h264.jpg\"></a>(0:02)]")))
        << index.toStdString();
    EXPECT_EQ(QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/foto.jpg.html")))),
              QStringLiteral("<img src=\"foto.jpg\">\r\n"));

    // What `upload` sends without a list is what the run listed.
    EXPECT_TRUE(report.uploadList.contains(f.outFile(QStringLiteral("index_img/gedreht.mp4"))));
    // The upload list worked out from the settings and the picture list alone must equal what the
    // run listed.
    EXPECT_EQ(plannedUploadList(makeGalleryPlan(f.input.settings, int(f.input.pictures.size())),
                                f.input.pictures, f.input.programFolder),
              report.uploadList);

    // Nothing changed: nothing is made again, least of all a web video.
    const auto before = f.stamps();
    const GenerationReport again = f.run();
    ASSERT_EQ(again.outcome, Outcome::Completed);
    EXPECT_EQ(changedFiles(before, f.stamps()), QStringList());
    EXPECT_EQ(again.uploadList, report.uploadList);
}

// A design of the older kind builds the picture page itself: a clip gets a player there.
TEST(ClipsRun, AnOlderDesignGetsAPlayerInThePlaceOfThePicture)
{
    GalleryFixture f;
    setUp(f);
    // With only this tag, the generator writes the whole picture page. The clip's player then has
    // src and title but no width or height.
    f.setTemplate("<VIGNETTARIUM_SOURCE>");
    f.addPicture(QStringLiteral("b.jpg"), 40, 30);
    addClip(f, test::clips().h264(), QStringLiteral("a.mov"));
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QString clipPage =
        QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/a.mov.html"))));
    EXPECT_TRUE(
        clipPage.startsWith(QStringLiteral("<video controls playsinline preload=\"metadata\" "
                                           "poster=\"tn_a@2x.jpg\" src=\"a.mp4\" title=\"a.mov\"></video>")))
        << clipPage.toStdString();
    const QString picturePage =
        QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index_img/b.jpg.html"))));
    // The picture page of the older kind starts with an img tag carrying border, alt and title.
    EXPECT_TRUE(picturePage.startsWith(
        QStringLiteral("<img src=\"b.jpg\" border=\"0\" alt=\"b.jpg\" title=\"Titel b.jpg\">")))
        << picturePage.toStdString();
    const QString index = QString::fromUtf8(test::readFile(f.outFile(QStringLiteral("index.html"))));
    EXPECT_TRUE(index.contains(QStringLiteral("href=\"index_img/a.mov.html\""))) << index.toStdString();
}

TEST(ClipsRun, AnH264ClipWithinTheSizeIsCopiedNotEncoded)
{
    GalleryFixture f;
    setUp(f);
    // The chkRemoveGPS setting is turned on for this clip, which has location data.
    addClip(f, test::clips().located(), QStringLiteral("ort.mov"));
    f.input.settings.chkRemoveGPS = 1;
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    const QString video = f.outFile(QStringLiteral("index_img/ort.mp4"));
    // The same frames, the same count of packets: copied.
    EXPECT_EQ(test::frameTimes(video), test::frameTimes(test::clips().located()));
    EXPECT_FALSE(test::readFile(video).contains("\xC2\xA9xyz")) << "the location is gone";

    // A smaller size asks for a smaller video: this one alone is made again.
    f.input.settings.txtSize4 = QStringLiteral("120");
    const auto before = f.stamps();
    ASSERT_EQ(f.run().outcome, Outcome::Completed);
    EXPECT_EQ(test::probedUprightSize(video), QSize(160, 120));
    QStringList changed = changedFiles(before, f.stamps());
    changed.sort();
    // Only the video and its page may change. The thumbnails must stay untouched.
    EXPECT_EQ(changed, QStringList({"index_img/ort.mov.html", "index_img/ort.mp4"}))
        << "the page tells the size";
}

TEST(ClipsRun, AClipThatCannotBeUsedIsNamedInGermanAndTheRunGoesOn)
{
    const test::Clips &clips = test::clips();
    const struct {
        QString source;
        const char *name;
        const char *reason;
    } cases[] = {
        {clips.audioOnly(), "ton.mp4", "nur Ton"},
        {clips.truncatedEnd(), "abgeschnitten.mp4", "unvollständig"},
        {clips.zeroDuration(), "leer.mp4", "keine Länge"},
        {clips.absurd(), "riesig.mkv", "unmögliche Abmessungen"},
        {clips.notAClip(), "text.mov", "kein lesbares Video"},
    };
    GalleryFixture f;
    setUp(f);
    for (const auto &c : cases)
        addClip(f, c.source, QLatin1String(c.name));
    // A usable clip after the broken ones shows that the run goes on past each failure.
    addClip(f, clips.h264(), QStringLiteral("gut.mp4"));
    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString base = QFileInfo(QLatin1String(c.name)).completeBaseName();
        const QString video = f.outFile(QStringLiteral("index_img/%1.mp4").arg(base));
        const QString thumb = f.outFile(QStringLiteral("index_img/tn_%1.jpg").arg(base));
        // Both the web video and the thumbnail of a broken clip must be reported. The reason must
        // contain the German phrase and the file name, and no file may be left or listed for
        // upload.
        for (const QString &path : {video, thumb}) {
            const auto failure = std::find_if(report.failures.begin(), report.failures.end(),
                                              [&](const Failure &f) { return f.path == path; });
            ASSERT_NE(failure, report.failures.end()) << path.toStdString();
            EXPECT_TRUE(failure->reason.contains(QString::fromUtf8(c.reason)))
                << failure->reason.toStdString();
            EXPECT_TRUE(failure->reason.contains(QLatin1String(c.name))) << failure->reason.toStdString();
            EXPECT_FALSE(QFileInfo::exists(path));
            EXPECT_FALSE(report.uploadList.contains(path));
        }
    }
    EXPECT_EQ(test::probedUprightSize(f.outFile(QStringLiteral("index_img/gut.mp4"))), QSize(320, 240));
    // No file whose name contains .part may remain after the run.
    for (const QString &file : f.outputFiles())
        EXPECT_FALSE(file.contains(QLatin1String(".part"))) << file.toStdString();
}

// Encoding a clip is the longest step of a run: the bar moves while it goes, the status names
// it, and a cancel ends it with nothing half-written.
TEST(ClipsRun, ACancelWhileAClipIsEncodedLeavesNoPartOfIt)
{
    GalleryFixture f;
    setUp(f);
    const QString clip = f.path(QStringLiteral("lang.mkv"));
    // The clip is made 20 seconds long at 640 by 480 so that its encoding lasts long enough to be
    // cancelled while it runs.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=640x480:r=30:d=20", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-threads", "2", clip}));
    addClip(f, clip, QStringLiteral("lang.mkv"));
    // clipEncoding gets the clip's index when its encoding starts, and the cancel is asked for
    // then. The second run shows that -1 follows when the encoding is done.
    struct Canceller : GenerationObserver {
        GenerationRun *run = nullptr;
        std::vector<int> encoding;
        void clipEncoding(int index) override
        {
            encoding.push_back(index);
            if (index >= 0)
                run->requestCancel();
        }
    } canceller;
    // The run is built by hand so the observer can hold a pointer to it. That pointer must be set
    // before run() is called.
    GenerationRun cancelled(f.input, f.prompter, f.opener, &canceller);
    canceller.run = &cancelled;
    const GenerationReport report = cancelled.run();
    ASSERT_FALSE(canceller.encoding.empty());
    // The cancel must come while clip 0 is being encoded, and it must leave neither the .mp4 nor
    // any .part file.
    EXPECT_EQ(canceller.encoding.front(), 0);
    EXPECT_EQ(report.outcome, Outcome::Cancelled);
    EXPECT_FALSE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/lang.mp4"))));
    for (const QString &file : f.outputFiles())
        EXPECT_FALSE(file.contains(QLatin1String(".part")) || file.endsWith(QLatin1String(".mp4")))
            << file.toStdString();

    // The next run makes it, the bar rising through the encoding.
    struct Progress : test::RecordingObserver {
        std::vector<int> encoding;
        void clipEncoding(int index) override { encoding.push_back(index); }
    } progress;
    ASSERT_EQ(f.run(&progress).outcome, Outcome::Completed);
    // The progress values must never fall, and at least one must lie strictly between 50 and 100
    // while the encoding runs.
    EXPECT_EQ(progress.encoding, std::vector<int>({0, -1})) << "named while made, then no more";
    EXPECT_EQ(test::probedUprightSize(f.outFile(QStringLiteral("index_img/lang.mp4"))), QSize(640, 480));
    EXPECT_TRUE(std::is_sorted(progress.progress.begin(), progress.progress.end()));
    EXPECT_TRUE(std::any_of(progress.progress.begin(), progress.progress.end(),
                            [](int p) { return p > 50 && p < 100; }));
}

} // namespace
} // namespace vtm
