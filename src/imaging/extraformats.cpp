// SPDX-License-Identifier: GPL-3.0-or-later
#include "extraformats.h"

#include "encodedfile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace vtm {
namespace {

// Raise with every change of the table or the speeds below.
constexpr int kExtraFormatsRevision = 2;

// Measured with bench/imaging/formats.sh --sweep: for each JPEG quality the AVIF quantizer and
// WebP quality whose mean SSIM (luma, against the float Lanczos-3 reference of the quality bench)
// meets the JPEG's, interpolated between the sweep's points, for thumbnails 200 px high ("small")
// and copies 1024 px high ("large"). Large pictures need more: JPEG keeps their smooth areas
// better than a small picture's fine detail. Interpolated between rows, and between the two
// sizes on the logarithm of the pixel count; below 70 the rows run straight to the formats' worst
// ends, unmeasured.
//
// Small AVIF (aom speed 8), over 12 photos of the corpus:
//   JPEG 70: 0.9526, 85: 0.9717, 95: 0.9889; AVIF q8 0.9903, q16 0.9811, q24 0.9702, q32 0.9450
// Large AVIF (aom speed 9) and both WebP columns (method 4), over all 60 pictures of the corpus:
//   thumbnails JPEG 70: 0.9601, 85: 0.9768, 95: 0.9907
//              WebP 70 0.9644, 80 0.9750, 84 0.9804, 92 0.9899, 96 0.9933
//   copies     JPEG 70: 0.9662, 85: 0.9780, 95: 0.9885
//              AVIF q8 0.9873, q12 0.9830, q16 0.9790, q18 0.9770, q24 0.9707, q28 0.9630
//              WebP 70 0.9655, 80 0.9738, 84 0.9782, 88 0.9825, 92 0.9869, 96 0.9902
// (Small WebP at JPEG 70 and large AVIF at JPEG 95 lie just outside the sweep and are
// extrapolated.)
struct QualityRow {
    int jpeg;
    double avifSmall, avifLarge; // quantizer 0..63
    double webpSmall, webpLarge; // quality 0..100
};
constexpr QualityRow kQualityTable[] = {
    {0, 63, 63, 0, 0},          {70, 29.9, 26.3, 65.9, 70.8}, {85, 23.1, 17.0, 81.3, 83.8},
    {95, 9.3, 6.9, 92.9, 93.9}, {100, 0, 0, 100, 100},
};
// Up to a landscape thumbnail 200 px high the small column holds, from a portrait copy 1024 px
// high the large one.
constexpr double kSmallPixels = 300.0 * 200;
constexpr double kLargePixels = 683.0 * 1024;

// Encoder speeds, measured with the same bench over the corpus at JPEG quality 85. aom at speed
// 9 takes a third of the time of speed 8 for the same bytes on copies (0.628x the JPEG's at equal
// SSIM), which is most of the run's extra time; on thumbnails speed 9 costs a quarter more bytes
// (0.68x against 0.55x) and saves little time, so they keep speed 8.
// Tried and left (formats.sh --avif-option, --avif-speed): below speed 8 aom leaves its fast
// mode decision; speed 7 or 6 give 0.58x on copies and about 0.48x on thumbnails at equal SSIM
// but take 9 to 13 times as long (speed 6 on thumbnails alone puts the AVIF gallery at 2.06x the
// JPEG one). At speeds 8 and 9 tune=ssim, deltaq-mode, aq-mode, enable-restoration and
// enable-cdef change nothing; enable-qm and sharpness trade bytes for SSIM at no gain;
// enable-chroma-deltaq saves 0.2 %. SVT-AV1 1.4 refuses odd widths in 4:2:0.
constexpr int kAvifSpeedSmall = 8;
constexpr int kAvifSpeedLarge = 9;
constexpr double kAvifSpeedSwitchPixels = 2.0e5; // about halfway between the two sizes
constexpr int kWebpMethod = 4;

double between(double a, double b, double t)
{
    return a + t * (b - a);
}

struct Qualities {
    double avif, webp;
};

// The table's values at `jpeg` for a picture of `size`, interpolated.
Qualities qualitiesFor(int jpeg, QSize size)
{
    jpeg = std::clamp(jpeg, 0, 100);
    const auto *upper = std::lower_bound(std::begin(kQualityTable), std::end(kQualityTable), jpeg,
                                         [](const QualityRow &r, int q) { return r.jpeg < q; });
    const QualityRow &lower = upper == std::begin(kQualityTable) ? *upper : *(upper - 1);
    const double t = upper->jpeg == lower.jpeg ? 0 : double(jpeg - lower.jpeg) / (upper->jpeg - lower.jpeg);
    const double pixels = std::max(1.0, double(size.width()) * size.height());
    const double large =
        std::clamp(std::log(pixels / kSmallPixels) / std::log(kLargePixels / kSmallPixels), 0.0, 1.0);
    const double avif = between(between(lower.avifSmall, upper->avifSmall, t),
                                between(lower.avifLarge, upper->avifLarge, t), large);
    const double webp = between(between(lower.webpSmall, upper->webpSmall, t),
                                between(lower.webpLarge, upper->webpLarge, t), large);
    return {avif, webp};
}

} // namespace

QString extraFormatSuffix(ExtraFormat format)
{
    return format == ExtraFormat::Avif ? QStringLiteral(".avif") : QStringLiteral(".webp");
}

QString extraFormatType(ExtraFormat format)
{
    return format == ExtraFormat::Avif ? QStringLiteral("image/avif") : QStringLiteral("image/webp");
}

AvifSettings avifSettingsFor(int jpegQuality, QSize size)
{
    AvifSettings s;
    s.quantizer = int(std::lround(qualitiesFor(jpegQuality, size).avif));
    s.speed =
        double(size.width()) * size.height() < kAvifSpeedSwitchPixels ? kAvifSpeedSmall : kAvifSpeedLarge;
    return s;
}

WebpSettings webpSettingsFor(int jpegQuality, QSize size)
{
    WebpSettings s;
    s.quality = float(qualitiesFor(jpegQuality, size).webp);
    s.method = kWebpMethod;
    return s;
}

bool writeExtraOutput(const QImage &image, const ExtraOutput &output, int jpegQuality,
                      const EmbeddedMetadata &metadata, QString *error)
{
    const EncoderSettings settings = output.settings ? *output.settings
                                     : output.format == ExtraFormat::Avif
                                         ? EncoderSettings(avifSettingsFor(jpegQuality, image.size()))
                                         : EncoderSettings(webpSettingsFor(jpegQuality, image.size()));
    QString reason;
    const QByteArray bytes = std::visit(
        [&](const auto &s) {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, AvifSettings>)
                return encodeAvif(image, s, metadata, &reason);
            else
                return encodeWebp(image, s, metadata, &reason);
        },
        settings);
    if (bytes.isEmpty() || !saveEncodedFile(output.path, {bytes}, &reason)) {
        if (error)
            *error =
                QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(output.path, reason);
        return false;
    }
    return true;
}

QByteArray extraFormatsVersion()
{
    return "vtm-formats/" + QByteArray::number(kExtraFormatsRevision) + ' ' + avifCodecVersion() + ' ' +
           webpCodecVersion();
}

} // namespace vtm
