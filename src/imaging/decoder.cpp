// SPDX-License-Identifier: GPL-3.0-or-later
#include "decoder.h"

#include "embeddedprofile.h"
#include "heif.h"
#include "jpegheader.h"
#include "jpegstream.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <memory>
#include <mutex>

namespace vtm {
namespace {

// `error` may be null when the caller wants no message.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString damaged(const QString &path, const QString &detail)
{
    return QStringLiteral("Die Grafik \"%1\" ist beschädigt und kann nicht gelesen werden (%2).")
        .arg(path, detail);
}

QString outOfMemory(const QString &path)
{
    return QStringLiteral("Für die Grafik \"%1\" reicht der Arbeitsspeicher nicht.").arg(path);
}

// The segments before the first scan (colour profile, Adobe marker), read as far as they go.
std::optional<JpegHeader> readJpegSegments(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(
            error,
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // Only a complete parse is used. Any other status is reported as a damaged file header,
    // without decoding.
    const JpegHeader jh = parseJpegHeader(readJpegHead(file, true), true);
    if (jh.status == JpegHeader::Status::Complete)
        return jh;
    setError(error, damaged(path, QStringLiteral("fehlerhafter Dateikopf")));
    return std::nullopt;
}

bool decodeJpeg(const QString &path, const PictureHeader &header, QSize minimum, PictureRows &rows,
                SharedColourTransform *colour, QString *error)
{
    const std::optional<JpegHeader> jh = readJpegSegments(path, error);
    if (!jh)
        return false;
    // Four components are taken as CMYK. The Adobe marker selects the inverted form, and the
    // transform is handed to the stream decoder so that the rows come out in sRGB already.
    const bool cmyk = jh->components == 4;
    const PictureColour described{jh->iccProfile, std::nullopt, jh->exifAdobeRgb};
    const SharedColourTransform cmykColour =
        cmyk ? transformToSrgb(described, jh->adobeMarker ? PixelForm::Cmyk8Inverted : PixelForm::Cmyk8)
             : nullptr;
    // Reduced by 1, 2, 4 or 8, as jpegReduction chooses from the stored size and the minimum.
    const JpegStreamResult decoded = decodeJpegFile(path, jpegReduction(header.storedSize, minimum),
                                                    jh->adobeMarker, cmykColour.get(), rows);
    // Each failure status gets its own German reason and ends the decode with false.
    switch (decoded.status) {
    case JpegStreamResult::Status::Decoded:
        break;
    case JpegStreamResult::Status::CannotOpen:
        setError(error, QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(path));
        return false;
    case JpegStreamResult::Status::Damaged:
        setError(error, damaged(path, decoded.detail));
        return false;
    case JpegStreamResult::Status::Truncated:
        setError(error, QStringLiteral("Die Grafik \"%1\" ist unvollständig: die Datei endet mitten "
                                       "in den Bilddaten.")
                            .arg(path));
        return false;
    case JpegStreamResult::Status::OutOfMemory:
        setError(error, outOfMemory(path));
        return false;
    }
    // Only RGB files hand the caller a transform. CMYK rows were converted while decoding, so
    // `colour` stays null as decodePictureRows left it.
    if (colour && !cmyk)
        *colour = transformToSrgb(described, PixelForm::Rgb8);
    return true;
}

// Hands on the rows of a picture Qt decoded, as RGB888. JPEG has no transparency: transparent
// parts are laid on white, not on black.
bool fromQImage(const QString &path, QImage image, PictureRows &rows, SharedColourTransform *colour,
                QString *error, const QByteArray &format)
{
    // The profile read from the file comes first. Qt's colour space is used only when the file
    // yields none, which is always the case for formats other than PNG and WebP.
    if (colour) {
        // Qt keeps only the profiles it understands; grey ones are read from the file.
        QByteArray icc = embeddedIccProfile(path, format);
        if (icc.isEmpty())
            icc = image.colorSpace().iccProfile();
        *colour = transformToSrgb(PictureColour{icc, std::nullopt, false}, PixelForm::Rgb8);
    }
    // Any other format becomes 32-bit, so that each pixel below is read as one QRgb. Alpha is kept
    // only when the picture has it.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // A failed conversion gives a null image and is reported as lack of memory, like a failing
    // begin().
    if (image.isNull() || !rows.begin(image.size())) {
        setError(error, outOfMemory(path));
        return false;
    }
    const bool alpha = image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *d = rows.nextRow();
        // Each pixel becomes three bytes, red, green and blue, in the row `rows` hands out.
        for (int x = 0; x < image.width(); ++x, d += 3) {
            const QRgb c = line[x];
            const int a = alpha ? qAlpha(c) : 255;
            // Mixes with white and rounds. For example, a=0 gives (65025+127)/255 = 255, a=255
            // gives v back, and v=0 with a=128 gives (32385+127)/255 = 127.
            const auto blend = [a](int v) { return uchar((v * a + 255 * (255 - a) + 127) / 255); };
            d[0] = blend(qRed(c));
            d[1] = blend(qGreen(c));
            d[2] = blend(qBlue(c));
        }
        rows.rowDone();
    }
    return true;
}

bool decodeQtJpeg(const QString &path, const PictureHeader &header, QSize minimum, PictureRows &rows,
                  SharedColourTransform *colour, QString *error)
{
    // Qt's JPEG reader scales by 1/2, 1/4 or 1/8 and resizes to the asked size afterwards.
    const int d = jpegReduction(header.storedSize, minimum);
    // Rounded up like the DCT scaling. For example, 4000x3000 with a minimum of 900x700 gives d=4
    // and 1000x750.
    const QSize scaled((header.storedSize.width() + d - 1) / d, (header.storedSize.height() + d - 1) / d);
    QImageReader reader(path, "jpeg");
    // Rows stay in the stored orientation, as decodePictureRows promises. Turning upright is left
    // to orientUpright.
    reader.setAutoTransform(false);
    if (scaled != header.storedSize)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, damaged(path, reader.errorString()));
        return false;
    }
    return fromQImage(path, std::move(image), rows, colour, error, "jpeg");
}

