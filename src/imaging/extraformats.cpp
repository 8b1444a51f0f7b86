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
constexpr int kExtraFormatsRevision = 1;

// Measured with bench/imaging/formats.sh --sweep over 12 photos of the corpus (aom speed 8, WebP
// method 4): for each JPEG quality the AVIF quantizer and WebP quality whose mean SSIM (luma,
// against the float Lanczos-3 reference of the quality bench) meets the JPEG's, interpolated
// between the sweep's points, for thumbnails 200 px high ("small") and copies 1024 px high
// ("large"). Large pictures need more: JPEG keeps their smooth areas better than a small
// picture's fine detail. Mean SSIM of the sweep (thumbnails / copies):
//   JPEG 70: 0.9526 / 0.9697   JPEG 85: 0.9717 / 0.9803   JPEG 95: 0.9889 / 0.9899
//   AVIF q8 0.9903 / 0.9886, q16 0.9811 / 0.9800, q24 0.9702 / 0.9709, q32 0.9450 / 0.9531
//   WebP 70 0.9593 / 0.9641, 80 0.9719 / 0.9735, 88 0.9836 / 0.9837, 96 0.9924 / 0.9914
// (JPEG 70 small WebP and JPEG 95 large AVIF lie just outside the sweep and are extrapolated;
// below 70 the rows run straight to the formats' worst ends, unmeasured.) Between rows, and
// between the two sizes on the logarithm of the pixel count, the values are interpolated.
struct QualityRow {
    int jpeg;
    double avifSmall, avifLarge; // quantizer 0..63
    double webpSmall, webpLarge; // quality 0..100
};
constexpr QualityRow kQualityTable[] = {
    {0, 63, 63, 0, 0},          {70, 29.9, 24.6, 64.7, 76.0}, {85, 23.1, 15.7, 79.8, 85.4},
    {95, 9.3, 6.8, 92.2, 94.2}, {100, 0, 0, 100, 100},
};
// Up to a landscape thumbnail 200 px high the small column holds, from a portrait copy 1024 px
// high the large one.
constexpr double kSmallPixels = 300.0 * 200;
constexpr double kLargePixels = 683.0 * 1024;

// Encoder speeds (measured with the same bench).
constexpr int kAvifSpeed = 8;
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
    s.speed = kAvifSpeed;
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
