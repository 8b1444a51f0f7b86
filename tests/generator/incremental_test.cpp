// SPDX-License-Identifier: GPL-3.0-or-later
// Incremental runs: a run over a gallery made before writes exactly what a full run into an
// empty folder writes, whatever changed in between, and leaves alone what it may keep.
#include "generatorfixture.h"
#include "project/filestamp.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

// Real JPEG pictures of one byte size, so that a replaced picture can only be told by its time
// or its content.
constexpr int kPaddedBytes = 40000;
void writePaddedPicture(const QString &path, int width, int height, int quality)
{
    ASSERT_TRUE(test::writePicture(path, width, height, "JPEG", quality));
    const QByteArray bytes = test::readFile(path);
    ASSERT_LT(bytes.size(), kPaddedBytes);
    test::writeFile(path, bytes + QByteArray(kPaddedBytes - bytes.size(), '\0'));
}

void addPaddedPicture(GalleryFixture &f, const QString &name, int width, int height)
{
    writePaddedPicture(f.src() + QLatin1Char('/') + name, width, height, 90);
    f.input.pictures.append({f.src(), name, QStringLiteral("Titel ") + name, QStringLiteral("Text")});
}

// The files of the gallery a run lists, with their bytes. Files of pictures no longer listed
// stay where they are after any run, full or not.
std::map<QString, QByteArray> galleryBytes(const GalleryFixture &f, const GenerationReport &report)
{
    std::map<QString, QByteArray> files;
    for (const QString &file : report.uploadList)
        files[QDir(f.out()).relativeFilePath(file)] = test::readFile(file);
    return files;
}

