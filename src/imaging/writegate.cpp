// SPDX-License-Identifier: GPL-3.0-or-later
#include "writegate.h"

namespace vtm {

namespace {

std::shared_mutex &gate()
{
    static std::shared_mutex mutex;
    return mutex;
}

} // namespace

std::shared_lock<std::shared_mutex> enterWriteGate()
{
    return std::shared_lock(gate());
}

void closeWriteGate()
{
    gate().lock(); // never opened again: the program ends
}

} // namespace vtm