bool decodeWithQt(const QString &path, PictureRows &rows, SharedColourTransform *colour, QString *error)
{
    // Raises Qt's allocation limit before the first read, so large pictures are not refused.
    admitLargePictures();
    QImageReader reader(path);
    // The reader goes by the file's content rather than its extension.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, damaged(path, reader.errorString()));
        return false;
    }
    return fromQImage(path, std::move(image), rows, colour, error, reader.format());
}

bool decodeHeif(const QString &path, PictureRows &rows, SharedColourTransform *colour, QString *error)
{
    QString detail;
    const std::optional<heif::PrimaryPicture> picture = heif::PrimaryPicture::open(path, &detail);
    SharedColourTransform needed;
    if (!picture || !picture->decode(rows, &needed, &detail)) {
        // The HEIF reader reports lack of memory only through this exact text. Every other detail
        // counts as damage.
        setError(error, detail == QLatin1String("out of memory") ? outOfMemory(path) : damaged(path, detail));
        return false;
    }
    // The transform is handed on only when the caller asked for one.
    if (colour)
        *colour = std::move(needed);
    return true;
}

// The whole picture in the caller's memory.
class WholePicture final : public PictureRows {
public:
    // Keeps a reference to the caller's buffer, which must outlive this object. The image's pixels
    // live in that buffer.
    explicit WholePicture(ScratchBuffer &memory) : m_memory(memory) {}
    bool begin(QSize size) override
    {
        image = rgbImageIn(m_memory, size);
        return !image.isNull();
    }
    // Returns the scanline of the row being filled. Each row is handed on once, and rowDone
    // advances to the next.
    uchar *nextRow() override { return image.scanLine(m_y); }
    void rowDone() override { ++m_y; }
    // True only when exactly as many rows arrived as the image is high.
    bool complete() const { return !image.isNull() && m_y == image.height(); }

    QImage image;

private:
    ScratchBuffer &m_memory;
    int m_y = 0;
};

} // namespace

void admitLargePictures()
{
    // call_once makes the limit check run once even when several threads decode at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        // Eight bytes per pixel, which is RGBA64, taken in MiB with one added. The limit is only
        // ever raised, and a limit of 0 (no limit) is left alone.
        constexpr int neededMb = int(kMaxPicturePixels * 8 / (1024 * 1024)) + 1;
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < neededMb)
            QImageReader::setAllocationLimit(neededMb);
    });
}

int jpegReduction(QSize stored, QSize minimum)
{
    // Only 1/2, 1/4 and 1/8: the other reduced transforms (3/8, 5/8, ...) sample unevenly within
    // each block and visibly lose detail.
    int best = 1;
    // Sizes shrink as d grows, so the last d that still covers the minimum is the largest one. For
    // example, 4000x3000 with a minimum of 900x700 passes 2 and 4 but not 8 (500x375), giving 4. A
    // minimum larger than the stored size leaves 1.
    for (int d : {2, 4, 8}) {
        if ((stored.width() + d - 1) / d >= minimum.width() &&
            (stored.height() + d - 1) / d >= minimum.height())
            best = d;
    }
    return best;
}

bool decodePictureRows(const QString &path, const PictureHeader &header, QSize minimumStoredSize,
                       PictureRows &rows, SharedColourTransform *colour, QString *error,
                       JpegDecoder jpegDecoder)
{
    // Cleared first, so that every failing path leaves no transform behind.
    if (colour)
        *colour = nullptr;
    // HEIF and AVIF go to their own reader, and every format other than JPEG goes to Qt.
    if (header.format == "heif" || header.format == "avif")
        return decodeHeif(path, rows, colour, error);
    if (header.format != "jpeg")
        return decodeWithQt(path, rows, colour, error);
    if (jpegDecoder == JpegDecoder::QtReader)
        return decodeQtJpeg(path, header, minimumStoredSize, rows, colour, error);
    return decodeJpeg(path, header, minimumStoredSize, rows, colour, error);
}

std::optional<DecodedPicture> decodePicture(const QString &path, const PictureHeader &header,
                                            QSize minimumStoredSize, ScratchBuffer &memory, QString *error,
                                            JpegDecoder jpegDecoder)
{
    WholePicture whole(memory);
    DecodedPicture out{header, {}, {}};
    if (!decodePictureRows(path, header, minimumStoredSize, whole, &out.colour, error, jpegDecoder))
        return std::nullopt;
    // A decoder that reports success but hands on too few rows is refused.
    if (!whole.complete()) {
        setError(error, damaged(path, QStringLiteral("zu wenige Bildzeilen")));
        return std::nullopt;
    }
    // The image moves out, but its pixels stay in `memory` until that buffer is reserved again.
    out.image = std::move(whole.image);
    return out;
}

QImage orientUpright(const QImage &image, int orientation)
{
    // Orientations 5 and 7 are the transposed ones, a rotation followed by a mirror. Any value
    // outside 2..8 leaves the image as it is.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace vtm
