// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"
#include "heiffixtures.h"
#include "imaging/converter.h"
#include "testsupport.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vtm {
namespace {

// Flat patches of 48 pixels, six across and four down: large enough that their centres survive
// chroma subsampling and lossy coding untouched.
constexpr int kPatch = 48, kColumns = 6, kRows = 4;
constexpr int kPatches = kColumns * kRows;

using Values = std::vector<std::array<int, 4>>; // per patch: RGB, grey in [0], or CMYK in percent

// A spread over the gamut: a colour checker's hues, saturated primaries and secondaries, greys.
Values rgbPatches()
{
    return {{115, 82, 68},   {194, 150, 130}, {98, 122, 157}, {87, 108, 67},   {133, 128, 177},
            {103, 189, 170}, {214, 126, 44},  {80, 91, 166},  {193, 90, 99},   {94, 60, 108},
            {157, 188, 64},  {224, 163, 46},  {56, 61, 150},  {70, 148, 73},   {175, 54, 60},
            {231, 199, 31},  {187, 86, 149},  {8, 133, 161},  {243, 243, 242}, {200, 200, 200},
            {160, 160, 160}, {122, 122, 121}, {85, 85, 85},   {52, 52, 52}};
}

Values greyPatches()
{
    Values v;
    for (int i = 0; i < kPatches; ++i)
        v.push_back({i * 255 / (kPatches - 1), 0, 0, 0});
    return v;
}

Values cmykPatches()
{
    return {{0, 0, 0, 0},     {100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0},   {0, 0, 0, 100},
            {100, 100, 0, 0}, {0, 100, 100, 0}, {100, 0, 100, 0}, {50, 0, 0, 0},    {0, 50, 0, 0},
            {0, 0, 50, 0},    {0, 0, 0, 50},    {20, 40, 60, 0},  {60, 40, 20, 10}, {10, 80, 90, 5},
            {70, 10, 30, 20}, {30, 30, 30, 30}, {5, 15, 40, 0},   {90, 60, 10, 40}, {15, 90, 20, 0},
            {40, 0, 80, 10},  {0, 25, 100, 0},  {75, 70, 65, 80}, {25, 20, 20, 0}};
}

QImage patchImage(const Values &values, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(kColumns * kPatch, kRows * kPatch, format);
    for (int i = 0; i < kPatches; ++i) {
        const auto &v = values[std::size_t(i)];
        const QColor colour =
            format == QImage::Format_Grayscale8 ? QColor(v[0], v[0], v[0]) : QColor(v[0], v[1], v[2]);
        for (int y = 0; y < kPatch; ++y)
            for (int x = 0; x < kPatch; ++x)
                image.setPixelColor((i % kColumns) * kPatch + x, (i / kColumns) * kPatch + y, colour);
    }
    return image;
}

// --- profiles, made with lcms2 or shipped by the system ----------------------------------------

QByteArray savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray displayP3Profile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return savedProfile(p);
}

QByteArray greyProfile()
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return savedProfile(p);
}

const char *const kAdobeRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
const char *const kProPhoto = "/usr/share/color/icc/colord/ProPhotoRGB.icc";
const char *const kPress = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// --- reference: lcms2's own transicc, one process per fixture ----------------------------------

