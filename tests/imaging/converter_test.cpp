// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "imaging/converter.h"
#include "testsupport.h"

#include <QColorSpace>
#include <QColorTransform>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <turbojpeg.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace vtm {
namespace {

using test::readFile;
using test::writeFile;

// Builds a target whose size function ignores the source size it is handed, so each test fixes the
// output dimensions exactly; quality defaults to 90.
ConversionTarget target(const QString &path, QSize size, int quality = 90)
{
    return {path, [size](QSize) { return size; }, quality};
}

// Red grows from left to right and green from top to bottom in the gradient picture; blue is
// 96 everywhere, so a black or foreign row or column at an edge stands out.
void expectGradientContent(const QImage &out, QSize source, const std::string &label)
{
    // Maps an output pixel's centre back into source coordinates and reads the value the gradient
    // has there, taken as 255 times position over length minus one. For 100 pixels out of 1000,
    // pixel 0 lands at 0.5 × 10 − 0.5 = 4.5, about 1.1; pixel 99 lands at 994.5, about 253.9.
    const auto expected = [](int at, int outLength, int sourceLength) {
        const double centre = (at + 0.5) * sourceLength / outLength - 0.5;
        // The clamp covers upscaling, where the first and last centres fall before pixel 0 or
        // after the last source pixel and the formula would leave 0..255.
        return std::clamp(255.0 * centre / (sourceLength - 1), 0.0, 255.0);
    };
    const int w = out.width(), h = out.height();
    // Red and green are checked on a 3 × 3 grid of corners, edge midpoints and centre, with a
    // tolerance of 12 levels.
    for (int x : {0, w / 2, w - 1})
        for (int y : {0, h / 2, h - 1}) {
            const QRgb c = out.pixel(x, y);
            EXPECT_NEAR(qRed(c), expected(x, w, source.width()), 12) << label << " at " << x << "," << y;
            EXPECT_NEAR(qGreen(c), expected(y, h, source.height()), 12) << label << " at " << x << "," << y;
        }
    // ASSERT stops the helper at the first bad edge pixel, so one shifted row gives one failure
    // instead of one per pixel. Blue gets a wider tolerance of 24 levels.
    for (int x = 0; x < w; ++x)
        for (int y : {0, h - 1})
            ASSERT_NEAR(qBlue(out.pixel(x, y)), 96, 24) << label << " row " << y << " column " << x;
    for (int y = 0; y < h; ++y)
        for (int x : {0, w - 1})
            ASSERT_NEAR(qBlue(out.pixel(x, y)), 96, 24) << label << " column " << x << " row " << y;
}

// Every size from larger than the source down to one pixel comes out exact, edge to edge.
TEST(ConvertPicture, ExactSizeAndWholeContentForEverySize)
{
    QTemporaryDir dir;
    const QSize source(1000, 750);
    const QImage gradient = test::gradientImage(source.width(), source.height());
    const QString jpeg = dir.filePath(QStringLiteral("verlauf.jpg"));
    const QString png = dir.filePath(QStringLiteral("verlauf.png"));
    // Quality 98 keeps the JPEG source close to the PNG one, so both decoder paths are held to the
    // same expected values.
    ASSERT_TRUE(gradient.save(jpeg, "JPEG", 98));
    ASSERT_TRUE(gradient.save(png, "PNG"));

    // Heights run from 1100 down by 13 to 8, with widths at 4:3; the first entry, 1466 × 1100,
    // enlarges the 1000 × 750 source.
    std::vector<QSize> sizes;
    for (int h = 1100; h >= 2; h -= 13)
        sizes.push_back({std::max(1, h * 4 / 3), h});
    // One-pixel cases, extreme aspect ratios and a size just short of double cover the ends the
    // sweep does not reach.
    sizes.insert(sizes.end(), {{1, 1}, {2, 1}, {1, 2}, {3, 700}, {900, 5}, {1999, 1501}});
    for (const QString &file : {jpeg, png}) {
        for (const QSize size : sizes) {
            const std::string label = QFileInfo(file).fileName().toStdString() + " " +
                                      std::to_string(size.width()) + "x" + std::to_string(size.height());
            // Every size writes to the same file, so each conversion must replace the previous
            // result.
            const QString out = dir.filePath(QStringLiteral("tn.jpg"));
            const ConversionReport report = convertPicture(file, {target(out, size, 95)});
            ASSERT_TRUE(report.ok()) << label << report.error.toStdString();
            EXPECT_EQ(report.sourceSize, source);
            const QImage image(out);
            ASSERT_EQ(image.size(), size) << label;
            if (size.width() >= 16 && size.height() >= 16) // smaller ones are mostly chroma blur
                expectGradientContent(image, source, label);
        }
    }
}

// Fine detail averages out instead of aliasing into one of its colours.
TEST(ConvertPicture, MeanColourSurvivesTheResize)
{
    QTemporaryDir dir;
    // Neighbouring pixels alternate between the two colours, so the true mean lies between them. A
    // resize that picks pixels instead of averaging them lands near one colour and misses the mean
    // by far more than 4 levels. The odd dimensions give 241001 pixels, one colour having one more
    // pixel than the other, which is why the mean is measured, not assumed.
    QImage checker(601, 401, QImage::Format_RGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(230, 30, 60) : qRgb(30, 210, 140));
    const test::Mean before = test::meanColour(checker);
    const QString png = dir.filePath(QStringLiteral("muster.png"));
    ASSERT_TRUE(checker.save(png, "PNG"));
    // The grey version has no chroma for the JPEG encoder to subsample. Its reference mean comes
    // from the grey image itself.
    QImage grey = checker.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
    const test::Mean greyBefore = test::meanColour(grey);
    const QString jpeg = dir.filePath(QStringLiteral("muster.jpg"));
    ASSERT_TRUE(grey.save(jpeg, "JPEG", 100));

    // Includes a single pixel, a tall narrow size and exactly double the source.
    const QSize sizes[] = {{300, 200}, {97, 61}, {75, 50}, {33, 380}, {1, 1}, {1202, 802}};
    // Each source is compared against the mean of the image it was saved from.
    for (const auto &[file, mean] : {std::pair{png, before}, std::pair{jpeg, greyBefore}}) {
        for (const QSize size : sizes) {
            const QString out = dir.filePath(QStringLiteral("tn.jpg"));
            ASSERT_TRUE(convertPicture(file, {target(out, size, 100)}).ok());
            const test::Mean after = test::meanColour(QImage(out));
            const auto label = QFileInfo(file).fileName().toStdString() + " " + std::to_string(size.width());
            EXPECT_NEAR(after.red, mean.red, 4) << label;
            EXPECT_NEAR(after.green, mean.green, 4) << label;
            EXPECT_NEAR(after.blue, mean.blue, 4) << label;
        }
    }
}

// One decode serves every target; each comes out at its own size and quality.
TEST(ConvertPicture, SeveralTargetsFromOneSource)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(test::writePicture(source, 1600, 1200));
    const QString thumb = dir.filePath(QStringLiteral("tn_foto.jpg"));
    const QString copy = dir.filePath(QStringLiteral("foto.jpg.jpg"));
    const QString rough = dir.filePath(QStringLiteral("grob.jpg"));
    // The thumbnail's size function keeps the height at 75 and scales the width: 1600 × 75 / 1200
    // = 100, giving 100 × 75.
    const ConversionReport report =
        convertPicture(source, {{thumb, [](QSize s) { return QSize(s.width() * 75 / s.height(), 75); }, 100},
                                target(copy, {400, 300}, 85),
                                target(rough, {400, 300}, 0)});
    ASSERT_TRUE(report.ok()) << report.error.toStdString();
    EXPECT_EQ(report.sourceSize, QSize(1600, 1200));
    EXPECT_EQ(QImage(thumb).size(), QSize(100, 75));
    EXPECT_EQ(QImage(copy).size(), QSize(400, 300));
    EXPECT_EQ(QImage(rough).size(), QSize(400, 300));
    // Both files have the same dimensions, so the quality-0 file coming out under half the size of
    // the quality-85 one shows that each target's own quality was used.
    EXPECT_LT(QFileInfo(rough).size() * 2, QFileInfo(copy).size());
}

