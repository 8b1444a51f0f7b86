// SPDX-License-Identifier: GPL-3.0-or-later
#include "embeddedprofile.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

#include <zlib.h>

namespace vtm {
namespace {

// No profile comes near this; a compressed chunk that claims more is a bomb.
constexpr qsizetype kMaxProfile = 16 * 1024 * 1024;

// Inflates in steps of 64 KiB up to kMaxProfile. The result is empty when zlib cannot start, when
// the data is corrupt or ends early, or when the limit is reached.
QByteArray inflated(const QByteArray &compressed)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    int status = Z_OK;
    // Any status other than Z_OK ends the loop. Only Z_STREAM_END counts as success, so input that
    // runs out first, giving a buffer error, yields nothing.
    while (status == Z_OK) {
        if (out.size() >= kMaxProfile) {
            status = Z_MEM_ERROR;
            break;
        }
        const qsizetype done = out.size();
        out.resize(std::min(kMaxProfile, done + 64 * 1024));
        z.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        z.avail_out = uInt(out.size() - done);
        status = inflate(&z, Z_NO_FLUSH);
        // Cuts the part of the step that inflate did not fill.
        out.resize(out.size() - qsizetype(z.avail_out));
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : QByteArray();
}

QByteArray pngProfile(QFile &file)
{
    const qint64 size = file.size();
    // Starts after the 8-byte PNG signature. Each chunk has a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, which makes 12 bytes around the data.
    for (qint64 at = 8; at + 12 <= size;) {
        uchar chunk[8];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(chunk), 8) != 8)
            return {};
        const qint64 length = qFromBigEndian<quint32>(chunk);
        // A length that runs past the end of the file stops the search.
        if (length > size - at - 12)
            return {};
        // The profile must come before the image data, so reaching IDAT or IEND means there is
        // none.
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0 || std::memcmp(chunk + 4, "IEND", 4) == 0)
            return {};
        if (std::memcmp(chunk + 4, "iCCP", 4) == 0) {
            if (length > kMaxProfile)
                return {};
            const QByteArray data = file.read(length);
            const qsizetype nameEnd = data.indexOf('\0');
            // name, its terminator, the compression method (0: zlib), then the profile
            if (nameEnd < 1 || nameEnd > 79 || nameEnd + 2 > data.size() || data[nameEnd + 1] != 0)
                return {};
            return inflated(data.mid(nameEnd + 2));
        }
        at += 12 + length;
    }
    return {};
}

QByteArray webpProfile(QFile &file)
{
    const qint64 size = file.size();
    // Starts after the 12-byte RIFF header. Each chunk has a 4-byte tag and a 4-byte little-endian
    // length.
    for (qint64 at = 12; at + 8 <= size;) {
        uchar chunk[8];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(chunk), 8) != 8)
            return {};
        const qint64 length = qFromLittleEndian<quint32>(chunk + 4);
        if (length > size - at - 8)
            return {};
        if (std::memcmp(chunk, "ICCP", 4) == 0)
            return length <= kMaxProfile ? file.read(length) : QByteArray();
        // The profile comes before the picture's data, if at all.
        if (std::memcmp(chunk, "VP8 ", 4) == 0 || std::memcmp(chunk, "VP8L", 4) == 0 ||
            std::memcmp(chunk, "ANIM", 4) == 0)
            return {};
        // Odd-length chunks carry one pad byte. For example, a 5-byte chunk advances by 8+5+1 =
        // 14.
        at += 8 + length + (length & 1);
    }
    return {};
}

} // namespace

// Only PNG and WebP are searched. Any other format, or a file that cannot be opened, yields an
// empty profile, and the caller then falls back to Qt's colour space.
QByteArray embeddedIccProfile(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (format == "png")
        return pngProfile(file);
    if (format == "webp")
        return webpProfile(file);
    return {};
}

} // namespace vtm