void clearFolder(const QString &path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

QString makeCopyingConverter(const GalleryFixture &f)
{
    const QString path = f.path(QStringLiteral("konverter.sh"));
    test::writeFile(path, "#!/bin/sh\ncp \"$1\" \"${3#/convert=}\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

struct Change {
    const char *name;
    std::function<void(GalleryFixture &)> apply;
    // Files of the picture folder that the second run must leave untouched, time and all;
    // "a.jpg#" names the original of a.jpg (a.jpg.jpg when converted).
    QStringList kept;
    QStringList keptWhenCopied; // the same, only where originals are copied
};

const QStringList kPictureFiles{"tn_a.jpg", "a.jpg#", "tn_b.jpg", "b.png#", "tn_c.jpg", "c.jpg#"};

std::vector<Change> changes()
{
    const auto setting = [](auto member, auto value) {
        return [member, value](GalleryFixture &f) { f.input.settings.*member = value; };
    };
    const QStringList originals{"a.jpg#", "b.png#", "c.jpg#"};
    return {
        {"nothing", [](GalleryFixture &) {}, kPictureFiles + QStringList{"../index.html", "a.jpg.html"}, {}},
        {"one caption",
         [](GalleryFixture &f) { f.input.pictures[1].FileTitle = QStringLiteral("Neu"); },
         kPictureFiles + QStringList{"c.jpg.html"},
         {}},
        {"one picture replaced with the same name",
         [](GalleryFixture &f) { writePaddedPicture(f.src() + QStringLiteral("/a.jpg"), 150, 200, 60); },
         {"tn_b.jpg", "b.png#", "tn_c.jpg", "c.jpg#"},
         {}},
        {"one removed",
         [](GalleryFixture &f) { f.input.pictures.removeAt(1); },
         {"tn_a.jpg", "a.jpg#", "tn_c.jpg", "c.jpg#"},
         {}},
        {"one added",
         [](GalleryFixture &f) { addPaddedPicture(f, QStringLiteral("d.jpg"), 90, 60); },
         kPictureFiles,
         {}},
        {"thumbnail size changed", setting(&ProjectSettings::txtSize0, QStringLiteral("30")), {}, originals},
        {"quality changed", setting(&ProjectSettings::TNQuality, -70), {}, originals},
        {"design changed",
         [](GalleryFixture &f) { f.setTemplate("<html><VIGNETTARIUM_SOURCE> neu</html>"); },
         kPictureFiles,
         {}},
        {"converter changed",
         [](GalleryFixture &f) {
             f.input.settings.optGFXConverter = 1;
             f.input.settings.txtIrfanView = makeCopyingConverter(f);
             f.input.allowedConverters << f.input.settings.txtIrfanView;
         },
         {},
         originals},
        {"output file edited by hand",
         [](GalleryFixture &f) {
             const QString thumbnail = f.outFile(QStringLiteral("index_img/tn_a.jpg"));
             QByteArray bytes = test::readFile(thumbnail);
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x55); // same size, same second
             test::writeFile(thumbnail, bytes);
         },
         {"tn_b.jpg", "b.png#", "tn_c.jpg", "c.jpg#"},
         {"a.jpg#"}},
        {"manifest deleted",
         [](GalleryFixture &f) { QFile::remove(f.outFile(GalleryManifest::fileName())); },
         {},
         {}},
        {"manifest damaged",
         [](GalleryFixture &f) {
             const QString manifest = f.outFile(GalleryManifest::fileName());
             test::writeFile(manifest, test::readFile(manifest).left(200));
         },
         {},
         {}},
        {"manifest of another folder",
         [](GalleryFixture &f) {
             const QString manifest = f.outFile(GalleryManifest::fileName());
             test::writeFile(manifest, test::readFile(manifest).replace("/out\"", "/elsewhere\""));
         },
         {},
         {}},
    };
}

QString galleryFileName(QString kept, bool convertedOriginals)
{
    if (kept.endsWith(QLatin1Char('#')))
        kept = kept.chopped(1) + (convertedOriginals ? QStringLiteral(".jpg") : QString());
    return QDir::cleanPath(QStringLiteral("index_img/") + kept);
}

class IncrementalRun : public ::testing::TestWithParam<bool> {};

TEST_P(IncrementalRun, WritesWhatAFullRunWritesAndKeepsWhatItMay)
{
    const bool convertedOriginals = GetParam();
    for (const Change &change : changes()) {
        SCOPED_TRACE(change.name);
        GalleryFixture f;
        f.setTemplate("<html><VIGNETTARIUM_SOURCE></html>");
        ProjectSettings &s = f.input.settings;
        s.chkGenThumbnails = 1;
        s.chkConvertOPics = convertedOriginals ? 1 : 0;
        s.txtSize0 = s.txtSize1 = QStringLiteral("40");
        s.txtSize3 = s.txtSize4 = QStringLiteral("120");
        addPaddedPicture(f, QStringLiteral("a.jpg"), 200, 150);
        ASSERT_TRUE(test::writePicture(f.src() + QStringLiteral("/b.png"), 160, 120, "PNG"));
        f.input.pictures.append({f.src(), QStringLiteral("b.png"), QStringLiteral("B"), QString()});
        addPaddedPicture(f, QStringLiteral("c.jpg"), 120, 160);
        ASSERT_EQ(f.run().outcome, Outcome::Completed);
        const auto before = f.stamps();

        change.apply(f);
        const GenerationReport incremental = f.run();
        ASSERT_EQ(incremental.outcome, Outcome::Completed);
        EXPECT_TRUE(incremental.failures.isEmpty());
        const auto after = f.stamps();
        for (const QString &file :
             change.kept + (convertedOriginals ? QStringList() : change.keptWhenCopied)) {
            const QString name = galleryFileName(file, convertedOriginals);
            EXPECT_TRUE(before.count(name) && after.count(name) && before.at(name) == after.at(name))
                << qPrintable(name) << " was written again";
        }
        const auto incrementalBytes = galleryBytes(f, incremental);
        EXPECT_TRUE(QFile::exists(f.outFile(GalleryManifest::fileName())));

        clearFolder(f.out());
        f.input.full = true;
        const GenerationReport full = f.run();
        ASSERT_EQ(full.outcome, Outcome::Completed);
        EXPECT_EQ(incremental.uploadList, full.uploadList);
        const auto fullBytes = galleryBytes(f, full);
        ASSERT_EQ(incrementalBytes.size(), fullBytes.size());
        for (const auto &[file, bytes] : fullBytes)
            EXPECT_TRUE(incrementalBytes.count(file) && incrementalBytes.at(file) == bytes)
                << qPrintable(file) << " differs from a full run";
    }
}

INSTANTIATE_TEST_SUITE_P(ConvertedOrCopiedOriginals, IncrementalRun, ::testing::Bool());

// The stamp a worker took where it wrote a file stands for the file only while the file still has
// its size and time; a file changed since is stamped anew, so the manifest never vouches for
// content nobody stamped.
TEST(GalleryManifest, TakesTheWritersStampOnlyWhileTheFileHasItsSizeAndTime)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.jpg"));
    const QString output = dir.filePath(QStringLiteral("tn_a.jpg"));
    ASSERT_TRUE(test::writeFile(source, "quelle"));
    const GalleryManifest::Recipe recipe{source, *stampFile(source), "thumbnail"};
    const struct {
        const char *name;
        QByteArray writtenAfterTheStamp; // empty: the file is what was stamped
        bool upToDate;
    } cases[] = {
        // The writer's hash is taken as it is: here one that the content does not have.
        {"unchanged", {}, false},
        {"changed since", "ausgabe, länger", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::writeFile(output, "ausgabe"));
        FileStamp made = *stampFile(output);
        ASSERT_FALSE(made.sha256.isEmpty()) << "a file just written is stamped with its hash";
        made.sha256 = QByteArray(32, 'x');
        if (!c.writtenAfterTheStamp.isEmpty()) {
            ASSERT_TRUE(test::writeFile(output, c.writtenAfterTheStamp));
        }
        GalleryManifest manifest(dir.path());
        manifest.record(output, recipe, made);
        EXPECT_EQ(manifest.upToDate(output, source, "thumbnail"), c.upToDate);
    }
}

} // namespace
} // namespace vtm
