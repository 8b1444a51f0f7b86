// SPDX-License-Identifier: GPL-3.0-or-later
#include "h264sps.h"

#include <cstdint>

namespace vtm {
namespace {

// Reads the bits of one NAL unit's payload, emulation prevention bytes already taken out. Past
// the end every read fails and the reader stays failed.
class Bits {
public:
    explicit Bits(QByteArray bytes) : m_bytes(std::move(bytes)) {}

    bool failed() const { return m_failed; }

    uint32_t bit()
    {
        if (m_at >= qsizetype(m_bytes.size()) * 8) {
            m_failed = true;
            return 0;
        }
        const uint32_t b = (uint8_t(m_bytes[m_at / 8]) >> (7 - m_at % 8)) & 1;
        ++m_at;
        return b;
    }
    uint32_t bits(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | bit();
        return v;
    }
    // Exp-Golomb, as the standard's ue(v); more than 31 leading zeros is no valid stream.
    uint32_t ue()
    {
        int zeros = 0;
        while (!bit()) {
            if (m_failed || ++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        return zeros ? ((1u << zeros) - 1 + bits(zeros)) : 0;
    }
    int32_t se()
    {
        const uint32_t k = ue();
        return k & 1 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
    bool m_failed = false;
};

QByteArray withoutEmulationPrevention(const QByteArray &nal)
{
    QByteArray out;
    out.reserve(nal.size());
    int zeros = 0;
    for (const char c : nal) {
        if (zeros >= 2 && c == 3) {
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        out += c;
    }
    return out;
}

void skipScalingList(Bits &b, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && !b.failed(); ++j) {
        if (next != 0)
            next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

bool hasChromaFields(uint32_t profileIdc)
{
    switch (profileIdc) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<H264Sequence> readAvcSequence(const QByteArray &avcC)
{
    // configurationVersion 1, profile, compatibility, level, length size, then the count of
    // sequence parameter sets and the first one with its 16-bit length.
    if (avcC.size() < 8 || avcC[0] != 1 || (uint8_t(avcC[5]) & 0x1f) == 0)
        return std::nullopt;
    const qsizetype length = (qsizetype(uint8_t(avcC[6])) << 8) | uint8_t(avcC[7]);
    if (length < 4 || 8 + length > avcC.size() || (uint8_t(avcC[8]) & 0x1f) != 7)
        return std::nullopt;
    Bits b(withoutEmulationPrevention(avcC.mid(9, length - 1)));

    H264Sequence s;
    const uint32_t profileIdc = b.bits(8);
    const uint32_t constraints = b.bits(8);
    b.bits(8); // level
    b.ue();    // seq_parameter_set_id
    s.profile = int(profileIdc);
    if (profileIdc == 66 && (constraints & 0x40))
        s.profile |= 1 << 9; // constrained baseline
    if ((profileIdc == 110 || profileIdc == 122 || profileIdc == 244) && (constraints & 0x10))
        s.profile |= 1 << 11; // intra
    if (hasChromaFields(profileIdc)) {
        s.chromaFormat = int(b.ue());
        if (s.chromaFormat == 3)
            b.bit(); // separate_colour_plane_flag
        s.bitDepth = int(b.ue()) + 8;
        b.ue();        // bit_depth_chroma_minus8
        b.bit();       // qpprime_y_zero_transform_bypass_flag
        if (b.bit()) { // seq_scaling_matrix_present_flag
            for (int i = 0; i < (s.chromaFormat != 3 ? 8 : 12); ++i)
                if (b.bit())
                    skipScalingList(b, i < 6 ? 16 : 64);
        }
    }
    b.ue(); // log2_max_frame_num_minus4
    const uint32_t pocType = b.ue();
    if (pocType == 0) {
        b.ue();
    } else if (pocType == 1) {
        b.bit();
        b.se();
        b.se();
        const uint32_t cycle = b.ue();
        if (cycle > 255)
            return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i)
            b.se();
    }
    b.ue();  // max_num_ref_frames
    b.bit(); // gaps_in_frame_num_value_allowed_flag
    const qint64 widthInBlocks = qint64(b.ue()) + 1;
    const qint64 heightInUnits = qint64(b.ue()) + 1;
    const bool framesOnly = b.bit();
    if (!framesOnly)
        b.bit(); // mb_adaptive_frame_field_flag
    b.bit();     // direct_8x8_inference_flag
    qint64 crop[4] = {};
    if (b.bit()) { // frame_cropping_flag: left, right, top, bottom
        for (qint64 &c : crop)
            c = b.ue();
    }
    // Cropping counts in chroma samples, and in field lines where the pictures are fields.
    const qint64 cropX = s.chromaFormat == 1 || s.chromaFormat == 2 ? 2 : 1;
    const qint64 cropY = (s.chromaFormat == 1 ? 2 : 1) * (framesOnly ? 1 : 2);
    const qint64 width = widthInBlocks * 16 - cropX * (crop[0] + crop[1]);
    const qint64 height = heightInUnits * 16 * (framesOnly ? 1 : 2) - cropY * (crop[2] + crop[3]);
    if (width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 16)
        return std::nullopt;
    s.width = int(width);
    s.height = int(height);
    if (b.bit()) {                         // vui_parameters_present_flag
        if (b.bit() && b.bits(8) == 255) { // aspect ratio, given as a number pair
            b.bits(16);
            b.bits(16);
        }
        if (b.bit()) // overscan_info_present_flag
            b.bit();
        s.signalType = b.bit();
        if (s.signalType) {
            b.bits(3); // video_format
            s.fullRange = b.bit();
            s.colourDescription = b.bit();
            if (s.colourDescription) {
                s.primaries = int(b.bits(8));
                s.transfer = int(b.bits(8));
                s.matrix = int(b.bits(8));
            }
        }
    }
    if (b.failed() || s.chromaFormat > 3 || s.bitDepth > 14)
        return std::nullopt;
    return s;
}

} // namespace vtm
