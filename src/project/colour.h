// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// A colour value is blue * 65536 + green * 256 + red; its text is "#RRGGBB", red first.

// "#" and six upper-case hexadecimal digits, red first. Only the low 24 bits of `value` count.
QString colourText(int value);

// The value of a colour text as the colour fields read what is typed. A text that does not start
// with "#" is 0. The two last characters are taken as blue, characters 4 and 5 as green and
// characters 2 and 3 as red; missing characters count as "0", and the six digits are read as
// one hexadecimal number up to the first character that is no hexadecimal digit, so "#FFF" is
// red 255, green 240, blue 255 and "#12G456" is 86.
int colourValue(const QString &text);

} // namespace vtm
