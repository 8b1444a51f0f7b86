// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "heiffixtures.h"
#include "imaging/decoder.h"
#include "imaging/picture.h"
#include "imaging/picturetypes.h"
#include "testsupport.h"

#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm {
namespace {

// Every type the dialogs offer must really be read: a file of each suffix, written by Qt (GIF
// made by hand, Qt writes none), is probed and decoded to its size.
TEST(ReadablePictureTypes, EveryOfferedTypeIsDecoded)
{
    QTemporaryDir dir;
    const QImage image = test::gradientImage(40, 30);
    for (const PictureType &type : readablePictureTypes()) {
        ASSERT_FALSE(type.suffixes.isEmpty()) << type.name.toStdString();
        if (type.clip)
            continue; // read by the video module; the run's tests take every clip type
        for (const QString &suffix : type.suffixes) {
            const QString path = dir.filePath(QStringLiteral("bild.") + suffix);
            const std::string tag = path.toStdString();
            if (suffix == QLatin1String("gif")) {
                ASSERT_TRUE(test::writeFile(path, test::gifBytes(40, 30))) << tag;
            } else if (type.name == QLatin1String("HEIC") || type.name == QLatin1String("AVIF")) {
                QStringList options;
                if (type.name == QLatin1String("AVIF"))
                    options << QStringLiteral("-A");
                ASSERT_TRUE(test::writeFile(path, test::heifEncoded(image, options))) << tag;
            } else {
                QImageWriter writer(path);
                ASSERT_TRUE(writer.write(image)) << tag << ": " << writer.errorString().toStdString();
            }
            QString error;
            const std::optional<PictureHeader> header = readPictureHeader(path, &error);
            ASSERT_TRUE(header) << tag << ": " << error.toStdString();
            EXPECT_EQ(header->storedSize, QSize(40, 30)) << tag;
            ScratchBuffer memory;
            const std::optional<DecodedPicture> decoded =
                decodePicture(path, *header, QSize(40, 30), memory, &error);
            ASSERT_TRUE(decoded) << tag << ": " << error.toStdString();
            EXPECT_EQ(decoded->image.size(), QSize(40, 30)) << tag;
        }
    }
}

TEST(ReadablePictureTypes, NamesAndSuffixes)
{
    EXPECT_EQ(readablePictureTypeNames(), QStringLiteral("JPEG, PNG, BMP, GIF, TIFF, WebP, HEIC oder AVIF"));
    for (const char *name : {"a.jpg", "IMG_0001.JPG", "b.jpeg", "c.Png", "d.bmp", "e.gif", "f.tif", "g.TIFF",
                             "h.webp", "IMG_4711.HEIC", "j.heif", "k.hif", "l.avif", "/pfad/mit.punkt/i.jpg"})
        EXPECT_TRUE(hasReadablePictureSuffix(QString::fromUtf8(name))) << name;
    for (const char *name : {"a.txt", "jpg", "a.jpg.txt", "a.svg", "a.", ""})
        EXPECT_FALSE(hasReadablePictureSuffix(QString::fromUtf8(name))) << name;
}

// The message for a file that is no picture names what would have been read.
TEST(ReadablePictureTypes, RefusalNamesTheReadableTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notiz.jpg"));
    ASSERT_TRUE(test::writeFile(path, "Nur ein Text, kein Bild."));
    QString error;
    EXPECT_FALSE(readPictureHeader(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("(JPEG, PNG, BMP, GIF, TIFF, WebP, HEIC oder AVIF)")))
        << error.toStdString();
}

} // namespace
} // namespace vtm
