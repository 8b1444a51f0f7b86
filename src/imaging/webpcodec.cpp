// SPDX-License-Identifier: GPL-3.0-or-later
#include "webpcodec.h"

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <memory>

namespace vtm {
namespace {

// libwebp's objects, each freed by its own function.
class Picture {
public:
    // Init fails when the linked libwebp does not match the headers' ABI, and ok() reports this.
    // The destructor frees whatever buffers an import allocated, even after a failed encode.
    Picture() { m_ok = WebPPictureInit(&pic); }
    Picture(const Picture &) = delete;
    Picture &operator=(const Picture &) = delete;
    ~Picture() { WebPPictureFree(&pic); }
    bool ok() const { return m_ok; }
    WebPPicture pic;

private:
    bool m_ok = false;
};

// Collects the encoder's output in one growing block. Clear frees that block, so the bytes must be
// copied out before the writer goes out of scope.
class MemoryWriter {
public:
    MemoryWriter() { WebPMemoryWriterInit(&writer); }
    MemoryWriter(const MemoryWriter &) = delete;
    MemoryWriter &operator=(const MemoryWriter &) = delete;
    ~MemoryWriter() { WebPMemoryWriterClear(&writer); }
    WebPMemoryWriter writer;
};

// Owns the block that WebPMuxAssemble allocates for the finished file.
class OwnedData {
public:
    OwnedData() { WebPDataInit(&data); }
    OwnedData(const OwnedData &) = delete;
    OwnedData &operator=(const OwnedData &) = delete;
    ~OwnedData() { WebPDataClear(&data); }
    WebPData data;
};

struct MuxFree {
    void operator()(WebPMux *p) const { WebPMuxDelete(p); }
};
struct DemuxFree {
    void operator()(WebPDemuxer *p) const { WebPDemuxDelete(p); }
};
// Frees the pixel buffer returned by WebPDecodeRGB.
struct PixelsFree {
    void operator()(uint8_t *p) const { WebPFree(p); }
};

// Turns libwebp's encoder error codes into the reason the user is shown. Both out-of-memory codes
// share one text, and any other code keeps its number in the message.
QString encodingReason(WebPEncodingError code)
{
    switch (code) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
        return QStringLiteral("der Arbeitsspeicher reicht nicht");
    case VP8_ENC_ERROR_BAD_DIMENSION:
        return QStringLiteral("WebP fasst höchstens %1 Pixel in jeder Richtung").arg(WEBP_MAX_DIMENSION);
    default:
        return QStringLiteral("Fehler %1 des WebP-Kodierers").arg(int(code));
    }
}

// A non-owning view of the array's bytes. The QByteArray must outlive every use of it.
WebPData viewOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// Index 1 asks for the first chunk of that kind, because libwebp counts chunks from 1. An absent
// chunk gives an empty array. The iterator is released in both cases.
QByteArray chunk(WebPDemuxer *demux, const char *fourcc)
{
    WebPChunkIterator it;
    QByteArray bytes;
    if (WebPDemuxGetChunk(demux, fourcc, 1, &it))
        bytes = QByteArray(reinterpret_cast<const char *>(it.chunk.bytes), qsizetype(it.chunk.size));
    WebPDemuxReleaseChunkIterator(&it);
    return bytes;
}

} // namespace

