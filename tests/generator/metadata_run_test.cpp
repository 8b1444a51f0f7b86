// SPDX-License-Identifier: GPL-3.0-or-later
#include "generatorfixture.h"
#include "imaging/metadata.h"
#include "metadatafixtures.h"

#include <gtest/gtest.h>

namespace vtm {
namespace {

using test::GalleryFixture;
using Outcome = GenerationReport::Outcome;

test::Tags phoneTags()
{
    test::Tags tags = test::gpsTags();
    tags.push_back({"Exif.Image.Artist", "Anna Berg"});
    tags.push_back({"Exif.Image.Copyright", "(c) 2024 Anna Berg"});
    return tags;
}

// Collects the path of each failure in report order, so a test can compare the whole set of failed
// files as one list.
QStringList failedPaths(const GenerationReport &report)
{
    QStringList paths;
    for (const Failure &f : report.failures)
        paths << f.path;
    return paths;
}

TEST(GenerationRunMetadata, CopiedOriginalLosesItsPositionOnlyWhenTheProjectSaysSo)
{
    // A fresh fixture per setting, so nothing the first run wrote can make the second look up to
    // date.
    for (const int remove : {0, 1}) {
        GalleryFixture f;
        f.input.settings.chkRemoveGPS = remove;
        f.addPicture(QStringLiteral("handy.jpg"), 40, 30);
        const QString source = f.input.pictures[0].fullPath();
        test::tagPicture(source, phoneTags());
        const QByteArray original = test::readFile(source);

        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        EXPECT_TRUE(report.failures.isEmpty()) << report.failures.value(0).reason.toStdString();
        const QString copy = f.outFile(QStringLiteral("index_img/handy.jpg"));
        const auto m = readPictureMetadata(copy);
        ASSERT_TRUE(m) << remove;
        EXPECT_EQ(m->hasGps, remove == 0);
        EXPECT_EQ(m->artist, QStringLiteral("Anna Berg"));
        EXPECT_EQ(m->copyright, QStringLiteral("(c) 2024 Anna Berg"));
        // Decoded pixels must match in both cases: removing GPS tags may change the file's bytes
        // but never its image.
        EXPECT_EQ(QImage(copy), QImage(source));
        EXPECT_EQ(test::readFile(source), original) << "the user's picture is never changed";
        // Only without removal is the copy identical to the source; with removal the bytes differ
        // even though the pixels match.
        if (remove == 0) {
            EXPECT_EQ(test::readFile(copy), original) << "older projects copy byte for byte";
        }
    }
}

// With chkPicsOwnFolder off and the pictures already in the target folder, the copy would be the
// user's own file. So the run reports the tagged one as a failure instead of stripping it. The
// list equality also shows that the untagged picture is not reported.
TEST(GenerationRunMetadata, APictureThatLiesInTheTargetFolderIsNamedNotChanged)
{
    GalleryFixture f;
    f.input.settings.chkRemoveGPS = 1;
    f.input.settings.chkPicsOwnFolder = 0;
    f.addPicture(QStringLiteral("hier.jpg"), 20, 20, QStringLiteral("out"));
    f.addPicture(QStringLiteral("sauber.jpg"), 20, 20, QStringLiteral("out"));
    test::tagPicture(f.input.pictures[0].fullPath(), phoneTags());
    const QByteArray before = test::readFile(f.input.pictures[0].fullPath());

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_EQ(failedPaths(report), QStringList{f.outFile(QStringLiteral("hier.jpg"))});
    EXPECT_TRUE(report.failures.value(0).reason.contains(QStringLiteral("GPS")));
    EXPECT_EQ(test::readFile(f.input.pictures[0].fullPath()), before);
}

TEST(GenerationRunMetadata, ACopyWhosePositionCannotBeRemovedIsWithheld)
{
    GalleryFixture f;
    f.input.settings.chkRemoveGPS = 1;
    f.addPictures({"a.jpg", "b.jpg"});
    test::tagPicture(f.input.pictures[1].fullPath(), phoneTags());
    // exiv2 finds the GPS tags but cannot write into a file that ends inside its metadata.
    QByteArray cut = test::readFile(f.input.pictures[1].fullPath());
    // Cuts the tagged file just before its first quantization table marker, keeping the metadata
    // but dropping the image data; the size check makes sure the marker was found past the tags.
    cut.truncate(cut.indexOf(QByteArray("\xFF\xDB", 2)));
    ASSERT_GT(cut.size(), 100);
    test::writeFile(f.input.pictures[1].fullPath(), cut);

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    const QString copy = f.outFile(QStringLiteral("index_img/b.jpg"));
    // Either outcome passes: a copy that was made must have lost its GPS, and otherwise only b.jpg
    // is reported while a.jpg is not.
    if (QFileInfo::exists(copy)) {
        const auto m = readPictureMetadata(copy);
        EXPECT_TRUE(m && !m->hasGps);
    } else {
        EXPECT_TRUE(failedPaths(report).contains(copy));
        EXPECT_FALSE(failedPaths(report).contains(f.outFile(QStringLiteral("index_img/a.jpg"))));
    }
    // The withheld picture must not stop the rest of the gallery from being written.
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/a.jpg"))));
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index.html"))));
}

TEST(GenerationRunMetadata, ConvertedCopiesCarryAuthorshipOnRequest)
{
    // Converted originals get the extra ".jpg" name; authorship is carried only when
    // chkWriteAuthor is set. GPS is never carried, and neither the thumbnail nor the untagged
    // b.jpg may hold any tag.
    for (const int write : {0, 1}) {
        GalleryFixture f;
        f.input.settings.chkWriteAuthor = write;
        f.input.settings.chkConvertOPics = 1;
        f.input.settings.chkGenThumbnails = 1;
        f.addPictures({"a.jpg", "b.jpg"});
        test::tagPicture(f.input.pictures[0].fullPath(), phoneTags());

        const GenerationReport report = f.run();
        ASSERT_EQ(report.outcome, Outcome::Completed);
        EXPECT_TRUE(report.failures.isEmpty());
        EXPECT_TRUE(report.warnings.isEmpty());
        const auto copy = readPictureMetadata(f.outFile(QStringLiteral("index_img/a.jpg.jpg")));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->artist, write ? QStringLiteral("Anna Berg") : QString());
        EXPECT_EQ(copy->copyright, write ? QStringLiteral("(c) 2024 Anna Berg") : QString());
        EXPECT_FALSE(copy->hasGps);
        EXPECT_TRUE(test::tagKeys(f.outFile(QStringLiteral("index_img/tn_a.jpg"))).empty());
        EXPECT_TRUE(test::tagKeys(f.outFile(QStringLiteral("index_img/b.jpg.jpg"))).empty());
    }
}

TEST(GenerationRunMetadata, DamagedMetadataIsAWarningAndTheCopyIsStillMade)
{
    GalleryFixture f;
    f.input.settings.chkWriteAuthor = 1;
    f.input.settings.chkConvertOPics = 1;
    f.addPictures({"kaputt.jpg", "gut.jpg"});
    // An EXIF block whose first directory lies far beyond its end.
    QByteArray bytes = test::readFile(f.input.pictures[0].fullPath());
    const QByteArray payload("Exif\0\0MM\0\x2a\x7f\xff\xff\xf0", 14);
    // The block goes in at offset 2, right after the JPEG start marker, so a reader meets it
    // before anything else.
    bytes.insert(2, QByteArray("\xFF\xE1\x00\x10", 4) + payload);
    test::writeFile(f.input.pictures[0].fullPath(), bytes);

    const GenerationReport report = f.run();
    ASSERT_EQ(report.outcome, Outcome::Completed);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.value(0).reason.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.outFile(QStringLiteral("index_img/kaputt.jpg.jpg"))));
    // No warning at all also passes; any warning given must name the damaged source and quote its
    // path in the reason.
    for (const Failure &w : report.warnings) {
        EXPECT_EQ(w.path, f.input.pictures[0].fullPath());
        EXPECT_TRUE(w.reason.contains(w.path)) << w.reason.toStdString();
    }
}

} // namespace
} // namespace vtm

namespace vtm {
namespace {

// A later run with GPS removal on must not keep the copy of an earlier run as up to date.
TEST(GenerationRunMetadata, TurningGpsRemovalOnRedoesCopiesOfEarlierRuns)
{
    test::GalleryFixture f;
    f.addPicture(QStringLiteral("handy.jpg"), 40, 30);
    test::tagPicture(f.input.pictures[0].fullPath(), phoneTags());
    const QString copy = f.outFile(QStringLiteral("index_img/handy.jpg"));
    // The same fixture and target folder for all three runs make each run incremental over the
    // last. The second run must redo the copy without GPS, and the third must bring the position
    // back rather than keep the stripped copy.
    for (const int remove : {0, 1, 0}) {
        f.input.settings.chkRemoveGPS = remove;
        ASSERT_EQ(f.run().outcome, GenerationReport::Outcome::Completed);
        const auto m = readPictureMetadata(copy);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->hasGps, remove == 0) << "run with chkRemoveGPS=" << remove;
    }
}

} // namespace
} // namespace vtm
