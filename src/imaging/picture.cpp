// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture.h"

#include "heif.h"
#include "jpegheader.h"
#include "picturetypes.h"

#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtEndian>

#include <cstring>

namespace vtm {
namespace {

// Leaves the caller's string untouched when it passed null, so every reader can report a reason
// without checking first.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Turns the transformation Qt's reader reports into the EXIF orientation number that PictureHeader
// keeps. For example, TransformationRotate90 gives 6 and TransformationMirror gives 2.
// TransformationNone, and any value not listed, gives 1, the upright case.
int orientationOf(QImageIOHandler::Transformations t)
{
    switch (t.toInt()) {
    case QImageIOHandler::TransformationMirror:
        return 2;
    case QImageIOHandler::TransformationRotate180:
        return 3;
    case QImageIOHandler::TransformationFlip:
        return 4;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return 5;
    case QImageIOHandler::TransformationRotate90:
        return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return 7;
    case QImageIOHandler::TransformationRotate270:
        return 8;
    default:
        return 1;
    }
}

// JPEG headers can carry large metadata segments before the frame header; read on until found.
std::optional<PictureHeader> readJpegHeader(QFile &file, const QString &path, QString *error)
{
    // The file is read again from its start rather than from the 64 KiB head, since the frame
    // header may lie past it. If the seek fails, a default JpegHeader is used and its status picks
    // the branch.
    const JpegHeader h = file.seek(0) ? parseJpegHeader(readJpegHead(file, false), false) : JpegHeader{};
    switch (h.status) {
    case JpegHeader::Status::Complete:
        return PictureHeader{"jpeg", h.size, h.orientation, h.progressive, h.coefficientBlocks};
    // NeedMore means the data ran out before the frame header, so the file is reported as cut
    // short rather than damaged.
    case JpegHeader::Status::NeedMore:
        setError(error, QStringLiteral("Die Grafik \"%1\" ist unvollständig: die Datei endet, "
                                       "bevor ihre Abmessungen kommen.")
                            .arg(path));
        return std::nullopt;
    case JpegHeader::Status::NotJpeg:
    // Both share the damaged message after the switch.
    case JpegHeader::Status::Malformed:
        break;
    }
    setError(error, QStringLiteral("Die Grafik \"%1\" ist beschädigt: ihre Abmessungen lassen "
                                   "sich nicht lesen.")
                        .arg(path));
    return std::nullopt;
}

// The size is the first chunk of every PNG; Qt's reader wants to see the chunks up to the pixel
// data before it tells it.
std::optional<PictureHeader> readPngHeader(QFile &file, const QByteArray &head, const QString &path,
                                           QString *error)
{
    const auto *p = reinterpret_cast<const uchar *>(head.constData());
    // 29 bytes are needed: the 8-byte signature, the first chunk's length and type (8), and the 13
    // data bytes of IHDR. The first chunk must declare length 13 and type IHDR.
    if (head.size() < 8 + 8 + 13 || std::memcmp(p + 8, "\0\0\0\x0dIHDR", 8) != 0) {
        setError(error, QStringLiteral("Die Grafik \"%1\" ist beschädigt: ihre Abmessungen lassen "
                                       "sich nicht lesen.")
                            .arg(path));
        return std::nullopt;
    }
    // Width and height are the first two big-endian 32-bit fields of the IHDR data, at file
    // offsets 16 and 20.
    const quint32 width = qFromBigEndian<quint32>(p + 16);
    const quint32 height = qFromBigEndian<quint32>(p + 20);
    // Zero is refused, and so is anything above 0x7fffffff, which keeps the int conversion at the
    // end exact; 0x80000000 would turn negative there.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) {
        setError(error, QStringLiteral("Die Grafik \"%1\" ist beschädigt: ihre Abmessungen sind "
                                       "ungültig.")
                            .arg(path));
        return std::nullopt;
    }
    // A chunk that claims more bytes than the file holds makes the PNG library allocate and clear
    // that much before it notices: a file of a few kilobytes could cost gigabytes. Only the chunks
    // before the pixel data are looked at, so a large picture costs a few reads.
    const qint64 size = file.size();
    // Starts after the signature and needs 8 bytes for a chunk's length and type. A failed seek or
    // short read ends the scan, and the size read from IHDR is still returned.
    for (qint64 at = 8; at + 8 <= size;) {
        uchar chunk[8];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(chunk), 8) != 8)
            break;
        // The length is read as unsigned 32 bits and held in 64, so the comparison and the step
        // below cannot wrap.
        const qint64 length = qFromBigEndian<quint32>(chunk);
        // A chunk takes 12 bytes beside its data (length, type, CRC). Example: a chunk at 33 in a
        // file of 1000 bytes may hold at most 955 bytes, so a length of 956 is refused.
        if (length > size - at - 12) {
            setError(error, QStringLiteral("Die Grafik \"%1\" ist beschädigt: ein Abschnitt der Datei ist "
                                           "länger als die Datei selbst.")
                                .arg(path));
            return std::nullopt;
        }
        // The library reads the chunks before the pixel data whole; from there on it streams.
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0)
            break;
        // Steps to the next chunk's start: the IHDR chunk at 8 with length 13 leads to 33.
        at += 12 + length;
    }
    // PNG headers get orientation 1 here; no chunk is read for it.
    return PictureHeader{"png", QSize(int(width), int(height)), 1};
}

