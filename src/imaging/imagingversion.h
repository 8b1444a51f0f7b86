// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace vtm {

// Names everything that decides the bytes of a converted picture besides its source and its
// target size and quality: our decoding, resampling and encoding, and the libraries below them.
// Raise kImagingRevision with every change that can alter a single output byte, so that
// galleries made before are converted again instead of being kept.
inline constexpr int kImagingRevision = 2;
QByteArray imagingVersion();

} // namespace vtm
