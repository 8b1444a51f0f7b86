#pragma once

#include <QString>

namespace vtm {

// A colour value is blue * 65536 + green * 256 + red; its text is "#RRGGBB".

// Reads a colour text the forgiving way users type it: without a leading '#' it is 0; short
// texts fill what they have; reading stops at the first character that is not a hex digit.
int colorTextToValue(const QString &text);

// "#RRGGBB" in upper case from the low 24 bits of `value`.
QString colorValueToText(qint64 value);

} // namespace vtm
