// SPDX-License-Identifier: GPL-3.0-or-later
#include "avifcodec.h"

#include <avif/avif.h>

#include <memory>

namespace vtm {
namespace {

// libavif's objects, each freed by its own function.
struct ImageFree {
    // Deleters for std::unique_ptr, so each libavif object is destroyed on every return path.
    void operator()(avifImage *p) const { avifImageDestroy(p); }
};
struct EncoderFree {
    void operator()(avifEncoder *p) const { avifEncoderDestroy(p); }
};
struct DecoderFree {
    void operator()(avifDecoder *p) const { avifDecoderDestroy(p); }
};
using ImagePtr = std::unique_ptr<avifImage, ImageFree>;
using EncoderPtr = std::unique_ptr<avifEncoder, EncoderFree>;
using DecoderPtr = std::unique_ptr<avifDecoder, DecoderFree>;

// Owns the encoder's output buffer and frees it when it leaves scope, also after a failed write;
// copying is deleted so the buffer is freed exactly once.
class OutputData {
public:
    OutputData() = default;
    OutputData(const OutputData &) = delete;
    OutputData &operator=(const OutputData &) = delete;
    ~OutputData() { avifRWDataFree(&data); }
    avifRWData data = AVIF_DATA_EMPTY;
};

QString reasonOf(avifResult result, const avifDiagnostics &diag)
{
    QString reason = QString::fromUtf8(avifResultToString(result));
    // A nonempty diagnostics message is added in parentheses after libavif's text for the result
    // code.
    if (diag.error[0])
        reason += QStringLiteral(" (") + QString::fromUtf8(diag.error) + u')';
    return reason;
}

QByteArray bytesOf(const avifRWData &data)
{
    // The QByteArray copies the bytes, so the result outlives the libavif buffer that OutputData
    // frees.
    return QByteArray(reinterpret_cast<const char *>(data.data), qsizetype(data.size));
}

} // namespace

QByteArray encodeAvif(const QImage &image, const AvifSettings &settings, const EmbeddedMetadata &metadata,
                      QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    // RGB888 is handed over as packed RGB. RGB32 lies in memory on little-endian machines as B, G,
    // R and an unused byte, hence BGRA with alpha ignored. Any other format is converted to RGB32
    // first.
    const bool packed = image.format() == QImage::Format_RGB888;
    const QImage rgb = packed || image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return fail(QStringLiteral("kein Bild zum Speichern"));

    // The image is 8-bit YUV 4:2:0; the RGB pixels are converted into it below.
    ImagePtr avif(
        avifImageCreate(uint32_t(rgb.width()), uint32_t(rgb.height()), 8, AVIF_PIXEL_FORMAT_YUV420));
    if (!avif)
        return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    // The pixels arrive in sRGB; say so, so that browsers show them unchanged.
    avif->colorPrimaries = AVIF_COLOR_PRIMARIES_BT709;
    avif->transferCharacteristics = AVIF_TRANSFER_CHARACTERISTICS_SRGB;
    // The matrix and full range given here also govern the RGB-to-YUV conversion below, so they
    // must be set before it.
    avif->matrixCoefficients = AVIF_MATRIX_COEFFICIENTS_BT601;
    avif->yuvRange = AVIF_RANGE_FULL;

    avifRGBImage pixels;
    avifRGBImageSetDefaults(&pixels, avif.get());
    pixels.format = packed ? AVIF_RGB_FORMAT_RGB : AVIF_RGB_FORMAT_BGRA;
    pixels.ignoreAlpha = AVIF_TRUE;
    // The encoder only reads the pixels, and `rgb` stays alive until the end of the function.
    pixels.pixels = const_cast<uint8_t *>(rgb.constBits()); // only read
    // rowBytes takes QImage's line length, padding included.
    pixels.rowBytes = uint32_t(rgb.bytesPerLine());
    if (const avifResult r = avifImageRGBToYUV(avif.get(), &pixels); r != AVIF_RESULT_OK)
        return fail(QString::fromUtf8(avifResultToString(r)));
    if (!metadata.exif.isEmpty())
        avifImageSetMetadataExif(avif.get(), reinterpret_cast<const uint8_t *>(metadata.exif.constData()),
                                 std::size_t(metadata.exif.size()));
    if (!metadata.xmp.isEmpty())
        avifImageSetMetadataXMP(avif.get(), reinterpret_cast<const uint8_t *>(metadata.xmp.constData()),
                                std::size_t(metadata.xmp.size()));

    EncoderPtr encoder(avifEncoderCreate());
    if (!encoder)
        return fail(QStringLiteral("der AVIF-Kodierer lässt sich nicht starten"));
    encoder->codecChoice =
        settings.encoder == AvifEncoder::Svt ? AVIF_CODEC_CHOICE_SVT : AVIF_CODEC_CHOICE_AOM;
    encoder->maxThreads = settings.threads;
    encoder->speed = settings.speed;
    // Setting the minimum and maximum quantizer to one value fixes the quality instead of leaving
    // it to the encoder.
    encoder->minQuantizer = encoder->maxQuantizer = settings.quantizer;
    // Codec options are passed in the order given, and their results are not checked.
    for (const auto &[key, value] : settings.codecOptions)
        avifEncoderSetCodecSpecificOption(encoder.get(), key.constData(), value.constData());
    OutputData out;
    if (const avifResult r = avifEncoderWrite(encoder.get(), avif.get(), &out.data); r != AVIF_RESULT_OK)
        return fail(reasonOf(r, encoder->diag));
    return bytesOf(out.data);
}

std::optional<ReadBackPicture> decodeAvif(const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    DecoderPtr decoder(avifDecoderCreate());
    ImagePtr avif(avifImageCreateEmpty());
    if (!decoder || !avif)
        return fail(QStringLiteral("der AVIF-Dekodierer lässt sich nicht starten"));
    if (const avifResult r = avifDecoderReadMemory(decoder.get(), avif.get(),
                                                   reinterpret_cast<const uint8_t *>(bytes.constData()),
                                                   std::size_t(bytes.size()));
        r != AVIF_RESULT_OK)
        return fail(reasonOf(r, decoder->diag));
    ReadBackPicture decoded;
    // RGB888 matches AVIF_RGB_FORMAT_RGB at depth 8, so libavif writes straight into the image's
    // buffer.
    decoded.image = QImage(int(avif->width), int(avif->height), QImage::Format_RGB888);
    if (decoded.image.isNull())
        return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    avifRGBImage pixels;
    avifRGBImageSetDefaults(&pixels, avif.get());
    pixels.format = AVIF_RGB_FORMAT_RGB;
    pixels.depth = 8;
    pixels.pixels = decoded.image.bits();
    // rowBytes uses the QImage's own line length, so padded rows are filled correctly.
    pixels.rowBytes = uint32_t(decoded.image.bytesPerLine());
    if (const avifResult r = avifImageYUVToRGB(avif.get(), &pixels); r != AVIF_RESULT_OK)
        return fail(QString::fromUtf8(avifResultToString(r)));
    // Exif and XMP are copied out before the decoder and image are destroyed; each stays empty
    // when the file carries none.
    decoded.metadata.exif = bytesOf(avif->exif);
    decoded.metadata.xmp = bytesOf(avif->xmp);
    return decoded;
}

QByteArray avifCodecVersion()
{
    char versions[256] = {};
    avifCodecVersions(versions);
    // The result reads "libavif/" and the library version, then the codec list libavif reports.
    return "libavif/" + QByteArray(avifVersion()) + " " + QByteArray(versions);
}

} // namespace vtm
