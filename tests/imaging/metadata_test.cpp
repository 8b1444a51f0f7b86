// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/converter.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"
#include "metadatafixtures.h"
#include "testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace vtm {
namespace {

using test::Tags;

// Writes a 64x48 picture under name in dir and tags it. A failed write is only a non-fatal EXPECT,
// because gtest's fatal ASSERT macros work only in functions returning void, so the path is
// returned either way.
QString taggedJpeg(const QTemporaryDir &dir, const QString &name, const Tags &tags)
{
    const QString path = dir.filePath(name);
    EXPECT_TRUE(test::writePicture(path, 64, 48));
    // With an empty list the file is left exactly as writePicture made it, which the "nothing" and
    // byte-for-byte cases rely on.
    if (!tags.empty())
        test::tagPicture(path, tags);
    return path;
}

// Case-sensitive substring match over every key name, so any key with GPS in its name, such as
// Exif.GPSInfo.GPSLatitude, counts as a remaining position tag.
bool anyGpsKey(const QString &path)
{
    const auto keys = test::tagKeys(path);
    return std::any_of(keys.begin(), keys.end(),
                       [](const std::string &k) { return k.find("GPS") != std::string::npos; });
}

// Everything from the first scan on: the compressed pixels.
QByteArray scanData(const QByteArray &jpeg)
{
    // Cuts at the first 0xFF 0xDA start-of-scan marker, so header segments that removeGpsData may
    // rewrite are left out of the comparison.
    return jpeg.mid(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
}

// Each case's tags go into a fresh JPEG, and the four text fields must match exactly. Exif
// ImageDescription feeds the title, not the caption. Xmp.dc values carry a lang= prefix marking
// their alternative language.
TEST(PictureMetadata, TakesEachFieldFromTheFirstBlockThatHoldsIt)
{
    QTemporaryDir dir;
    // In the umlaut case the literals are split before "e" because a \x escape swallows every
    // following hex digit. That case also mixes raw UTF-8 in the name with a single Latin-1 byte
    // in the caption; both must decode to the same umlauts.
    struct Case {
        const char *name;
        Tags tags;
        const char *title, *caption, *artist, *copyright;
    } cases[] = {
        {"nothing", {}, "", "", "", ""},
        {"exif only",
         {{"Exif.Image.ImageDescription", "Am Strand"},
          {"Exif.Image.Artist", "Anna Berg"},
          {"Exif.Image.Copyright", "(c) 2024 Anna Berg"}},
         "Am Strand",
         "",
         "Anna Berg",
         "(c) 2024 Anna Berg"},
        {"iptc only",
         {{"Iptc.Application2.ObjectName", "Hafen"},
          {"Iptc.Application2.Caption", "Boote im Hafen von Kiel"},
          {"Iptc.Application2.Byline", "Ben Kurz"},
          {"Iptc.Application2.Copyright", "Ben Kurz"}},
         "Hafen",
         "Boote im Hafen von Kiel",
         "Ben Kurz",
         "Ben Kurz"},
        {"xmp only",
         {{"Xmp.dc.title", "lang=x-default Gipfel"},
          {"Xmp.dc.description", "lang=x-default Blick vom Gipfel"},
          {"Xmp.dc.creator", "Carla Dorn"},
          {"Xmp.dc.rights", "lang=x-default CC BY 4.0"}},
         "Gipfel",
         "Blick vom Gipfel",
         "Carla Dorn",
         "CC BY 4.0"},
        {"xmp before iptc before exif",
         {{"Exif.Image.ImageDescription", "exif"},
          {"Iptc.Application2.ObjectName", "iptc"},
          {"Xmp.dc.title", "lang=x-default xmp"},
          {"Iptc.Application2.Caption", "iptc caption"},
          {"Xmp.dc.description", "lang=x-default xmp caption"}},
         "xmp",
         "xmp caption",
         "",
         ""},
        {"default language of several",
         {{"Xmp.dc.title", "lang=en-GB Summit"}, {"Xmp.dc.title", "lang=x-default Gipfel"}},
         "Gipfel",
         "",
         "",
         ""},
        {"camera's own name is no title",
         {{"Exif.Image.ImageDescription", "OLYMPUS DIGITAL CAMERA         "}},
         "",
         "",
         "",
         ""},
        {"one text in both fields is a title",
         {{"Xmp.dc.title", "lang=x-default Abend"}, {"Xmp.dc.description", "lang=x-default Abend"}},
         "Abend",
         "",
         "",
         ""},
        {"umlauts in UTF-8 and in Latin-1",
         {{"Iptc.Application2.ObjectName", "Gr\xc3\xbc\xc3\x9f"
                                           "e"},
          {"Iptc.Application2.Caption", "Stra\xdf"
                                        "e"}},
         "Grüße",
         "Straße",
         "",
         ""},
    };
    // n numbers the files p0.jpg, p1.jpg and so on, so no case reads tags left over from another.
    int n = 0;
    for (const Case &c : cases) {
        const QString path = taggedJpeg(dir, QStringLiteral("p%1.jpg").arg(n++), c.tags);
        QString error;
        const auto m = readPictureMetadata(path, &error);
        ASSERT_TRUE(m) << c.name << ": " << error.toStdString();
        // None of these tags counts as damaged, so a success here must also leave the error text
        // empty.
        EXPECT_TRUE(error.isEmpty()) << c.name;
        EXPECT_EQ(m->title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(m->caption, QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(m->artist, QString::fromUtf8(c.artist)) << c.name;
        EXPECT_EQ(m->copyright, QString::fromUtf8(c.copyright)) << c.name;
        // No case sets a GPS tag, so any true here would mean position data was invented.
        EXPECT_FALSE(m->hasGps) << c.name;
    }
}

// Priority runs Exif DateTimeOriginal, then the Xmp and Iptc creation dates, and
// Exif.Image.DateTime only when nothing else is there. An all-zero or unparsable clock yields an
// invalid QDateTime, not a failure.
TEST(PictureMetadata, CaptureDateFromTheCameraFieldsOnly)
{
    QTemporaryDir dir;
    // The wall-clock time is labelled UTC. With "+02:00" the expected value stays 10:30:15 rather
    // than 08:30:15, so offsets are dropped, not applied.
    const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15), Qt::UTC);
    struct Case {
        const char *name;
        Tags tags;
        QDateTime expected;
    } cases[] = {
        {"none", {}, {}},
        {"exif original", {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:30:15"}}, may1},
        {"original before digitized",
         {{"Exif.Photo.DateTimeDigitized", "2030:01:01 00:00:00"},
          {"Exif.Photo.DateTimeOriginal", "2024:05:01 10:30:15"}},
         may1},
        {"xmp with offset keeps the clock",
         {{"Xmp.exif.DateTimeOriginal", "2024-05-01T10:30:15+02:00"}},
         may1},
        {"iptc date and time",
         {{"Iptc.Application2.DateCreated", "2024-05-01"},
          {"Iptc.Application2.TimeCreated", "10:30:15+02:00"}},
         may1},
        {"xmp date alone",
         {{"Xmp.photoshop.DateCreated", "2024-05-01"}},
         QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)},
        {"blank camera clock", {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}}, {}},
        {"garbage", {{"Exif.Photo.DateTimeOriginal", "gestern abend"}}, {}},
        {"change date as the last resort", {{"Exif.Image.DateTime", "2024:05:01 10:30:15"}}, may1},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString path = taggedJpeg(dir, QStringLiteral("d%1.jpg").arg(n++), c.tags);
        // The error pointer is omitted here; only the date is under test.
        const auto m = readPictureMetadata(path);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->captured, c.expected) << c.name;
    }
}

// A BMP, which holds no metadata, must still give an empty result, not a failure. A file that does
// not exist gives no result and an error naming it.
TEST(PictureMetadata, FilesWithoutMetadataOrNotThereAtAll)
{
    QTemporaryDir dir;
    // A format that holds no metadata simply has none.
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(test::writePicture(bmp, 8, 8));
    for (const QString &path : {bmp}) {
        QString error;
        const auto m = readPictureMetadata(path, &error);
        ASSERT_TRUE(m) << path.toStdString() << ": " << error.toStdString();
        EXPECT_TRUE(m->title.isEmpty() && !m->captured.isValid() && !m->hasGps);
    }
    QString error;
    // A missing file must yield no metadata at all, unlike an empty but readable file.
    EXPECT_FALSE(readPictureMetadata(dir.filePath(QStringLiteral("fehlt.jpg")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fehlt.jpg"))) << error.toStdString();
}

TEST(PictureMetadata, DamagedOrHugeMetadataIsLeftOutWithItsReason)
{
    QTemporaryDir dir;
    const QByteArray jpeg = test::jpegBytes(test::gradientImage(32, 24));
    // An EXIF block whose first directory lies far beyond its end, and one cut off mid-entry.
    const QByteArray farOffset = QByteArray("Exif\0\0MM\0\x2a\x7f\xff\xff\xf0", 14);
    const QByteArray cut = QByteArray("Exif\0\0II\x2a\0\x08\0\0\0\xff\xff\x0e\x01\x02\0", 20);
    // Inserts an APP1 segment right after the 2-byte SOI. Its big-endian length counts the two
    // length bytes themselves: the 14-byte payload gets 0x00 0x10, the 20-byte one 0x00 0x16.
    const auto withApp1 = [&](const QByteArray &payload) {
        QByteArray segment("\xFF\xE1", 2);
        segment += char((payload.size() + 2) >> 8);
        segment += char((payload.size() + 2) & 0xFF);
        return jpeg.left(2) + segment + payload + jpeg.mid(2);
    };
    // The third entry is plain text given a .jpg name, so it has no SOI and skips the size check.
    for (const auto &[name, bytes] : {std::pair{"exif-offset-beyond-end.jpg", withApp1(farOffset)},
                                      std::pair{"exif-cut-mid-entry.jpg", withApp1(cut)},
                                      std::pair{"text-named.jpg", QByteArray("kein Bild")}}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(test::writeFile(path, bytes));
        QString error;
        const auto m = readPictureMetadata(path, &error);
        // Either exiv2 skips the broken block or refuses it; a refusal names the file.
        if (!m) {
            EXPECT_TRUE(error.contains(path)) << error.toStdString();
        }
        // The picture itself stays usable.
        if (bytes.startsWith("\xFF\xD8")) {
            // The frame header after the broken APP1 must still give the 32x24 size.
            EXPECT_EQ(probePictureSize(path), QSize(32, 24)) << name;
        }
    }

    // A "caption" of 100 000 characters is no caption; the title beside it still counts.
    const QString huge = dir.filePath(QStringLiteral("caption-100k.png"));
    ASSERT_TRUE(test::writePicture(huge, 16, 16));
    test::tagPicture(huge, {{"Xmp.dc.title", "lang=x-default Titel"},
                            {"Xmp.dc.description", "lang=x-default " + std::string(100'000, 'x')}});
    QString error;
    // Here a result and an error come back together: the oversized description is dropped with a
    // message naming the file, while the title is kept.
    const auto m = readPictureMetadata(huge, &error);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->title, QStringLiteral("Titel"));
    EXPECT_TRUE(m->caption.isEmpty());
    EXPECT_TRUE(error.contains(huge)) << error.toStdString();
}

// Runs for JPEG, PNG and TIFF. Each file must first show GPS both as a raw key and as hasGps, so
// the later absence proves removal, not a tag that never landed.
TEST(RemoveGpsData, PositionGoesAuthorshipAndPixelsStay)
{
    QTemporaryDir dir;
    Tags tags = test::gpsTags();
    tags.push_back({"Exif.Image.Artist", "Anna Berg"});
    tags.push_back({"Exif.Image.Copyright", "(c) Anna Berg"});
    tags.push_back({"Xmp.dc.rights", "lang=x-default (c) Anna Berg"});
    tags.push_back({"Exif.Photo.DateTimeOriginal", "2024:05:01 10:30:15"});
    for (const char *name : {"phone.jpg", "phone.png", "phone.tif"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(test::writePicture(path, 40, 30));
        test::tagPicture(path, tags);
        ASSERT_TRUE(anyGpsKey(path)) << name;
        ASSERT_TRUE(readPictureMetadata(path)->hasGps) << name;
        const QImage before(path);
        // The scan slice only means something for JPEG and is compared only there.
        const QByteArray scanBefore = scanData(test::readFile(path));

        QString error;
        ASSERT_TRUE(removeGpsData(path, &error)) << name << ": " << error.toStdString();
        EXPECT_FALSE(anyGpsKey(path)) << name;
        const auto m = readPictureMetadata(path);
        ASSERT_TRUE(m) << name;
        EXPECT_FALSE(m->hasGps) << name;
        EXPECT_EQ(m->artist, QStringLiteral("Anna Berg")) << name;
        EXPECT_EQ(m->copyright, QStringLiteral("(c) Anna Berg")) << name;
        EXPECT_TRUE(m->captured.isValid()) << name;
        // Decoded pixels must match for every format; for JPEG the compressed bytes must match
        // too, so no re-encoding happened.
        EXPECT_EQ(QImage(path), before) << name;
        if (QByteArray(name).endsWith(".jpg")) {
            EXPECT_EQ(scanData(test::readFile(path)), scanBefore) << "lossless";
        }
    }
    // Nothing to remove: the file stays byte for byte.
    const QString clean = taggedJpeg(dir, QStringLiteral("clean.jpg"), {{"Exif.Image.Artist", "A"}});
    // A file holding no GPS keys must come out byte-identical, so removeGpsData writes nothing
    // when there is nothing to remove.
    const QByteArray bytes = test::readFile(clean);
    EXPECT_TRUE(removeGpsData(clean));
    EXPECT_EQ(test::readFile(clean), bytes);
}

// Both targets come from one convertPicture call. Only withAuthor gets the Exif segment, so plain
// shows what the converter writes by default.
TEST(AuthorshipSegment, ConvertedCopyCarriesArtistAndCopyrightOnly)
{
    QTemporaryDir dir;
    Tags tags = test::gpsTags();
    tags.push_back({"Exif.Image.Artist", "Jörg Ähre"});
    tags.push_back({"Exif.Image.Copyright", "© 2024 Jörg Ähre"});
    tags.push_back({"Xmp.dc.title", "lang=x-default Geheim"});
    const QString source = taggedJpeg(dir, QStringLiteral("source.jpg"), tags);
    const auto m = readPictureMetadata(source);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->artist, QStringLiteral("Jörg Ähre"));

    const QString copy = dir.filePath(QStringLiteral("copy.jpg"));
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    // Both size callbacks ignore the source size and ask for 20x15.
    ConversionTarget withAuthor{copy, [](QSize) { return QSize(20, 15); }, 90};
    withAuthor.exifSegment = authorshipExifSegment(m->artist, m->copyright);
    const ConversionReport report =
        convertPicture(source, {withAuthor, {plain, [](QSize) { return QSize(20, 15); }, 90}});
    ASSERT_TRUE(report.ok()) << failureList(report.failedTargets).toStdString();

    const auto written = readPictureMetadata(copy);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->artist, m->artist);
    EXPECT_EQ(written->copyright, m->copyright);
    EXPECT_TRUE(written->title.isEmpty());
    EXPECT_FALSE(written->hasGps);
    EXPECT_EQ(QImage(copy).size(), QSize(20, 15));
    // Comparing against the plain copy shows the segment adds metadata without changing any
    // decoded pixel.
    EXPECT_EQ(QImage(copy), QImage(plain)) << "the segment changes no pixel";
    // The plain copy carries no tags at all, so title, GPS and dates never pass through a
    // conversion on their own.
    EXPECT_TRUE(test::tagKeys(plain).empty());
    EXPECT_TRUE(authorshipExifSegment({}, {}).isEmpty());
}

} // namespace
} // namespace vtm