QByteArray encodeWebp(const QImage &image, const WebpSettings &settings, const EmbeddedMetadata &metadata,
                      QString *error)
{
    // The empty array is the failure signal, and the reason is stored only when the caller asked
    // for one.
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    // RGB888 is imported directly with its padded stride. RGB32 is imported as BGRX, its byte
    // order in memory on a little-endian machine. Every other format is converted to RGB32 first.
    const bool packed = image.format() == QImage::Format_RGB888;
    const QImage rgb = packed || image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return fail(QStringLiteral("kein Bild zum Speichern"));
    // This is checked before encoding so that the reason names the limit.
    if (rgb.width() > WEBP_MAX_DIMENSION || rgb.height() > WEBP_MAX_DIMENSION)
        return fail(encodingReason(VP8_ENC_ERROR_BAD_DIMENSION));

    WebPConfig config;
    if (!WebPConfigInit(&config))
        return fail(QStringLiteral("der WebP-Kodierer lässt sich nicht starten"));
    // WebPValidateConfig rejects a quality outside 0..100 or a method outside 0..6.
    config.quality = settings.quality;
    config.method = settings.method;
    if (!WebPValidateConfig(&config))
        return fail(QStringLiteral("ungültige WebP-Einstellungen"));
    Picture picture;
    if (!picture.ok())
        return fail(QStringLiteral("der WebP-Kodierer lässt sich nicht starten"));
    // The size must be set before import, because the import allocates the picture's planes at
    // that size.
    picture.pic.width = rgb.width();
    picture.pic.height = rgb.height();
    const int imported = packed
                             ? WebPPictureImportRGB(&picture.pic, rgb.constBits(), int(rgb.bytesPerLine()))
                             : WebPPictureImportBGRX(&picture.pic, rgb.constBits(), int(rgb.bytesPerLine()));
    if (!imported)
        return fail(encodingReason(picture.pic.error_code));
    MemoryWriter out;
    // WebPMemoryWrite appends each piece of output to the writer passed through custom_ptr.
    picture.pic.writer = WebPMemoryWrite;
    picture.pic.custom_ptr = &out.writer;
    if (!WebPEncode(&config, &picture.pic))
        return fail(encodingReason(picture.pic.error_code));
    // The bytes are copied here because the writer frees its memory when the function returns.
    const QByteArray plain(reinterpret_cast<const char *>(out.writer.mem), qsizetype(out.writer.size));
    // Without metadata, the simple file form that the encoder wrote is the result.
    if (metadata.exif.isEmpty() && metadata.xmp.isEmpty())
        return plain;

    // Metadata needs the extended file form, which the muxer writes.
    std::unique_ptr<WebPMux, MuxFree> mux(WebPMuxNew());
    // Copy flag 0 makes the muxer refer to plain's bytes without copying them. This holds only
    // while plain lives, which lasts until assembly.
    const WebPData bitstream = viewOf(plain);
    if (!mux || WebPMuxSetImage(mux.get(), &bitstream, 0) != WEBP_MUX_OK)
        return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    // The fourccs are four bytes each, which is why "XMP " ends in a space. Empty blocks are
    // skipped, so a file may carry just one of the two.
    for (const auto &[fourcc, block] :
         {std::pair{"EXIF", &metadata.exif}, std::pair{"XMP ", &metadata.xmp}}) {
        const WebPData data = viewOf(*block);
        if (!block->isEmpty() && WebPMuxSetChunk(mux.get(), fourcc, &data, 0) != WEBP_MUX_OK)
            return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    }
    OwnedData assembled;
    // Assembly writes a new block owned by `assembled`. That block is copied into the QByteArray
    // before it is cleared.
    if (WebPMuxAssemble(mux.get(), &assembled.data) != WEBP_MUX_OK)
        return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    return QByteArray(reinterpret_cast<const char *>(assembled.data.bytes), qsizetype(assembled.data.size));
}

std::optional<ReadBackPicture> decodeWebp(const QByteArray &bytes, QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const WebPData data = viewOf(bytes);
    // The demuxer rejects bytes that are not a WebP file, and it gives access to the metadata
    // chunks. The pixels are decoded separately.
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemux(&data));
    if (!demux)
        return fail(QStringLiteral("keine WebP-Datei"));
    int width = 0, height = 0;
    std::unique_ptr<uint8_t, PixelsFree> pixels(WebPDecodeRGB(data.bytes, data.size, &width, &height));
    if (!pixels)
        return fail(QStringLiteral("beschädigte WebP-Datei"));
    ReadBackPicture decoded;
    // copy() detaches the image from libwebp's buffer, which is freed when `pixels` goes out of
    // scope. A null copy means the allocation failed.
    decoded.image = QImage(pixels.get(), width, height, 3 * width, QImage::Format_RGB888).copy();
    if (decoded.image.isNull())
        return fail(QStringLiteral("der Arbeitsspeicher reicht nicht"));
    decoded.metadata.exif = chunk(demux.get(), "EXIF");
    decoded.metadata.xmp = chunk(demux.get(), "XMP ");
    return decoded;
}

QByteArray webpCodecVersion()
{
    // The version is packed as major in bits 16 and up, minor in bits 8..15, and revision in bits
    // 0..7.
    const int v = WebPGetEncoderVersion();
    return "libwebp/" + QByteArray::number(v >> 16) + '.' + QByteArray::number((v >> 8) & 0xFF) + '.' +
           QByteArray::number(v & 0xFF);
}

} // namespace vtm
