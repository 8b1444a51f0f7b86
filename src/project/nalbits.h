// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>

namespace vtm {

// The bits of an H.264 or HEVC NAL unit's payload (the unit without its header), emulation
// prevention bytes taken out. Shared by the picture side (HEVC in HEIF) and the clip side (H.264
// in MP4), which know nothing of each other. A read past the end gives 0 and leaves the reader
// failed for good.
class NalBits {
public:
    explicit NalBits(const QByteArray &payload);

    bool ok() const { return m_ok; }
    // The next `n` bits, the first the highest; more than 32 only to skip them.
    uint32_t bits(int n);
    // ue(v), the unsigned exp-Golomb code; more than 31 leading zeros fail.
    uint32_t ue();
    // se(v), the signed one.
    int32_t se();

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
    bool m_ok = true;
};

} // namespace vtm
