// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vtm {

// Everything that belongs to the whole process rather than to one module's work: the heap's
// handling of large buffers, Qt's allocation limit for pictures, the picture libraries (libheif,
// exiv2 with ISO BMFF, lcms2) and libcurl's global state. Both programs call it early in main(),
// before any worker thread starts.
void prepareProcess();

} // namespace vtm
