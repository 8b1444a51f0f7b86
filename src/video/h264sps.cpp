// SPDX-License-Identifier: GPL-3.0-or-later
#include "h264sps.h"

#include "project/nalbits.h"

#include <cstdint>

namespace vtm {
namespace {

// Reads a scaling list only to move the reader past it: once next reaches 0 the list repeats its
// last value and no more bits are read. A first delta of -8 gives (8 - 8 + 256) % 256 = 0, so the
// remaining entries cost nothing.
void skipScalingList(NalBits &b, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size && b.ok(); ++j) {
        if (next != 0)
            next = (last + b.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

// Profiles whose sets carry chroma format, bit depth and scaling matrices before the frame number
// field; for the rest the H264Sequence defaults of 4:2:0 and 8 bits stand.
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
    // Big-endian length of the first set, its NAL header included: bytes 0x01 0x2c give 300.
    const qsizetype length = (qsizetype(uint8_t(avcC[6])) << 8) | uint8_t(avcC[7]);
    // At least four bytes keep the profile, constraint and level bytes inside the set; the whole
    // set must fit in the record, and its header must mark a sequence parameter set.
    if (length < 4 || 8 + length > avcC.size() || (uint8_t(avcC[8]) & 0x1f) != 7)
        return std::nullopt;
    NalBits b(avcC.mid(9, length - 1)); // after the one-byte header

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
            b.bits(1); // separate_colour_plane_flag
        s.bitDepth = int(b.ue()) + 8;
        b.ue();          // bit_depth_chroma_minus8
        b.bits(1);       // qpprime_y_zero_transform_bypass_flag
        if (b.bits(1)) { // seq_scaling_matrix_present_flag
            // Eight lists, or twelve for 4:4:4; the first six hold 16 entries, the rest 64.
            for (int i = 0; i < (s.chromaFormat != 3 ? 8 : 12); ++i)
                if (b.bits(1))
                    skipScalingList(b, i < 6 ? 16 : 64);
        }
    }
    b.ue(); // log2_max_frame_num_minus4
    const uint32_t pocType = b.ue();
    // Type 0 carries one more field, type 1 an offset table, any other type nothing here.
    if (pocType == 0) {
        b.ue();
    } else if (pocType == 1) {
        b.bits(1);
        b.se();
        b.se();
        const uint32_t cycle = b.ue();
        // Refusing longer cycles keeps the loop below from reading a long run of garbage.
        if (cycle > 255)
            return std::nullopt;
        for (uint32_t i = 0; i < cycle; ++i)
            b.se();
    }
    b.ue();    // max_num_ref_frames
    b.bits(1); // gaps_in_frame_num_value_allowed_flag
    // Widened to 64 bits before the +1, so the largest ue value cannot overflow.
    const qint64 widthInBlocks = qint64(b.ue()) + 1;
    const qint64 heightInUnits = qint64(b.ue()) + 1;
    const bool framesOnly = b.bits(1);
    if (!framesOnly)
        b.bits(1); // mb_adaptive_frame_field_flag
    b.bits(1);     // direct_8x8_inference_flag
    qint64 crop[4] = {};
    if (b.bits(1)) { // frame_cropping_flag: left, right, top, bottom
        for (qint64 &c : crop)
            c = b.ue();
    }
    // Cropping counts in chroma samples, and in field lines where the pictures are fields.
    const qint64 cropX = s.chromaFormat == 1 || s.chromaFormat == 2 ? 2 : 1;
    const qint64 cropY = (s.chromaFormat == 1 ? 2 : 1) * (framesOnly ? 1 : 2);
    const qint64 width = widthInBlocks * 16 - cropX * (crop[0] + crop[1]);
    // A 1080p 4:2:0 frame stream is coded as 68 units of 16 = 1088 lines; a bottom crop of 4 takes
    // 2 * 4 = 8 off, giving 1080.
    const qint64 height = heightInUnits * 16 * (framesOnly ? 1 : 2) - cropY * (crop[2] + crop[3]);
    // Sizes above 65536 are refused as well as empty ones, which also keeps the int casts below
    // exact.
    if (width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 16)
        return std::nullopt;
    s.width = int(width);
    s.height = int(height);
    if (b.bits(1)) {                         // vui_parameters_present_flag
        if (b.bits(1) && b.bits(8) == 255) { // aspect ratio, given as a number pair
            b.bits(16);
            b.bits(16);
        }
        if (b.bits(1)) // overscan_info_present_flag
            b.bits(1);
        s.signalType = b.bits(1);
        if (s.signalType) {
            b.bits(3); // video_format
            s.fullRange = b.bits(1);
            s.colourDescription = b.bits(1);
            if (s.colourDescription) {
                s.primaries = int(b.bits(8));
                s.transfer = int(b.bits(8));
                s.matrix = int(b.bits(8));
            }
        }
    }
    // Checked once at the end: values read past the set's end are unreliable, so any overrun
    // rejects the whole result, as do chroma formats above 3 and bit depths above 14.
    if (!b.ok() || s.chromaFormat > 3 || s.bitDepth > 14)
        return std::nullopt;
    return s;
}

} // namespace vtm
