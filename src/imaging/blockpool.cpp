#include "blockpool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace vtm {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kKeptBeyondNeed = std::size_t(64) << 20;

struct Pool {
    std::mutex mutex;
    std::vector<PooledBlock> idle;
    std::size_t held = 0;
};

Pool &pool()
{
    static Pool p;
    return p;
}

// Mapped on a huge-page boundary, so that the kernel can back all of it with huge pages.
unsigned char *mapBlock(std::size_t size)
{
    void *p = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto *raw = static_cast<unsigned char *>(p);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(raw);
    auto *aligned = reinterpret_cast<unsigned char *>((address + kHugePage - 1) / kHugePage * kHugePage);
    if (aligned > raw)
        munmap(raw, std::size_t(aligned - raw));
    if (const std::size_t tail = std::size_t(raw + size + kHugePage - (aligned + size)); tail > 0)
        munmap(aligned + size, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, size, MADV_HUGEPAGE); // advice only: without huge pages it works all the same
#endif
    return aligned;
}

} // namespace

PooledBlock takePooledBlock(std::size_t bytes)
{
    if (bytes > SIZE_MAX - 2 * kHugePage)
        return {};
    const std::size_t size = std::max<std::size_t>(1, (bytes + kHugePage - 1) / kHugePage) * kHugePage;
    Pool &p = pool();
    PooledBlock fits, tooSmall;
    {
        std::lock_guard lock(p.mutex);
        auto best = p.idle.end();
        for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
            if (it->size >= size && (best == p.idle.end() || it->size < best->size))
                best = it;
        if (best != p.idle.end()) {
            fits = *best;
            p.idle.erase(best);
        } else if (!p.idle.empty()) {
            // No idle block is large enough: one of them makes way, so that the pool never
            // holds more blocks than were in use at once.
            tooSmall = p.idle.back();
            p.idle.pop_back();
            p.held -= tooSmall.size;
        }
    }
    if (fits.data) {
        // Far more than this picture needs: the rest goes back to the kernel, so that after one
        // huge picture the small ones do not keep its memory resident for the rest of the run.
        // Up to kKeptBeyondNeed stays, for the next picture to use without faulting it in again.
        if (fits.size - size > kKeptBeyondNeed)
            madvise(fits.data + size + kKeptBeyondNeed, fits.size - size - kKeptBeyondNeed, MADV_DONTNEED);
        return fits;
    }
    if (tooSmall.data)
        munmap(tooSmall.data, tooSmall.size);
    unsigned char *data = mapBlock(size);
    if (!data)
        return {};
    std::lock_guard lock(p.mutex);
    p.held += size;
    return {data, size};
}

void returnPooledBlock(PooledBlock block)
{
    if (!block.data)
        return;
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    p.idle.push_back(block);
}

void releaseIdleBlocks()
{
    Pool &p = pool();
    std::vector<PooledBlock> idle;
    {
        std::lock_guard lock(p.mutex);
        idle.swap(p.idle);
        for (const PooledBlock &block : idle)
            p.held -= block.size;
    }
    for (const PooledBlock &block : idle)
        munmap(block.data, block.size);
}

std::size_t pooledBytes()
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    return p.held;
}

} // namespace vtm
