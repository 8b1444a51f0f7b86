// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include <QBuffer>
#include <QtEndian>

namespace vtm::test {
namespace {

// Builds a JPEG marker segment as 0xFF, the marker, a big-endian length that counts its own two
// bytes plus the payload, then the payload; a 6-byte payload gives length 8, written as 0x00 0x08.
QByteArray segment(uchar marker, const QByteArray &payload)
{
    QByteArray s;
    s += char(0xFF);
    s += char(marker);
    const int length = int(payload.size()) + 2;
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + payload;
}

// Offset just past the JFIF APP0 segment, or 2 (after the start of image) when there is none.
qsizetype afterJfif(const QByteArray &jpeg)
{
    // Needs at least six bytes. The length counts itself but not the two marker bytes, so the
    // segment ends at 2 + 2 + length. For example, a length of 16 gives offset 20.
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0) {
        const int length = uchar(jpeg[4]) << 8 | uchar(jpeg[5]);
        return 4 + length;
    }
    return 2;
}

} // namespace

QImage quartersImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The split falls at width / 2, so with an odd width of 5, columns 0 and 1 are left
            // and columns 2 to 4 are right.
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            line[x] = bottom ? (right ? qRgb(255, 255, 0) : qRgb(0, 0, 255))
                             : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0));
        }
    }
    return img;
}

Corners cornersOf(const QImage &image)
{
    // Samples one eighth in from each edge so compression blur at the seams is missed; a width of
    // 128 gives x0 = 16 and x1 = 111.
    const int x0 = image.width() / 8, x1 = image.width() - 1 - image.width() / 8;
    const int y0 = image.height() / 8, y1 = image.height() - 1 - image.height() / 8;
    return {image.pixel(x0, y0), image.pixel(x1, y0), image.pixel(x0, y1), image.pixel(x1, y1)};
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray jpegBytes(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result of save is not checked; a failed write leaves the array empty.
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray gifBytes(int width, int height)
{
    QByteArray gif("GIF89a");
    const auto put16 = [&](int v) {
        gif += char(v & 0xFF);
        gif += char(v >> 8);
    };
    put16(width);
    put16(height);
    // Sets the table flag with a size field of 1, giving 2^(1+1) = 4 entries, which is the 12
    // bytes below.
    gif += char(0x81); // global colour table of 4 entries
    gif += char(0);
    gif += char(0);
    gif += QByteArray("\x20\x60\xA0\xFF\xFF\xFF\0\0\0\0\0\0", 12);
    gif += ',';
    put16(0);
    put16(0);
    put16(width);
    put16(height);
    // No local colour table and no interlacing.
    gif += char(0);
    // LZW with 3-bit codes: a clear code before every second pixel keeps the code width fixed.
    gif += char(2);
    QByteArray data;
    quint32 bits = 0;
    int count = 0;
    // Packs codes least-significant bit first, flushing whole bytes as they fill.
    const auto code = [&](int c) {
        bits |= quint32(c) << count;
        count += 3;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    // Each pair of pixels is coded as 4, 0, 0, which is nine bits, so the table never grows enough
    // to need 4-bit codes.
    for (int i = 0; i < width * height; ++i) {
        if (i % 2 == 0)
            code(4);
        code(0);
    }
    code(5);
    if (count > 0)
        data += char(bits & 0xFF);
    // Image data is split into sub-blocks of at most 255 bytes, each preceded by its length. A
    // zero block and the ';' trailer then end the file.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        gif += char(block.size());
        gif += block;
    }
    gif += char(0);
    gif += ';';
    return gif;
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, ExifPlacement placement,
                               bool littleEndian)
{
    // TIFF header, one IFD with the orientation tag (SHORT), no next IFD.
    QByteArray tiff(8 + 2 + 12 + 4, '\0');
    auto *p = reinterpret_cast<uchar *>(tiff.data());
    const auto put16 = [&](int at, quint16 v) {
        littleEndian ? qToLittleEndian(v, p + at) : qToBigEndian(v, p + at);
    };
    const auto put32 = [&](int at, quint32 v) {
        littleEndian ? qToLittleEndian(v, p + at) : qToBigEndian(v, p + at);
    };
    p[0] = p[1] = littleEndian ? 'I' : 'M';
    put16(2, 42);
    // The IFD starts at offset 8. Its single 12-byte entry is tag 0x0112, type 3, count 1, with
    // the value at offset 18. The next-IFD offset at 22 stays zero.
    put32(4, 8);
    put16(8, 1);
    put16(10, 0x0112);
    put16(12, 3);
    put32(14, 1);
    put16(18, quint16(orientation));
    const QByteArray app1 = segment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
    const qsizetype jfifEnd = afterJfif(jpeg);
    // Keeps only the start of image and skips the JFIF segment, so Exif comes first.
    if (placement == ExifPlacement::First)
        return jpeg.left(2) + app1 + jpeg.mid(jfifEnd);
    return jpeg.left(jfifEnd) + app1 + jpeg.mid(jfifEnd);
}

QByteArray withIccProfile(const QByteArray &jpeg, const QByteArray &profile, int chunkSize)
{
    // Uses ceiling division, so a 130000-byte profile in chunks of 65000 gives 2 segments. An
    // empty profile adds none.
    const int count = int((profile.size() + chunkSize - 1) / chunkSize);
    QByteArray segments;
    for (int i = 0; i < count; ++i) {
        QByteArray payload("ICC_PROFILE\0", 12);
        // Writes a 1-based sequence number and the total chunk count, one byte each.
        payload += char(i + 1);
        payload += char(count);
        payload += profile.mid(qsizetype(i) * chunkSize, chunkSize);
        segments += segment(0xE2, payload);
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}

Mean meanColour(const QImage &image)
{
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            r += qRed(c), g += qGreen(c), b += qBlue(c);
        }
    // Sums are kept as doubles so large images do not overflow the totals.
    const double n = double(image.width()) * image.height();
    return {r / n, g / n, b / n};
}

} // namespace vtm::test
