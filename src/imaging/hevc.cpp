// SPDX-License-Identifier: GPL-3.0-or-later
#include "hevc.h"

#include "project/nalbits.h"

#include <QtEndian>

#include <mutex>
#include <vector>

namespace vtm::hevc {
namespace {

// The NAL unit type of a sequence parameter set, as nalType() reads it.
constexpr int kSps = 33;

int nalType(const char *nal)
{
    // The type is the six bits after the forbidden-zero bit of the first header byte: a first byte
    // of 0x42 gives (0x42 >> 1) & 63 = 33.
    return (uchar(nal[0]) >> 1) & 63;
}

// A NAL unit seen in place: data points into the QByteArray it was cut from, so that array must
// outlive every Nal.
struct Nal {
    const char *data;
    int length;
};

// The parameter sets of an 'hvcC' payload: arrays of NAL units with 16-bit lengths.
bool configurationNals(const QByteArray &hvcC, std::vector<Nal> &nals)
{
    // Byte 22 holds the number of arrays and the arrays start at byte 23; each array has a type
    // byte, a 16-bit count and then that many length-prefixed units.
    if (hvcC.size() < 23)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(hvcC.constData());
    qsizetype at = 23;
    for (int array = 0; array < p[22]; ++array) {
        if (at + 3 > hvcC.size())
            return false;
        const int count = qFromBigEndian<quint16>(p + at + 1);
        at += 3;
        for (int i = 0; i < count; ++i) {
            if (at + 2 > hvcC.size())
                return false;
            const int length = qFromBigEndian<quint16>(p + at);
            at += 2;
            // Every unit needs its two-byte header, and each length is checked against the bytes
            // left, so a cut payload fails here.
            if (length < 2 || at + length > hvcC.size())
                return false;
            nals.push_back({hvcC.constData() + at, length});
            at += length;
        }
    }
    return true;
}

// The coded data: NAL units behind big-endian length fields of 1, 2 or 4 bytes.
bool dataNals(const QByteArray &data, int lengthSize, std::vector<Nal> &nals)
{
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    for (qsizetype at = 0; at < data.size();) {
        if (at + lengthSize > data.size())
            return false;
        qint64 length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | p[at + i];
        at += lengthSize;
        // The length is compared with what remains, so the data must end exactly where its last
        // unit ends.
        if (length < 2 || length > data.size() - at)
            return false;
        nals.push_back({data.constData() + at, int(length)});
        at += qsizetype(length);
    }
    return true;
}

} // namespace

std::optional<Sequence> sequenceOf(const QByteArray &spsNal)
{
    if (spsNal.size() < 4 || ((uchar(spsNal[0]) >> 1) & 63) != 33)
        return std::nullopt;
    NalBits b(spsNal.mid(2)); // after the two-byte header
    // Skips the parameter set id, reads the 3-bit count of sub-layer entries, then skips one flag.
    b.bits(4);
    const int subLayers = int(b.bits(3));
    b.bits(1);
    b.bits(96); // general profile, tier and level
    std::vector<std::pair<bool, bool>> present;
    for (int i = 0; i < subLayers; ++i) {
        const bool profile = b.bits(1), level = b.bits(1);
        present.emplace_back(profile, level);
    }
    // With any sub-layer entries, the flag pairs are padded with 2-bit fields up to eight.
    if (subLayers > 0)
        for (int i = subLayers; i < 8; ++i)
            b.bits(2);
    for (const auto &[profile, level] : present) {
        if (profile)
            b.bits(88);
        if (level)
            b.bits(8);
    }
    b.ue(); // sps_seq_parameter_set_id
    Sequence s;
    s.chroma = int(b.ue());
    if (s.chroma > 3)
        return std::nullopt;
    // The separate-plane flag is coded only for 4:4:4; when set, no subsampling applies to the
    // window offsets below.
    const bool separatePlanes = s.chroma == 3 && b.bits(1);
    const qint64 width = b.ue(), height = b.ue();
    qint64 left = 0, right = 0, top = 0, bottom = 0;
    if (b.bits(1)) {
        left = b.ue(), right = b.ue(), top = b.ue(), bottom = b.ue();
    }
    const int subX = !separatePlanes && (s.chroma == 1 || s.chroma == 2) ? 2 : 1;
    const int subY = !separatePlanes && s.chroma == 1 ? 2 : 1;
    // Offsets count chroma samples: for 4:2:0 with a coded height of 1088 and a bottom offset of
    // 4, h = 1088 - 2 * 4 = 1080.
    const qint64 w = width - subX * (left + right), h = height - subY * (top + bottom);
    s.lumaBits = int(b.ue()) + 8;
    s.chromaBits = int(b.ue()) + 8;
    // b.ok() is false after a read past the unit's end; the size must also be positive and fit an
    // int for QSize.
    if (!b.ok() || w < 1 || h < 1 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return std::nullopt;
    s.size = QSize(int(w), int(h));
    return s;
}

void startLibrary()
{
    static std::once_flag once;
    // Never undone, like libheif's own start.
    std::call_once(once, [] { de265_init(); });
}

std::optional<Picture> Picture::decode(const QByteArray &hvcC, const QByteArray &data, QSize size,
                                       QString *detail)
{
    std::vector<Nal> nals;
    // configurationNals fails below 23 bytes and || stops there, so hvcC[21] is read only after
    // that; its low two bits plus one give the length field size.
    if (!configurationNals(hvcC, nals) || !dataNals(data, (uchar(hvcC[21]) & 3) + 1, nals)) {
        *detail = QStringLiteral("HEVC data cut short");
        return std::nullopt;
    }
    Picture picture;
    bool sequence = false;
    // Every sequence parameter set is checked; m_chroma ends as the last one's.
    for (const Nal &nal : nals) {
        if (nalType(nal.data) != kSps)
            continue;
        const std::optional<Sequence> s = sequenceOf(QByteArray::fromRawData(nal.data, nal.length));
        if (!s || s->size != size || s->lumaBits != 8 || (s->chroma > 0 && s->chromaBits != 8)) {
            *detail = QStringLiteral("the coded picture is not the size its box names");
            return std::nullopt;
        }
        picture.m_chroma = s->chroma;
        sequence = true;
    }
    if (!sequence) {
        *detail = QStringLiteral("no HEVC sequence parameters");
        return std::nullopt;
    }
    // The decoder is made only after the checks, so a refused picture costs no codec memory.
    picture.m_decoder.reset(de265_new_decoder());
    de265_decoder_context *ctx = picture.m_decoder.get();
    if (!ctx) {
        *detail = QStringLiteral("out of memory");
        return std::nullopt;
    }
    // No worker threads: the picture is decoded on the caller's thread, one of the run's workers.
    for (const Nal &nal : nals) {
        // All units go in before decoding, the configuration's ahead of the data's as they lie in
        // the vector.
        if (const de265_error e = de265_push_NAL(ctx, nal.data, nal.length, 0, nullptr); !de265_isOK(e)) {
            *detail = QString::fromUtf8(de265_get_error_text(e));
            return std::nullopt;
        }
    }
    // Marks the end of input so the decoder outputs its picture instead of waiting for more.
    de265_flush_data(ctx);
    // Decodes until a picture is ready or the decoder reports no more work; peeking leaves the
    // picture owned by the decoder, which is why Picture keeps the decoder.
    for (int more = 1; more && !picture.m_image;) {
        more = 0;
        const de265_error e = de265_decode(ctx, &more);
        if (e == DE265_ERROR_OUT_OF_MEMORY) {
            *detail = QStringLiteral("out of memory");
            return std::nullopt;
        }
        if (!de265_isOK(e)) {
            *detail = QString::fromUtf8(de265_get_error_text(e));
            return std::nullopt;
        }
        picture.m_image = de265_peek_next_picture(ctx);
    }
    const de265_image *image = picture.m_image;
    if (!image) {
        *detail = QStringLiteral("no picture decoded");
        return std::nullopt;
    }
    // Grey pictures check only plane 0; colour ones all three, each for 8 bits and present data.
    const int channels = picture.m_chroma == 0 ? 1 : 3;
    bool sound = int(de265_get_chroma_format(image)) == picture.m_chroma &&
                 de265_get_image_width(image, 0) == size.width() &&
                 de265_get_image_height(image, 0) == size.height();
    for (int c = 0; c < channels && sound; ++c)
        sound = de265_get_bits_per_pixel(image, c) == 8 && picture.plane(c).data;
    if (!sound) {
        *detail = QStringLiteral("the decoded picture is not the one described");
        return std::nullopt;
    }
    return picture;
}

Plane Picture::plane(int channel) const
{
    Plane p;
    // Reads straight from the codec's image: data points into decoder memory, valid only while
    // this Picture lives.
    p.data = de265_get_image_plane(m_image, channel, &p.stride);
    p.width = de265_get_image_width(m_image, channel);
    p.height = de265_get_image_height(m_image, channel);
    return p;
}

int Picture::matrix() const
{
    return de265_get_image_matrix_coefficients(m_image);
}

bool Picture::fullRange() const
{
    return de265_get_image_full_range_flag(m_image) != 0;
}

} // namespace vtm::hevc