// The boxes only: the size as decoded, and what turns the picture upright.
std::optional<PictureHeader> readHeifHeader(const QString &path, QString *error)
{
    // Receives the HEIF reader's own reason, which goes in brackets into the message.
    QString detail;
    const std::optional<heif::PrimaryPicture> picture = heif::PrimaryPicture::open(path, &detail);
    if (!picture) {
        setError(error,
                 QStringLiteral("Die Grafik \"%1\" ist beschädigt: ihr Aufbau lässt sich nicht lesen (%2).")
                     .arg(path, detail));
        return std::nullopt;
    }
    // isAvif() picks which of the two format names is stored.
    PictureHeader header{picture->isAvif() ? "avif" : "heif", picture->size(), picture->orientation()};
    // Only this reader records a decoder memory need; the others leave it 0.
    header.decoderBytes = picture->decodingBytes();
    return header;
}

std::optional<PictureHeader> readOtherHeader(QFile &file, const QString &path, QString *error)
{
    // Reading the head moved the file past its start, so the reader must begin again at 0.
    file.seek(0);
    QImageReader reader(&file);
    // The format is chosen from the bytes, not from the file's suffix.
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        setError(error, QStringLiteral("Die Datei \"%1\" ist keine Grafik in einem lesbaren Format (%2).")
                            .arg(path, readablePictureTypeNames()));
        return std::nullopt;
    }
    PictureHeader header{reader.format(), reader.size(), 1};
    // A size Qt cannot tell comes back invalid; a zero width or height counts as damaged too.
    if (!header.storedSize.isValid() || header.storedSize.isEmpty()) {
        setError(error, QStringLiteral("Die Grafik \"%1\" ist beschädigt: ihre Abmessungen lassen "
                                       "sich nicht lesen.")
                            .arg(path));
        return std::nullopt;
    }
    // The reader reports the size before its own transformation.
    header.orientation = orientationOf(reader.transformation());
    return header;
}

} // namespace

std::optional<PictureHeader> readPictureHeader(const QString &path, QString *error)
{
    QFile file(path);
    // Checked before opening, so a missing path or a folder gets the not-found message instead of
    // an open error.
    if (!QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(path));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setError(
            error,
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    // An empty file gets its own message before any format is tried.
    if (file.size() == 0) {
        setError(error, QStringLiteral("Die Datei \"%1\" ist leer.").arg(path));
        return std::nullopt;
    }
    // The first 64 KiB serve the format tests and the PNG size; the readers that need more seek
    // for themselves.
    const QByteArray head = file.read(64 * 1024);
    // A JPEG starts with FF D8 followed by the next marker's FF.
    const bool jpeg =
        head.size() >= 3 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8 && uchar(head[2]) == 0xFF;
    const bool png = head.startsWith("\x89PNG\r\n\x1a\n");
    // The tests run in this order. Whatever none of them claims goes to Qt's readers, which may
    // still refuse it.
    std::optional<PictureHeader> header = jpeg                        ? readJpegHeader(file, path, error)
                                          : png                       ? readPngHeader(file, head, path, error)
                                          : heif::looksLikeHeif(head) ? readHeifHeader(path, error)
                                                                      : readOtherHeader(file, path, error);
    if (!header)
        return std::nullopt;
    // Width times height is computed in 64 bits: 70000 × 70000 is 4.9 billion, past the range of
    // int but caught here against the limit.
    const qint64 pixels = qint64(header->storedSize.width()) * header->storedSize.height();
    if (pixels > kMaxPicturePixels) {
        setError(error, QStringLiteral("Die Grafik \"%1\" ist mit %2 × %3 Pixeln zu groß; verarbeitet "
                                       "werden Grafiken bis %4 Megapixel.")
                            .arg(path)
                            .arg(header->storedSize.width())
                            .arg(header->storedSize.height())
                            .arg(kMaxPicturePixels / 1'000'000));
        return std::nullopt;
    }
    return header;
}

std::optional<QSize> probePictureSize(const QString &path, QString *error)
{
    const std::optional<PictureHeader> header = readPictureHeader(path, error);
    if (!header)
        return std::nullopt;
    // The stored size turned upright: 4000 × 3000 with orientation 6 comes back as 3000 × 4000.
    return header->uprightSize();
}

} // namespace vtm
