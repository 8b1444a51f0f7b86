#include "sizes.h"

#include "project/numbertext.h"
#include "project/projectsettings.h"

#include <algorithm>
#include <cmath>

namespace vtm {

int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value)); // default rounding mode: to nearest, ties to even
}

int sizeFieldValue(const QString &text)
{
    return wholeNumber(text).value_or(0);
}

QSize thumbnailSize(const ProjectSettings &s, QSize source)
{
    const double w = source.width();
    const double h = source.height();
    if (s.optSize == 1) {
        const double p = sizeFieldValue(s.txtSize2);
        return {roundHalfEven(w * p / 100.0), roundHalfEven(h * p / 100.0)};
    }
    const int height = sizeFieldValue(s.txtSize0);
    const int width = sizeFieldValue(s.txtSize1);
    if (s.chkRelativity == 1)
        return {h > 0 ? roundHalfEven(w * height / h) : 0, height};
    if (s.chkRelativityH2B == 1)
        return {width, w > 0 ? roundHalfEven(h * width / w) : 0};
    return {width, height};
}

QSize convertedOriginalSize(const ProjectSettings &s, QSize source)
{
    const int height = sizeFieldValue(s.txtSize4);
    if (s.chkORelativity == 1) {
        const double h = source.height();
        return {h > 0 ? roundHalfEven(source.width() * height / h) : 0, height};
    }
    return {sizeFieldValue(s.txtSize3), height};
}

QSize previewSize(QSize source)
{
    constexpr int boxWidth = kPreviewBoxSize.width();
    constexpr int boxHeight = kPreviewBoxSize.height();
    const double w = source.width();
    const double h = source.height();
    int width = source.width();
    int height = source.height();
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

int thumbnailQuality(const ProjectSettings &s)
{
    return std::clamp(-s.TNQuality, 0, 100);
}
int convertedOriginalQuality(const ProjectSettings &s)
{
    return std::clamp(-s.OPicQuality, 0, 100);
}

} // namespace vtm
