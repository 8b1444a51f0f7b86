// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegheader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <map>

namespace vtm {
namespace {

quint16 read16(const uchar *p, bool bigEndian)
{
    // Two bytes in the byte order the TIFF header picks with "MM" or "II".
    return bigEndian ? quint16(p[0] << 8 | p[1]) : quint16(p[1] << 8 | p[0]);
}

quint32 read32(const uchar *p, bool bigEndian)
{
    return bigEndian ? quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]
                     : quint32(p[3]) << 24 | quint32(p[2]) << 16 | quint32(p[1]) << 8 | p[0];
}

bool isFrameMarker(uchar m)
{
    // Start-of-frame markers C0 to CF, except C4, C8 and CC, which share that range but carry
    // tables or are reserved.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool isStandalone(uchar m)
{
    // Markers without a length field: TEM, RST0 to RST7 and SOI.
    return m == 0x01 || (m >= 0xD0 && m <= 0xD8);
}

// Chunks of an ICC profile, keyed by their 1-based sequence number.
struct IccChunks {
    // Ordered by sequence number, so joined() appends the chunks in order.
    std::map<int, QByteArray> parts;
    int expected = 0;
    bool broken = false;

    void add(const uchar *p, qsizetype n)
    {
        static constexpr char tag[] = "ICC_PROFILE";
        // sizeof tag is 12, so the terminating zero after the tag is compared too; byte 12 is the
        // sequence number and byte 13 the count.
        if (n < 14 || std::memcmp(p, tag, sizeof tag) != 0)
            return;
        const int seq = p[12];
        const int count = p[13];
        // A sequence number out of range, a count disagreeing with an earlier chunk, or a repeated
        // number marks the whole profile broken.
        if (seq < 1 || seq > count || (expected && expected != count) || parts.count(seq))
            broken = true;
        expected = count;
        parts[seq] = QByteArray(reinterpret_cast<const char *>(p + 14), n - 14);
    }
    QByteArray joined() const
    {
        // A profile of three chunks yields bytes only once parts 1, 2 and 3 are all present and
        // none was broken; otherwise it is empty, never partial.
        if (broken || expected == 0 || int(parts.size()) != expected)
            return {};
        QByteArray all;
        for (const auto &[seq, bytes] : parts)
            all += bytes;
        return all;
    }
};

// What a decoder that keeps every coefficient (progressive files) holds: per component, its
// blocks padded to whole MCUs.
qint64 coefficientBlocks(QSize size, const uchar *frame, qsizetype length)
{
    // The frame header holds precision, height, width and component count in its first six bytes,
    // then three bytes per component, the middle one packing horizontal and vertical sampling.
    const int count = frame[5];
    if (length < 6 + 3 * count)
        return 0;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < count; ++c) {
        hMax = std::max(hMax, frame[6 + 3 * c + 1] >> 4);
        vMax = std::max(vMax, frame[6 + 3 * c + 1] & 15);
    }
    // For 1000x750 at 4:2:0, hMax = vMax = 2: 63 MCU columns and 47 rows, so Y counts 63*2*47*2 =
    // 11844 blocks and Cb and Cr 2961 each, 17766 in all.
    const qint64 mcuColumns = (size.width() + 8 * hMax - 1) / (8 * hMax);
    const qint64 mcuRows = (size.height() + 8 * vMax - 1) / (8 * vMax);
    qint64 blocks = 0;
    for (int c = 0; c < count; ++c)
        blocks += mcuColumns * (frame[6 + 3 * c + 1] >> 4) * mcuRows * (frame[6 + 3 * c + 1] & 15);
    return blocks;
}

} // namespace