std::vector<std::array<double, 3>> referenceSrgb(const QString &profile, const Values &values, int channels)
{
    QProcess transicc;
    transicc.start(QStringLiteral("transicc"),
                   {QStringLiteral("-i"), profile, QStringLiteral("-o"), QStringLiteral("*sRGB"),
                    QStringLiteral("-t0"), QStringLiteral("-n")});
    QByteArray input;
    for (const auto &v : values) {
        for (int c = 0; c < channels; ++c)
            input += QByteArray::number(v[std::size_t(c)]) + ' ';
        input += '\n';
    }
    transicc.write(input);
    transicc.closeWriteChannel();
    transicc.waitForFinished(60'000);
    std::vector<std::array<double, 3>> out;
    for (const QByteArray &line : transicc.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = fields.size() == 3;
        std::array<double, 3> rgb{};
        for (int c = 0; ok && c < 3; ++c)
            rgb[std::size_t(c)] = std::clamp(fields[c].toDouble(&ok), 0.0, 255.0);
        if (ok)
            out.push_back(rgb);
    }
    return out;
}

// --- CIEDE2000 ---------------------------------------------------------------------------------

struct Lab {
    double l, a, b;
};

Lab labOfSrgb(const std::array<double, 3> &rgb)
{
    double lin[3];
    for (int c = 0; c < 3; ++c) {
        const double v = rgb[std::size_t(c)] / 255;
        lin[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    const double x = (0.4124 * lin[0] + 0.3576 * lin[1] + 0.1805 * lin[2]) / 0.95047;
    const double y = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    const double z = (0.0193 * lin[0] + 0.1192 * lin[1] + 0.9505 * lin[2]) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double deltaE2000(const Lab &p, const Lab &q)
{
    constexpr double pi = std::numbers::pi;
    const auto deg = [](double r) { return r * 180 / pi; };
    const auto rad = [](double d) { return d * pi / 180; };
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
    const double cm = (c1 + c2) / 2;
    const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    const auto hue = [&](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
    const double lm = (p.l + q.l) / 2, cmp = (c1p + c2p) / 2;
    double hm = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) > 180)
            hm += hm < 360 ? 360 : -360;
        hm /= 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
    const double rt = -2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7))) *
                      std::sin(rad(60 * std::exp(-std::pow((hm - 275) / 25, 2))));
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

// --- fixtures that need their bytes put together ------------------------------------------------

QByteArray pngWithProfile(const QImage &image, const QByteArray &profile)
{
    QByteArray png = test::pngBytes(image);
    uLongf size = compressBound(uLong(profile.size()));
    QByteArray packed(qsizetype(size), 0);
    compress(reinterpret_cast<Bytef *>(packed.data()), &size,
             reinterpret_cast<const Bytef *>(profile.constData()), uLong(profile.size()));
    packed.resize(qsizetype(size));
    const QByteArray data = QByteArray("iCCP") + QByteArray("grau\0\0", 6) + packed;
    char length[4], crc[4];
    qToBigEndian(quint32(data.size() - 4), length);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))),
                 crc);
    // after the signature and the IHDR chunk (8 + 25 bytes)
    return png.left(33) + QByteArray(length, 4) + data + QByteArray(crc, 4) + png.mid(33);
}

// A CMYK JPEG written by libjpeg: plain, or inverted with Adobe's marker as Photoshop writes it.
QByteArray cmykJpeg(const Values &values, bool adobeInverted)
{
    const int width = kColumns * kPatch, height = kRows * kPatch;
    std::vector<uchar> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto &v = values[std::size_t((y / kPatch) * kColumns + x / kPatch)];
            for (int c = 0; c < 4; ++c) {
                const int ink = (v[std::size_t(c)] * 255 + 50) / 100;
                pixels[(std::size_t(y) * width + x) * 4 + std::size_t(c)] =
                    uchar(adobeInverted ? 255 - ink : ink);
            }
        }
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_CMYK);
    info.write_Adobe_marker = adobeInverted ? TRUE : FALSE;
    jpeg_set_quality(&info, 98, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = pixels.data() + std::size_t(info.next_scanline) * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// An EXIF block saying Adobe RGB without a profile: colour space uncalibrated, interop index R03.
QByteArray withAdobeRgbExif(const QByteArray &jpeg)
{
    const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); };
    const auto be32 = [&](qint64 v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); };
    QByteArray tiff("MM\0\x2a", 4);
    tiff += be32(8);
    // IFD0 at 8: one entry (Exif pointer), next 0 -> 8 + 2 + 12 + 4 = 26
    tiff += be16(1) + be16(0x8769) + be16(4) + be32(1) + be32(26) + be32(0);
    // Exif IFD at 26: ColorSpace, Interop pointer -> 26 + 2 + 24 + 4 = 56
    tiff += be16(2) + be16(0xA001) + be16(3) + be32(1) + be16(0xFFFF) + be16(0) + be16(0xA005) + be16(4) +
            be32(1) + be32(56) + be32(0);
    // Interop IFD at 56: InteropIndex "R03"
    tiff += be16(1) + be16(0x0001) + be16(2) + be32(4) + QByteArray("R03\0", 4) + be32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + be16(int(payload.size()) + 2) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

struct Fixture {
    const char *name;
    QByteArray bytes;
    QString referenceProfile;
    Values values;
    int channels;
};