// A small target made from a larger one's result looks like one made straight from the source.
TEST(ConvertPicture, SmallTargetsFromLargerOnesMatchDirectOnes)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(test::quartersImage(1200, 900).save(source, "JPEG", 95));
    const QString direct = dir.filePath(QStringLiteral("direkt.jpg"));
    const QString viaCopy = dir.filePath(QStringLiteral("ueber-kopie.jpg"));
    // The first call makes the small target on its own; the second adds a 400 × 300 target
    // alongside it, the case named in the heading.
    ASSERT_TRUE(convertPicture(source, {target(direct, {150, 75}, 100)}).ok());
    ASSERT_TRUE(convertPicture(source, {target(viaCopy, {150, 75}, 100),
                                        target(dir.filePath(QStringLiteral("kopie.jpg")), {400, 300}, 100)})
                    .ok());
    const QImage a(direct), b(viaCopy);
    ASSERT_EQ(a.size(), QSize(150, 75));
    ASSERT_EQ(b.size(), QSize(150, 75));
    double difference = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            difference += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) +
                          std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))) +
                          std::abs(qBlue(a.pixel(x, y)) - qBlue(b.pixel(x, y)));
    // Sums the absolute difference of all three channels and divides by pixels × 3, giving the
    // mean difference per channel, which must stay under 2 levels.
    EXPECT_LT(difference / (a.width() * a.height() * 3), 2.0);
}