int exifOrientation(const char *payload, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(payload);
    // Needs the six-byte Exif mark and an eight-byte TIFF header: byte order, the number 42 and
    // the first IFD's offset.
    if (size < 6 + 8 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return 1;
    const uchar *tiff = p + 6;
    const qsizetype n = size - 6;
    bool big;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        big = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        big = false;
    else
        return 1;
    if (read16(tiff + 2, big) != 42)
        return 1;
    const quint32 ifd = read32(tiff + 4, big);
    // An offset below 8 would point into the header, and the entry count must lie inside the
    // block.
    if (ifd < 8 || qsizetype(ifd) + 2 > n)
        return 1;
    const int entries = read16(tiff + ifd, big);
    // Entries are 12 bytes: tag, type, count and a four-byte value field; 0x0112 is the
    // orientation tag.
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (at + 12 > n)
            return 1;
        const uchar *e = tiff + at;
        if (read16(e, big) != 0x0112)
            continue;
        const quint16 type = read16(e + 2, big);
        int value = 0;
        if (type == 3) // SHORT, stored in the first two bytes of the value field
            value = read16(e + 8, big);
        else if (type == 4) // LONG, written by a few tools
            value = int(read32(e + 8, big));
        // Only the first orientation entry counts; other types, or values outside 1..8, give 1.
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

namespace {

// The entry of `tag` in the IFD at `ifd` of a TIFF block; null when absent or out of bounds.
const uchar *ifdEntry(const uchar *tiff, qsizetype n, quint32 ifd, bool big, quint16 tag)
{
    if (ifd < 8 || qsizetype(ifd) + 2 > n)
        return nullptr;
    const int entries = read16(tiff + ifd, big);
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + qsizetype(i) * 12;
        if (at + 12 > n)
            return nullptr;
        if (read16(tiff + at, big) == tag)
            return tiff + at;
    }
    return nullptr;
}

} // namespace

bool exifNamesAdobeRgb(const char *payload, qsizetype size)
{
    const auto *p = reinterpret_cast<const uchar *>(payload);
    if (size < 6 + 8 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return false;
    const uchar *tiff = p + 6;
    const qsizetype n = size - 6;
    if (!(tiff[0] == 'M' && tiff[1] == 'M') && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return false;
    const bool big = tiff[0] == 'M';
    // Tag 0x8769 in the first IFD points to the Exif IFD; an entry is returned only with all 12
    // bytes inside the block, so its value field can be read.
    const uchar *exifPointer = ifdEntry(tiff, n, read32(tiff + 4, big), big, 0x8769);
    if (!exifPointer)
        return false;
    const quint32 exifIfd = read32(exifPointer + 8, big);
    // ColorSpace: 1 is sRGB; Adobe RGB is "uncalibrated" (0xFFFF), and the interop index tells which.
    const uchar *space = ifdEntry(tiff, n, exifIfd, big, 0xA001);
    if (!space || read16(space + 8, big) != 0xFFFF)
        return false;
    // Tag 0xA005 points to the interoperability IFD, whose tag 1 holds the index.
    const uchar *interop = ifdEntry(tiff, n, exifIfd, big, 0xA005);
    if (!interop)
        return false;
    const uchar *index = ifdEntry(tiff, n, read32(interop + 8, big), big, 0x0001);
    // ASCII of four bytes ("R03\0") fits the entry's value field.
    return index && read16(index + 2, big) == 2 && std::memcmp(index + 8, "R03", 3) == 0;
}

JpegHeader parseJpegHeader(const QByteArray &data, bool untilFirstScan)
{
    JpegHeader h;
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype n = data.size();
    // Three bytes are needed to see the start of image and the 0xFF of the next marker.
    if (n < 3) {
        h.status = JpegHeader::Status::NeedMore;
        return h;
    }
    if (p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF) {
        h.status = JpegHeader::Status::NotJpeg;
        return h;
    }
    bool haveFrame = false;
    bool haveExif = false;
    IccChunks icc;
    qsizetype pos = 2;
    for (;;) {
        // Running out of bytes anywhere leaves the default NeedMore, so a caller can read more and
        // parse again from the start.
        if (pos >= n)
            return h; // NeedMore
        if (p[pos] != 0xFF) {
            h.status = JpegHeader::Status::Malformed;
            return h;
        }
        while (pos < n && p[pos] == 0xFF) // fill bytes
            ++pos;
        if (pos >= n)
            return h;
        const uchar marker = p[pos++];
        if (isStandalone(marker))
            continue;
        // A stuffed zero belongs only in scan data, and an end of image before any scan leaves no
        // picture; both mean a broken header.
        if (marker == 0xD9 || marker == 0x00) { // end of image or stuffed zero before any scan
            h.status = JpegHeader::Status::Malformed;
            return h;
        }
        if (pos + 2 > n)
            return h;
        const int length = read16(p + pos, true);
        if (length < 2) {
            h.status = JpegHeader::Status::Malformed;
            return h;
        }
        // The scan is taken as soon as its length is readable, without its whole segment, since
        // nothing after it is read.
        if (marker == 0xDA) { // first scan: everything that matters lies before it
            h.status = haveFrame ? JpegHeader::Status::Complete : JpegHeader::Status::Malformed;
            h.iccProfile = icc.joined();
            return h;
        }
        if (pos + length > n)
            return h;
        const uchar *seg = p + pos + 2;
        const qsizetype segLength = length - 2;
        if (isFrameMarker(marker)) {
            // A second frame header, or one too short for precision, height, width and component
            // count, is refused; six bytes also cover coefficientBlocks' read of byte 5.
            if (haveFrame || segLength < 6) {
                h.status = JpegHeader::Status::Malformed;
                return h;
            }
            haveFrame = true;
            // The frame header stores height before width.
            h.size = QSize(read16(seg + 3, true), read16(seg + 1, true));
            h.components = seg[5];
            // C2, C6, CA and CE are the progressive frame types.
            h.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            h.coefficientBlocks = coefficientBlocks(h.size, seg, segLength);
            if (h.size.width() == 0 || h.size.height() == 0) {
                h.status = JpegHeader::Status::Malformed;
                return h;
            }
            if (!untilFirstScan) {
                h.status = JpegHeader::Status::Complete;
                return h;
            }
        } else if (marker == 0xE1 && !haveExif && segLength >= 6 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            haveExif = true;
            h.orientation = exifOrientation(reinterpret_cast<const char *>(seg), segLength);
            h.exifAdobeRgb = exifNamesAdobeRgb(reinterpret_cast<const char *>(seg), segLength);
        } else if (marker == 0xE2) {
            icc.add(seg, segLength);
        } else if (marker == 0xEE && segLength >= 5 && std::memcmp(seg, "Adobe", 5) == 0) {
            h.adobeMarker = true;
        }
        // The length counts its own two bytes, so this steps to the next marker.
        pos += length;
    }
}

QByteArray readJpegHead(QIODevice &device, bool untilFirstScan)
{
    QByteArray kept = device.read(2);
    // Without a start of image nothing more is read; the parser reports NotJpeg or NeedMore from
    // these bytes.
    if (kept.size() < 2 || uchar(kept[0]) != 0xFF || uchar(kept[1]) != 0xD8)
        return kept; // the parser tells what is wrong
    bool haveExif = false;
    for (;;) {
        char c = 0;
        if (!device.getChar(&c))
            return kept;
        kept.append(c);
        // A byte other than 0xFF where a marker belongs ends the reading; the parser then reports
        // Malformed.
        if (uchar(c) != 0xFF)
            return kept;
        uchar marker = 0xFF;
        // Fill bytes are read but not kept: one 0xFF and the marker are appended, which the parser
        // reads the same way.
        while (marker == 0xFF) { // fill bytes
            if (!device.getChar(&c))
                return kept;
            marker = uchar(c);
        }
        kept.append(char(marker));
        if (isStandalone(marker))
            continue;
        if (marker == 0xD9 || marker == 0x00)
            return kept;
        const QByteArray lengthBytes = device.read(2);
        kept += lengthBytes;
        // For a scan only its two length bytes are kept, all the parser reads there before it
        // stops.
        if (lengthBytes.size() < 2 || marker == 0xDA)
            return kept;
        const int length = read16(reinterpret_cast<const uchar *>(lengthBytes.constData()), true);
        if (length < 2)
            return kept;
        // An APP1 block counts only when it is the first Exif one: look at its start first.
        QByteArray payload = device.read(marker == 0xE1 ? std::min(length - 2, 6) : 0);
        // Up to six bytes of an APP1 are read to tell Exif apart; other markers read none here.
        const bool exif = marker == 0xE1 && !haveExif && payload == QByteArray("Exif\0\0", 6);
        if (exif || isFrameMarker(marker) || marker == 0xE2 || marker == 0xEE) {
            payload += device.read(length - 2 - payload.size());
            kept += payload;
            // A short read means the file ends inside a segment, which the parser reports as
            // NeedMore; without untilFirstScan the frame header is the last segment needed.
            if (payload.size() < length - 2 || (isFrameMarker(marker) && !untilFirstScan))
                return kept;
            haveExif = haveExif || exif;
        } else {
            // Drops the 0xFF, marker and two length bytes just appended; the peeked payload was
            // never appended and the seek skips the rest, so the kept bytes still form a marker
            // chain.
            kept.chop(4); // the whole segment is left out
            if (!device.seek(device.pos() + (length - 2 - payload.size())))
                return kept;
        }
    }
}

} // namespace vtm
