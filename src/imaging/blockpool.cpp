// SPDX-License-Identifier: GPL-3.0-or-later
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
// Address space set aside for each block, so that it grows in place and keeps the pages it has;
// only what is made usable counts as the program's memory.
constexpr std::size_t kReserved = std::size_t(1) << 30;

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

std::size_t wholeHugePages(std::size_t bytes)
{
    return std::max<std::size_t>(1, (bytes + kHugePage - 1) / kHugePage) * kHugePage;
}

// Address space on a huge-page boundary, so that the kernel can back all of it with huge pages;
// none of it usable yet.
unsigned char *reserve(std::size_t size)
{
    void *p = mmap(nullptr, size + kHugePage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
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

// Makes the block usable up to `size`; false when the system refuses the memory.
bool grow(PooledBlock &block, std::size_t size)
{
    if (size <= block.size)
        return true;
    if (mprotect(block.data + block.size, size - block.size, PROT_READ | PROT_WRITE) != 0)
        return false;
    block.size = size;
    return true;
}

PooledBlock newBlock(std::size_t size)
{
    PooledBlock block;
    block.reserved = std::max(size, kReserved);
    block.data = reserve(block.reserved);
    if (!block.data && block.reserved > size) { // where address space is limited
        block.reserved = size;
        block.data = reserve(size);
    }
    if (!block.data)
        return {};
    if (!grow(block, size)) {
        munmap(block.data, block.reserved);
        return {};
    }
    return block;
}

} // namespace

PooledBlock takePooledBlock(std::size_t bytes)
{
    if (bytes > SIZE_MAX - 2 * kHugePage)
        return {};
    const std::size_t size = wholeHugePages(bytes);
    Pool &p = pool();
    PooledBlock block, tooSmall;
    {
        std::lock_guard lock(p.mutex);
        // The smallest that is usable as it is, else the largest that can grow into the size.
        auto best = p.idle.end();
        for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
            if (it->size >= size && (best == p.idle.end() || it->size < best->size))
                best = it;
        if (best == p.idle.end()) {
            for (auto it = p.idle.begin(); it != p.idle.end(); ++it)
                if (it->reserved >= size && (best == p.idle.end() || it->size > best->size))
                    best = it;
        }
        if (best != p.idle.end()) {
            block = *best;
            p.idle.erase(best);
            p.held -= block.size;
        } else if (!p.idle.empty()) {
            // None can serve: one makes way, so that the pool never holds more blocks than were
            // in use at once.
            tooSmall = p.idle.back();
            p.idle.pop_back();
            p.held -= tooSmall.size;
        }
    }
    if (tooSmall.data)
        munmap(tooSmall.data, tooSmall.reserved);
    if (block.data) {
        if (!grow(block, size)) {
            munmap(block.data, block.reserved);
            return {};
        }
        // Far more than this picture needs: the rest goes back to the kernel, so that after one
        // huge picture the small ones do not keep its memory resident for the rest of the run.
        // Up to kKeptBeyondNeed stays, for the next picture to use without faulting it in again.
        if (block.size - size > kKeptBeyondNeed)
            madvise(block.data + size + kKeptBeyondNeed, block.size - size - kKeptBeyondNeed, MADV_DONTNEED);
    } else {
        block = newBlock(size);
        if (!block.data)
            return {};
    }
    std::lock_guard lock(p.mutex);
    p.held += block.size;
    return block;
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
        munmap(block.data, block.reserved);
}

std::size_t pooledBytes()
{
    Pool &p = pool();
    std::lock_guard lock(p.mutex);
    return p.held;
}

} // namespace vtm
