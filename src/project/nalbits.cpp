// SPDX-License-Identifier: GPL-3.0-or-later
#include "nalbits.h"

namespace vtm {

// Emulation prevention bytes are dropped while copying: after two or more zero bytes a 03 is
// skipped and the zero run restarts, so 00 00 03 01 becomes 00 00 01.
NalBits::NalBits(const QByteArray &payload)
{
    m_bytes.reserve(payload.size());
    int zeros = 0;
    for (const char c : payload) {
        if (zeros >= 2 && c == 3) { // 00 00 03: the 03 only keeps a start code from forming
            zeros = 0;
            continue;
        }
        zeros = c == 0 ? zeros + 1 : 0;
        m_bytes += c;
    }
}

uint32_t NalBits::bits(int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++m_at) {
        // Once failed, every later read returns 0 at once, before m_at moves on.
        if (!m_ok || m_at / 8 >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        // Bits come most significant first: m_at 10 reads byte 1 shifted right by 5.
        v = v << 1 | ((uint8_t(m_bytes[m_at / 8]) >> (7 - m_at % 8)) & 1);
    }
    return v;
}

uint32_t NalBits::ue()
{
    int zeros = 0;
    while (bits(1) == 0) {
        // Capping the zeros at 31 keeps the shift below 32 and the sum within uint32_t.
        if (!m_ok || ++zeros > 31) {
            m_ok = false;
            return 0;
        }
    }
    // Example: 00111 has two zeros, then the 1, then bits(2) = 3, giving (1 << 2) - 1 + 3 = 6.
    return (uint32_t(1) << zeros) - 1 + bits(zeros);
}

int32_t NalBits::se()
{
    const uint32_t k = ue();
    // Odd codes map to positives and even ones to negatives: 1 gives 1, 2 gives -1, 3 gives 2.
    return k & 1 ? int32_t((k + 1) / 2) : -int32_t(k / 2);
}

} // namespace vtm
