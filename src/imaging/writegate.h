// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <shared_mutex>

namespace vtm {

// Files made under a work-in-progress name are made while holding this gate. A program that has
// to end at once closes it: that waits for the files being written and lets no new one begin,
// so that the work-in-progress files can then be removed for good.
std::shared_lock<std::shared_mutex> enterWriteGate();
void closeWriteGate();

} // namespace vtm
