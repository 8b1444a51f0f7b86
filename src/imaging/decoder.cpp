#include "decoder.h"

#include "jpegheader.h"
#include "jpegstream.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <memory>
#include <mutex>

namespace vtm {
namespace {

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

// Qt refuses images above its allocation limit; our own pixel limit is checked on the header
// before, so let Qt allocate what that limit admits (RGBA64 at most).
void admitLargePictures()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr int neededMb = int(kMaxPicturePixels * 8 / (1024 * 1024)) + 1;
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < neededMb)
            QImageReader::setAllocationLimit(neededMb);
    });
}

QColorSpace nonSrgb(const QColorSpace &cs)
{
    if (!cs.isValid() || cs == QColorSpace(QColorSpace::SRgb))
        return {};
    return cs;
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
    QByteArray head;
    for (;;) {
        const QByteArray more = file.read(std::max<qint64>(head.size(), 64 * 1024));
        head += more;
        const JpegHeader jh = parseJpegHeader(head, true);
        if (jh.status == JpegHeader::Status::Complete)
            return jh;
        if (jh.status != JpegHeader::Status::NeedMore || more.isEmpty())
            break;
    }
    setError(error, damaged(path, QStringLiteral("fehlerhafter Dateikopf")));
    return std::nullopt;
}

std::optional<DecodedPicture> decodeJpeg(const QString &path, const PictureHeader &header, QSize minimum,
                                         ScratchBuffer &memory, QString *error)
{
    const std::optional<JpegHeader> jh = readJpegSegments(path, error);
    if (!jh)
        return std::nullopt;
    JpegStreamResult decoded =
        decodeJpegFile(path, jpegReduction(header.storedSize, minimum), jh->adobeMarker, memory);
    switch (decoded.status) {
    case JpegStreamResult::Status::Decoded:
        break;
    case JpegStreamResult::Status::CannotOpen:
        setError(error, QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(path));
        return std::nullopt;
    case JpegStreamResult::Status::Damaged:
        setError(error, damaged(path, decoded.detail));
        return std::nullopt;
    case JpegStreamResult::Status::Truncated:
        setError(error, QStringLiteral("Die Grafik \"%1\" ist unvollständig: die Datei endet mitten "
                                       "in den Bilddaten.")
                            .arg(path));
        return std::nullopt;
    case JpegStreamResult::Status::OutOfMemory:
        setError(error, outOfMemory(path));
        return std::nullopt;
    }
    const bool cmyk = jh->components == 4;
    DecodedPicture out{header, std::move(decoded.image), {}};
    if (!cmyk && !jh->iccProfile.isEmpty())
        out.colorSpace = nonSrgb(QColorSpace::fromIccProfile(jh->iccProfile));
    return out;
}

// Copies a picture Qt decoded into the worker's memory as RGB888. JPEG has no transparency:
// transparent parts are laid on white, not on black. Row by row, so that a large picture is
// not held a third time.
std::optional<DecodedPicture> fromQImage(const QString &path, const PictureHeader &header, QImage image,
                                         ScratchBuffer &memory, QString *error)
{
    const QColorSpace colorSpace = nonSrgb(image.colorSpace());
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    DecodedPicture out{header, rgbImageIn(memory, image.size()), colorSpace};
    if (image.isNull() || out.image.isNull()) {
        setError(error, outOfMemory(path));
        return std::nullopt;
    }
    const bool alpha = image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *d = out.image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, d += 3) {
            const QRgb c = line[x];
            const int a = alpha ? qAlpha(c) : 255;
            const auto blend = [a](int v) { return uchar((v * a + 255 * (255 - a) + 127) / 255); };
            d[0] = blend(qRed(c));
            d[1] = blend(qGreen(c));
            d[2] = blend(qBlue(c));
        }
    }
    return out;
}

std::optional<DecodedPicture> decodeQtJpeg(const QString &path, const PictureHeader &header, QSize minimum,
                                           ScratchBuffer &memory, QString *error)
{
    // Qt's JPEG reader scales by 1/2, 1/4 or 1/8 and resizes to the asked size afterwards.
    const int d = jpegReduction(header.storedSize, minimum);
    const QSize scaled((header.storedSize.width() + d - 1) / d, (header.storedSize.height() + d - 1) / d);
    QImageReader reader(path, "jpeg");
    reader.setAutoTransform(false);
    if (scaled != header.storedSize)
        reader.setScaledSize(scaled);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, damaged(path, reader.errorString()));
        return std::nullopt;
    }
    return fromQImage(path, header, std::move(image), memory, error);
}

std::optional<DecodedPicture> decodeWithQt(const QString &path, const PictureHeader &header,
                                           ScratchBuffer &memory, QString *error)
{
    admitLargePictures();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    if (image.isNull()) {
        setError(error, damaged(path, reader.errorString()));
        return std::nullopt;
    }
    return fromQImage(path, header, std::move(image), memory, error);
}

} // namespace

int jpegReduction(QSize stored, QSize minimum)
{
    // Only 1/2, 1/4 and 1/8: the other reduced transforms (3/8, 5/8, ...) sample unevenly within
    // each block and visibly lose detail.
    int best = 1;
    for (int d : {2, 4, 8}) {
        if ((stored.width() + d - 1) / d >= minimum.width() &&
            (stored.height() + d - 1) / d >= minimum.height())
            best = d;
    }
    return best;
}

std::optional<DecodedPicture> decodePicture(const QString &path, const PictureHeader &header,
                                            QSize minimumStoredSize, ScratchBuffer &memory, QString *error,
                                            JpegDecoder jpegDecoder)
{
    if (header.format != "jpeg")
        return decodeWithQt(path, header, memory, error);
    if (jpegDecoder == JpegDecoder::QtReader)
        return decodeQtJpeg(path, header, minimumStoredSize, memory, error);
    return decodeJpeg(path, header, minimumStoredSize, memory, error);
}

QImage orientUpright(const QImage &image, int orientation)
{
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
