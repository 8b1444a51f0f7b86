// SPDX-License-Identifier: GPL-3.0-or-later
#include "colourfixtures.h"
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

using test::cmykJpeg;
using test::cmykPatches;
using test::displayP3Profile;
using test::greyPatches;
using test::greyProfile;
using test::kAdobeRgb;
using test::kColumns;
using test::kPatch;
using test::kPatches;
using test::kPress;
using test::kProPhoto;
using test::kRows;
using test::patchImage;
using test::pngWithProfile;
using test::rgbPatches;
using test::Values;
using test::withAdobeRgbExif;

// --- reference: lcms2's own transicc, one process per fixture ----------------------------------

std::vector<std::array<double, 3>> referenceSrgb(const QString &profile, const Values &values, int channels)
{
    // transicc converts each source value from the given profile to its built-in sRGB with intent
    // 0. Its output becomes the reference that the test's own conversion is measured against.
    QProcess transicc;
    transicc.start(QStringLiteral("transicc"),
                   {QStringLiteral("-i"), profile, QStringLiteral("-o"), QStringLiteral("*sRGB"),
                    QStringLiteral("-t0"), QStringLiteral("-n")});
    // Each patch becomes one input line, with its channel values separated by spaces. Closing the
    // write channel then lets transicc finish.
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
    // Only lines with exactly three numbers are kept, so blank or other lines drop out, and each
    // value is clamped to 0..255. The caller checks that one result came back per patch.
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

// Converts 8-bit sRGB to its linear values, then to XYZ relative to the D65 white, then to CIELAB.
// For example, 255, 255, 255 gives linear 1, 1, 1 and X, Y and Z of about 1, so L is 100 and a and
// b are about 0.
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
    // 216/24389 (about 0.008856) is the CIELAB threshold below which the cube root is replaced by
    // the linear part with slope 24389/27 (about 903.3).
    const auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// CIEDE2000 difference with all weighting factors 1. The a axis is scaled by 1 + G, chroma and hue
// are taken from that, the differences are weighted by SL, SC and SH, and RT adds the rotation
// term.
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
    // The hue is in degrees within 0..360, and 0 for a colour with no chroma.
    const auto hue = [&](double b, double a) {
        if (a == 0 && b == 0)
            return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    const double dl = q.l - p.l, dc = c2p - c1p;
    double dh = 0;
    // The hue difference only counts when both chromas are nonzero. It is wrapped into -180..180
    // so that 350° against 10° gives 20°, not -340°.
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
    // When the hues lie more than 180° apart, the sum is shifted by 360 before halving. For
    // example, 350 and 10 sum to 360, which is not below 360, so it drops to 0 and the mean hue is
    // 0° rather than 180°.
    if (c1p * c2p != 0) {
        if (std::abs(h1 - h2) > 180)
            hm += hm < 360 ? 360 : -360;
        hm /= 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cmp, sh = 1 + 0.015 * cmp * t;
    // RT rotates the comparison in the blue region: the sine term peaks near a mean hue of 275°
    // and fades away from it.
    const double rt = -2 * std::sqrt(std::pow(cmp, 7) / (std::pow(cmp, 7) + std::pow(25.0, 7))) *
                      std::sin(rad(60 * std::exp(-std::pow((hm - 275) / 25, 2))));
    return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dc / sc) * (dH / sh));
}

// A fixture pairs the source file's bytes with the profile transicc reads them through, the
// per-patch source values, and how many channels each value has.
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

    // Quality 100 keeps JPEG loss out of the measured difference as far as possible.
    const QByteArray rgbJpeg = test::jpegBytes(patchImage(rgb), 100);
    // The 16-bit RGBX64 copy, tagged with the ProPhoto profile, is written as TIFF to test a wide
    // gamut at high bit depth.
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
        // Every fixture is written to the same path, overwriting the one before.
        const QString source = dir.filePath(QStringLiteral("patches"));
        ASSERT_TRUE(test::writeFile(source, f.bytes));
        const QString out = dir.filePath(QStringLiteral("out.jpg"));
        // The size function returns the source size unchanged and quality is 100, so the patches
        // stay where the reference values expect them.
        const ConversionReport report = convertPicture(source, {{out, [](QSize s) { return s; }, 100}});
        ASSERT_TRUE(report.ok()) << report.error.toStdString();
        const QImage image(out);
        ASSERT_EQ(image.size(), QSize(kColumns * kPatch, kRows * kPatch));
        const auto reference = referenceSrgb(f.referenceProfile, f.values, f.channels);
        ASSERT_EQ(reference.size(), std::size_t(kPatches));
        double sum = 0, worst = 0;
        for (int i = 0; i < kPatches; ++i) {
            std::array<double, 3> ours{};
            // This is the centre of patch i, with patches laid out row by row, kColumns to a row.
            // The 8 × 8 block around it is averaged, each of its 64 pixels adding a sixty-fourth,
            // which evens out JPEG noise.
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
        // The mean difference may be at most 1 and the worst single patch at most 3.
        EXPECT_LE(mean, 1.0);
        EXPECT_LE(worst, 3.0);
    }
}

} // namespace
} // namespace vtm
