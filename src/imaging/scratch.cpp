// SPDX-License-Identifier: GPL-3.0-or-later
#include "scratch.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace vtm {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

void ScratchBuffer::Free::operator()(uchar *p) const
{
    std::free(p);
}

uchar *ScratchBuffer::reserve(std::size_t bytes)
{
    if (bytes <= m_capacity)
        return m_data.get();
    m_data.reset();
    m_capacity = 0;
    // Large blocks start on a huge-page boundary and are rounded up to whole huge pages, so
    // the kernel can back all of them with huge pages.
    const bool large = bytes >= kHugePage;
    const std::size_t size = large ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
    void *p = nullptr;
    if (posix_memalign(&p, large ? kHugePage : 64, size) != 0)
        return nullptr;
#ifdef MADV_HUGEPAGE
    if (large)
        madvise(p, size, MADV_HUGEPAGE); // advice only: without huge pages it works all the same
#endif
    m_data.reset(static_cast<uchar *>(p));
    m_capacity = size;
    return m_data.get();
}

qsizetype paddedRowBytes(int width)
{
    return (qsizetype(width) * 3 + 31) / 32 * 32 + 32;
}

QImage rgbImageIn(ScratchBuffer &buffer, QSize size)
{
    if (size.isEmpty())
        return {};
    const qsizetype stride = paddedRowBytes(size.width());
    uchar *data = buffer.reserve(std::size_t(stride) * std::size_t(size.height()));
    if (!data)
        return {};
    return QImage(data, size.width(), size.height(), stride, QImage::Format_RGB888);
}

} // namespace vtm
