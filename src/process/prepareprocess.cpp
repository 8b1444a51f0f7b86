// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/prepareprocess.h"

#include "generator/pictureworkqueue.h"
#include "imaging/imagingsetup.h"
#include "net/curl.h"

namespace vtm {

void prepareProcess()
{
    // Three process-wide steps run in a fixed order, and nothing here checks whether any of them
    // succeeded.
    keepLargeBuffersInTheHeap();
    prepareImaging();
    curl::startLibrary();
}

} // namespace vtm
