// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vtm {

// Starts the picture libraries for the process: libheif's codecs, exiv2 (quiet, its XMP lock,
// HEIF and AVIF reading), lcms2's quiet errors, and Qt's allocation limit for large pictures.
// Called once at start, before any worker thread; the readers start them themselves too, so a
// program that forgets loses nothing but order.
void prepareImaging();

} // namespace vtm
