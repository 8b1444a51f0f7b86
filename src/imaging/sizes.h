#pragma once

#include <QSize>

namespace vtm {

struct ProjectSettings;

// Nearest whole number; exactly halfway goes to the even neighbour (100.5 -> 100, 101.5 -> 102).
int roundHalfEven(double value);

// The whole-number value of a size field; 0 for an empty or non-numeric text.
int sizeFieldValue(const QString &text);

// Thumbnail size of a source picture of `source` pixels.
QSize thumbnailSize(const ProjectSettings &settings, QSize source);
// Size of a converted original.
QSize convertedOriginalSize(const ProjectSettings &settings, QSize source);
// The picture list's preview box.
inline constexpr QSize kPreviewBoxSize(211, 219);
// Shown size in the preview box: fitted, never enlarged.
QSize previewSize(QSize source);

// JPEG qualities 0..100 from the stored negated values.
int thumbnailQuality(const ProjectSettings &settings);
int convertedOriginalQuality(const ProjectSettings &settings);

} // namespace vtm