// Thumbnails carry no Exif block (no GPS position) and no profile, with 4:2:0 chroma.
TEST(ConvertPicture, WritesPlainJpegWithoutMetadata)
{
    QTemporaryDir dir;
    // The source carries both an Exif block and an sRGB profile, so their absence in the output
    // shows they were dropped.
    QByteArray jpeg = test::jpegBytes(test::gradientImage(640, 480));
    jpeg = test::withExifOrientation(jpeg, 1, test::ExifPlacement::AfterJfif);
    jpeg = test::withIccProfile(jpeg, QColorSpace(QColorSpace::SRgb).iccProfile());
    const QString source = dir.filePath(QStringLiteral("kamera.jpg"));
    ASSERT_TRUE(writeFile(source, jpeg));
    const QString out = dir.filePath(QStringLiteral("tn.jpg"));
    ASSERT_TRUE(convertPicture(source, {target(out, {160, 120})}).ok());

    const QByteArray written = readFile(out);
    // Searches the raw output bytes for the identifiers that mark Exif and ICC segments.
    EXPECT_EQ(written.indexOf("Exif"), -1);
    EXPECT_EQ(written.indexOf("ICC_PROFILE"), -1);
    tjhandle tj = tjInitDecompress();
    int w = 0, h = 0, subsampling = -1, colorspace = -1;
    // Reads only the JPEG header through libjpeg-turbo to get the chroma subsampling, which a
    // decoded QImage no longer shows.
    ASSERT_EQ(tjDecompressHeader3(tj, reinterpret_cast<const uchar *>(written.constData()),
                                  static_cast<unsigned long>(written.size()), &w, &h, &subsampling,
                                  &colorspace),
              0);
    tjDestroy(tj);
    EXPECT_EQ(subsampling, TJSAMP_420);
    EXPECT_EQ(QSize(w, h), QSize(160, 120));
}

// An existing file is replaced, and no temporary file is left beside it.
TEST(ConvertPicture, ReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("bild.png"));
    ASSERT_TRUE(test::writePicture(source, 200, 100));
    const QString out = dir.filePath(QStringLiteral("tn_bild.jpg"));
    // The 100000 bytes of filler are not a picture, so a readable 50 × 25 image afterwards can
    // only come from the conversion.
    ASSERT_TRUE(writeFile(out, QByteArray(100000, 'x')));
    ASSERT_TRUE(convertPicture(source, {target(out, {50, 25})}).ok());
    EXPECT_EQ(QImage(out).size(), QSize(50, 25));
    // Only the source and the output may remain in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// A picture with an embedded profile keeps its colours once the profile is gone.
