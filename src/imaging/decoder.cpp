#include "decoder.h"

#include "jpegheader.h"

#include <QFile>
#include <QImageReader>
#include <QTransform>

#include <turbojpeg.h>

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

using TjHandle = std::unique_ptr<void, int (*)(tjhandle)>;

// CMYK as Photoshop writes it (Adobe marker) is stored inverted; convert naively, as the
// profile of a CMYK picture cannot be applied here.
void cmykToRgb(const uchar *cmyk, int width, int height, bool inverted, QImage &out)
{
    for (int y = 0; y < height; ++y) {
        const uchar *s = cmyk + qsizetype(y) * width * 4;
        uchar *d = out.scanLine(y);
        for (int x = 0; x < width; ++x, s += 4) {
            int c = s[0], m = s[1], yl = s[2], k = s[3];
            if (!inverted) {
                c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
            }
            d[3 * x] = uchar(c * k / 255);
            d[3 * x + 1] = uchar(m * k / 255);
            d[3 * x + 2] = uchar(yl * k / 255);
        }
    }
}

QColorSpace nonSrgb(const QColorSpace &cs)
{
    if (!cs.isValid() || cs == QColorSpace(QColorSpace::SRgb))
        return {};
    return cs;
}

std::optional<DecodedPicture> decodeTurboJpeg(const QString &path, const PictureHeader &header,
                                              const QByteArray &data, QSize minimum, ScratchBuffer &memory,
                                              QString *error)
{
    const JpegHeader jh = parseJpegHeader(data, true);
    if (jh.status != JpegHeader::Status::Complete) {
        setError(error, damaged(path, QStringLiteral("fehlerhafter Dateikopf")));
        return std::nullopt;
    }
    TjHandle tj(tjInitDecompress(), tjDestroy);
    if (!tj) {
        setError(error, outOfMemory(path));
        return std::nullopt;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const auto length = static_cast<unsigned long>(data.size());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.get(), bytes, length, &width, &height, &subsampling, &colorspace) != 0) {
        setError(error, damaged(path, QString::fromLocal8Bit(tjGetErrorStr2(tj.get()))));
        return std::nullopt;
    }
    const tjscalingfactor scale{1, jpegReduction({width, height}, minimum)};
    const int w = TJSCALED(width, scale);
    const int h = TJSCALED(height, scale);
    const bool reduced = scale.num != scale.denom;
    // Reduced pictures are shrunk further afterwards, so the faster IDCT and chroma
    // upsampling cost nothing visible.
    const int flags = TJFLAG_LIMITSCANS | (reduced ? TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE : 0);
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;

    DecodedPicture out{header, rgbImageIn(memory, {w, h}), {}};
    if (out.image.isNull()) {
        setError(error, outOfMemory(path));
        return std::nullopt;
    }
    std::unique_ptr<uchar[]> cmykPixels;
    if (cmyk) {
        cmykPixels.reset(new (std::nothrow) uchar[size_t(w) * size_t(h) * 4]);
        if (!cmykPixels) {
            setError(error, outOfMemory(path));
            return std::nullopt;
        }
    }
    const int result =
        cmyk ? tjDecompress2(tj.get(), bytes, length, cmykPixels.get(), w, w * 4, h, TJPF_CMYK, flags)
             : tjDecompress2(tj.get(), bytes, length, out.image.bits(), w, int(out.image.bytesPerLine()), h,
                             TJPF_RGB, flags);
    if (result != 0) {
        const QString message = QString::fromLocal8Bit(tjGetErrorStr2(tj.get()));
        if (tjGetErrorCode(tj.get()) == TJERR_FATAL) {
            setError(error, damaged(path, message));
            return std::nullopt;
        }
        // A cut-off file decodes with its missing part grey; such a picture is refused.
        // Other warnings (stray bytes between segments) leave the picture whole.
        if (message.contains(QLatin1String("Premature end"), Qt::CaseInsensitive)) {
            setError(error, QStringLiteral("Die Grafik \"%1\" ist unvollständig: die Datei endet mitten "
                                           "in den Bilddaten.")
                                .arg(path));
            return std::nullopt;
        }
    }
    if (cmyk)
        cmykToRgb(cmykPixels.get(), w, h, jh.adobeMarker, out.image);
    else if (!jh.iccProfile.isEmpty())
        out.colorSpace = nonSrgb(QColorSpace::fromIccProfile(jh.iccProfile));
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(
            error,
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (data.size() != file.size()) {
        setError(
            error,
            QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    return decodeTurboJpeg(path, header, data, minimumStoredSize, memory, error);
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
