// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// Whether a title or caption read from a picture is only what a camera or program writes when the
// user wrote nothing ("KONICA MINOLTA DIGITAL CAMERA", "SONY DSC", blank): such a text is no
// caption and is not taken. Case and runs of spaces do not matter.
bool isCaptionPlaceholder(const QString &text);

} // namespace vtm