TEST(ConvertPicture, ConvertsEmbeddedProfilesToSrgb)
{
    QTemporaryDir dir;
    const QColor colour(200, 100, 50);
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(colour);
    const QColorSpace p3(QColorSpace::DisplayP3);
    // The sRGB value the flat colour has once read as Display P3; the output must match this
    // value, not the raw pixel numbers.
    const QRgb expected = p3.transformationToColorSpace(QColorSpace::SRgb).map(colour.rgb());
    ASSERT_FALSE(test::near(expected, colour.rgb(), 10)) << "the profile must make a visible difference";

    // The PNG carries P3 through the image's colour space. The JPEG pixels are encoded untagged,
    // and the profile is inserted into the bytes afterwards.
    QImage tagged = plain;
    tagged.setColorSpace(p3);
    const QByteArray jpeg = test::jpegBytes(plain, 100);
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"p3.png", test::pngBytes(tagged)},
        {"p3.jpg", test::withIccProfile(jpeg, p3.iccProfile())},
        {"p3-in-stuecken.jpg", test::withIccProfile(jpeg, p3.iccProfile(), 100)},
    };
    for (const Case &c : cases) {
        const QString source = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(source, c.bytes));
        const QString out = dir.filePath(QStringLiteral("tn.jpg"));
        ASSERT_TRUE(convertPicture(source, {target(out, {32, 24}, 100)}).ok()) << c.name;
        const test::Mean m = test::meanColour(QImage(out));
        // A tolerance of 3 levels separates this from the untagged colour, which the assertion
        // above puts more than 10 levels away.
        EXPECT_NEAR(m.red, qRed(expected), 3) << c.name;
        EXPECT_NEAR(m.green, qGreen(expected), 3) << c.name;
        EXPECT_NEAR(m.blue, qBlue(expected), 3) << c.name;
    }
}