// Our conversion of every patch against transicc's conversion of its source value: CIEDE2000
// between the two sRGB results, mean and worst, printed per fixture.
TEST(ColourManagement, PatchesMatchTheReferenceConversion)
{
    for (const char *needed : {kAdobeRgb, kProPhoto, kPress})
        ASSERT_TRUE(QFile::exists(QString::fromLatin1(needed))) << needed;
    QTemporaryDir dir;
    const QString p3Path = dir.filePath(QStringLiteral("p3.icc"));
    const QString greyPath = dir.filePath(QStringLiteral("grau.icc"));
    ASSERT_TRUE(test::writeFile(p3Path, displayP3Profile()));
    ASSERT_TRUE(test::writeFile(greyPath, greyProfile()));
    const QByteArray adobe = test::readFile(QString::fromLatin1(kAdobeRgb));
    const QByteArray proPhoto = test::readFile(QString::fromLatin1(kProPhoto));
    const QByteArray press = test::readFile(QString::fromLatin1(kPress));
    const Values rgb = rgbPatches();

    const QByteArray rgbJpeg = test::jpegBytes(patchImage(rgb), 100);
    QImage wide = patchImage(rgb).convertToFormat(QImage::Format_RGBX64);
    wide.setColorSpace(QColorSpace::fromIccProfile(proPhoto));
    QByteArray tiff;
    {
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        ASSERT_TRUE(writer.write(wide));
    }
    QImage adobeImage = patchImage(rgb);
    adobeImage.setColorSpace(QColorSpace::fromIccProfile(adobe));
    // heif-enc codes with the BT.601 matrix, full range; the colour description is added by hand.
    QString log;
    const std::optional<test::CodedPicture> coded = test::codedPictureOf(
        test::heifEncoded(patchImage(rgb), {QStringLiteral("-q"), QStringLiteral("95")}, &log));
    ASSERT_TRUE(coded) << log.toStdString();
    test::HeifLayout p3Layout;
    p3Layout.tiles = {*coded};
    p3Layout.colr = test::nclxColour(12, 13, 6);
    const QByteArray p3Heic = test::heifAssembled(p3Layout);
    const QByteArray adobeAvif = test::heifEncoded(
        adobeImage, {QStringLiteral("-A"), QStringLiteral("-q"), QStringLiteral("95")}, &log);
    ASSERT_FALSE(adobeAvif.isEmpty()) << log.toStdString();

    const QString adobePath = QString::fromLatin1(kAdobeRgb), pressPath = QString::fromLatin1(kPress);
    const Fixture fixtures[] = {
        {"Display-P3-JPEG", test::withIccProfile(rgbJpeg, displayP3Profile()), p3Path, rgb, 3},
        {"Adobe-RGB-JPEG mit Profil", test::withIccProfile(rgbJpeg, adobe, 400), adobePath, rgb, 3},
        {"Adobe-RGB-JPEG nur EXIF (R03)", withAdobeRgbExif(rgbJpeg), adobePath, rgb, 3},
        {"CMYK-JPEG mit Profil", test::withIccProfile(cmykJpeg(cmykPatches(), false), press), pressPath,
         cmykPatches(), 4},
        {"CMYK-JPEG invertiert (Adobe)", test::withIccProfile(cmykJpeg(cmykPatches(), true), press),
         pressPath, cmykPatches(), 4},
        {"CMYK-JPEG ohne Profil", cmykJpeg(cmykPatches(), false), pressPath, cmykPatches(), 4},
        {"Graustufen-PNG mit Profil",
         pngWithProfile(patchImage(greyPatches(), QImage::Format_Grayscale8), greyProfile()), greyPath,
         greyPatches(), 1},
        {"16-Bit-TIFF ProPhoto", tiff, QString::fromLatin1(kProPhoto), rgb, 3},
        {"HEIC nclx Display P3", p3Heic, p3Path, rgb, 3},
        {"AVIF Adobe RGB (ICC)", adobeAvif, adobePath, rgb, 3},
    };
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        const QString source = dir.filePath(QStringLiteral("patches"));
        ASSERT_TRUE(test::writeFile(source, f.bytes));
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        const ConversionReport report = convertPicture(source, {{out, [](QSize s) { return s; }, 100}});
        ASSERT_TRUE(report.ok()) << report.error.toStdString();
        const QImage image(out);
        ASSERT_EQ(image.size(), QSize(kColumns * kPatch, kRows * kPatch));
        const auto reference = referenceSrgb(f.referenceProfile, f.values, f.channels);
        ASSERT_EQ(reference.size(), std::size_t(kPatches));
        double sum = 0, worst = 0;
        for (int i = 0; i < kPatches; ++i) {
            std::array<double, 3> ours{};
            const int cx = (i % kColumns) * kPatch + kPatch / 2, cy = (i / kColumns) * kPatch + kPatch / 2;
            for (int y = cy - 4; y < cy + 4; ++y)
                for (int x = cx - 4; x < cx + 4; ++x) {
                    const QRgb px = image.pixel(x, y);
                    ours[0] += qRed(px) / 64.0, ours[1] += qGreen(px) / 64.0, ours[2] += qBlue(px) / 64.0;
                }
            const double d = deltaE2000(labOfSrgb(ours), labOfSrgb(reference[std::size_t(i)]));
            sum += d;
            worst = std::max(worst, d);
        }
        const double mean = sum / kPatches;
        std::printf("ΔE2000 %-32s Mittel %.2f  Größtes %.2f\n", f.name, mean, worst);
        EXPECT_LE(mean, 1.0);
        EXPECT_LE(worst, 3.0);
    }
}

} // namespace
} // namespace vtm
