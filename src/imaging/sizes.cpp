// SPDX-License-Identifier: GPL-3.0-or-later
#include "sizes.h"

#include "project/numbertext.h"

#include <cmath>

namespace vtm {

// Ties go to the even neighbour because std::nearbyint follows the current rounding mode, and the
// program does not change it from the default. A value beyond int's range is not checked before
// the cast.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // default rounding mode: to nearest, ties to even
}

int sizeFieldValue(const QString &text)
{
    return wholeNumber(text).value_or(0);
}

QSize SizeRule::sizeFor(QSize source) const
{
    const double w = source.width();
    const double h = source.height();
    switch (kind) {
    case Kind::Percent:
        // Each side is scaled on its own. At 50 percent, 1920 x 1080 gives 960 x 540, and a width
        // of 1001 gives 500.5, which rounds to 500.
        return {roundHalfEven(w * percent / 100.0), roundHalfEven(h * percent / 100.0)};
    case Kind::ByHeight:
        // The other side keeps the source's aspect. For example, 4000 x 3000 at height 600 gives a
        // width of 800. A source of height 0 gives width 0 rather than dividing by zero.
        return {h > 0 ? roundHalfEven(w * height / h) : 0, height};
    case Kind::ByWidth:
        return {width, w > 0 ? roundHalfEven(h * width / w) : 0};
    case Kind::Box:
        break;
    }
    // Box falls through to here and takes the rule's width and height as they stand.
    return {width, height};
}

QSize previewSize(QSize source)
{
    return previewSize(source, kPreviewBoxSize);
}

QSize previewSize(QSize source, QSize box)
{
    const int boxWidth = box.width();
    const int boxHeight = box.height();
    const double w = source.width();
    const double h = source.height();
    int width = source.width();
    int height = source.height();
    // The height is fitted first and the width second, and both steps scale from the original w
    // and h. For example, 422 x 300 in the 211 x 219 box becomes 308 x 219 and then 211 x 150. A
    // side equal to the box passes through the step unchanged, so the picture is never enlarged.
    if (height >= boxHeight && h > 0) {
        height = boxHeight;
        width = roundHalfEven(w * boxHeight / h);
    }
    if (width >= boxWidth && w > 0) {
        width = boxWidth;
        height = roundHalfEven(h * boxWidth / w);
    }
    return {width, height};
}

} // namespace vtm