// The colour of ink amounts on the standard press, as lcms2 reads them through its profile.
QRgb pressColour(uchar c, uchar m, uchar y, uchar k)
{
    const QByteArray icc = readFile(QStringLiteral("/usr/share/color/icc/ghostscript/default_cmyk.icc"));
    // lcms2 reads CMYK_8 as plain ink amounts, 0 being no ink. The tests therefore hand over the
    // amounts before the inversion stored in the JPEG.
    cmsHPROFILE press = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // A one-pixel perceptual transform into sRGB gives the reference colour; the profiles and the
    // transform are released before returning.
    cmsHTRANSFORM t = cmsCreateTransform(press, TYPE_CMYK_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    const uchar in[4] = {c, m, y, k};
    uchar out[3] = {};
    cmsDoTransform(t, in, out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(press);
    return qRgb(out[0], out[1], out[2]);
}

// CMYK JPEGs as print software writes them (inverted, with the Adobe marker), without a profile
// of their own: read through the standard press profile, so that magenta and yellow ink make the
// red of the press rather than a screen's pure red.
TEST(ConvertPicture, ReadsCmykJpeg)
{
    struct Case {
        uchar c, m, y, k; // ink amounts
    } cases[] = {
        {0, 255, 255, 0}, {255, 0, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 255}, {0, 0, 0, 128},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QRgb expected = pressColour(c.c, c.m, c.y, c.k);
        const int w = 48, h = 32;
        // Four bytes per pixel, each holding 255 minus the ink amount: full magenta, 255, is
        // stored as 0.
        std::vector<uchar> pixels(size_t(w) * h * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = uchar(255 - c.c);
            pixels[i + 1] = uchar(255 - c.m);
            pixels[i + 2] = uchar(255 - c.y);
            pixels[i + 3] = uchar(255 - c.k);
        }
        tjhandle tj = tjInitCompress();
        uchar *jpeg = nullptr;
        unsigned long size = 0;
        // Quality 100 with 4:4:4 sampling keeps the flat colour from drifting before conversion.
        ASSERT_EQ(tjCompress2(tj, pixels.data(), w, w * 4, h, TJPF_CMYK, &jpeg, &size, TJSAMP_444, 100, 0),
                  0);
        const QByteArray bytes(reinterpret_cast<const char *>(jpeg), qsizetype(size));
        tjFree(jpeg);
        tjDestroy(tj);
        // Checks that the encoder wrote the Adobe marker, so the test really feeds the kind of
        // file the heading describes.
        ASSERT_NE(bytes.indexOf("Adobe"), -1);

        const QString source = dir.filePath(QStringLiteral("druck.jpg"));
        ASSERT_TRUE(writeFile(source, bytes));
        const QString out = dir.filePath(QStringLiteral("tn.jpg"));
        ASSERT_TRUE(convertPicture(source, {target(out, {24, 16}, 100)}).ok());
        const test::Mean m = test::meanColour(QImage(out));
        EXPECT_NEAR(m.red, qRed(expected), 4)
            << int(c.c) << "," << int(c.m) << "," << int(c.y) << "," << int(c.k);
        EXPECT_NEAR(m.green, qGreen(expected), 4);
        EXPECT_NEAR(m.blue, qBlue(expected), 4);
    }
}

// Transparent parts of a PNG become white, not black.
TEST(ConvertPicture, TransparencyOnWhite)
{
    QTemporaryDir dir;
    QImage image(40, 40, QImage::Format_ARGB32);
    // Every pixel is fully transparent, so a black fill would give a mean near 0 and white one
    // near 255.
    image.fill(Qt::transparent);
    const QString source = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(source, "PNG"));
    const QString out = dir.filePath(QStringLiteral("tn.jpg"));
    ASSERT_TRUE(convertPicture(source, {target(out, {20, 20}, 100)}).ok());
    const test::Mean m = test::meanColour(QImage(out));
    EXPECT_GT(m.red, 250);
    EXPECT_GT(m.blue, 250);
}

// Pictures converted on several threads at once come out as they do one after another.
TEST(ConvertPicture, ParallelConversionsMatchSequentialOnes)
{
    QTemporaryDir dir;
    const int count = 12;
    std::vector<QString> sources;
    for (int i = 0; i < count; ++i) {
        // Every third source, those with i divisible by 3, is a PNG, and each size differs, so no
        // two outputs are alike.
        sources.push_back(dir.filePath(QStringLiteral("bild%1.%2").arg(i).arg(i % 3 ? "jpg" : "png")));
        ASSERT_TRUE(test::writePicture(sources.back(), 900 + 37 * i, 600 + 11 * i));
    }
    const auto convertOne = [&](int i, const QString &folder) {
        const QString out = dir.filePath(QStringLiteral("%1/tn%2.jpg").arg(folder).arg(i));
        const QString copy = dir.filePath(QStringLiteral("%1/bild%2.jpg").arg(folder).arg(i));
        // Two targets per source: a 120 × 80 thumbnail and a 450 × 300 copy, both written into the
        // given subfolder.
        return convertPicture(sources[size_t(i)], {target(out, {120, 80}), target(copy, {450, 300})}).ok();
    };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("einzeln")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("parallel")));
    // The sequential run in its own folder provides the reference files.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(convertOne(i, QStringLiteral("einzeln")));
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // next++ hands back the old value, so each index goes to exactly one of the four
            // threads until all 12 are taken.
            for (int i = next++; i < count; i = next++)
                if (!convertOne(i, QStringLiteral("parallel")))
                    ++failures;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < count; ++i)
        for (const QString &name : {QStringLiteral("tn%1.jpg"), QStringLiteral("bild%1.jpg")}) {
            const QString file = name.arg(i);
            // The files must be identical byte for byte, so the conversions running at the same
            // time do not influence each other's output.
            EXPECT_EQ(readFile(dir.filePath(QStringLiteral("einzeln/") + file)),
                      readFile(dir.filePath(QStringLiteral("parallel/") + file)))
                << file.toStdString();
        }
}

} // namespace
} // namespace vtm
