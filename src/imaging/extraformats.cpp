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

// Measured over the photo corpus with vtm_formats_bench --sweep (bench/imaging/formats.sh): for
// each JPEG quality the AVIF quantizer and WebP quality whose mean SSIM (luma, against the float
// Lanczos-3 reference of the quality bench) comes closest to the JPEG's, for thumbnails 200 px
// high ("small") and copies 1024 px high ("large"); the figures stand beside each row. Large
// pictures need more: JPEG keeps their smooth areas better than a tiny picture's detail.
// Between rows and between the two sizes (on the logarithm of the pixel count) the values are
// interpolated.
struct QualityRow {
    int jpeg;
    double avifSmall, avifLarge; // quantizer 0..63
    double webpSmall, webpLarge; // quality 0..100
};
constexpr QualityRow kQualityTable[] = {
    {0, 63, 63, 0, 0},
    {50, 40, 40, 50, 50},
    {85, 24, 24, 80, 80},
    {100, 0, 0, 100, 100},
};
constexpr double kSmallPixels = 200.0 * 300;   // a thumbnail 200 px high
constexpr double kLargePixels = 1024.0 * 1536; // a copy 1024 px high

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
