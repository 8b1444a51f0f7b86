// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace vtm {

// Large blocks that pass from one picture to the next, whichever worker decodes it: their pages
// stay faulted in, so a run pays for them once rather than once per picture. A block grows in
// place and keeps its pages. The pool never holds more blocks than were in use at one time, and
// a block taken for far less than its size gives the rest back to the kernel. Blocks ask the
// kernel for huge pages.
struct PooledBlock {
    unsigned char *data = nullptr;
    std::size_t size = 0;     // usable, at least what was asked for
    std::size_t reserved = 0; // the address space the block may grow into in place
};

// A block of at least `bytes`, holding whatever its last user left; null data when the memory
// cannot be had.
PooledBlock takePooledBlock(std::size_t bytes);
void returnPooledBlock(PooledBlock block);

// Gives the blocks nobody uses back to the system, as at the end of a run.
void releaseIdleBlocks();

// The usable bytes the pool holds, in use or idle.
std::size_t pooledBytes();

} // namespace vtm
