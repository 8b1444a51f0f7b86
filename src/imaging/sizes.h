// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>

namespace vtm {

// Nearest whole number; exactly halfway goes to the even neighbour (100.5 -> 100, 101.5 -> 102).
int roundHalfEven(double value);

// The whole-number value of a size field; 0 for an empty or non-numeric text.
int sizeFieldValue(const QString &text);

// How one kind of output (thumbnails, converted copies) is sized from its source, and its JPEG
// quality.
struct SizeRule {
    enum class Kind {
        Box,      // width x height, whatever the source's aspect
        ByHeight, // the height; the width follows the source's aspect
        ByWidth,  // the width; the height follows the source's aspect
        Percent,  // percent of the source
    };
    Kind kind = Kind::Box;
    int width = 0;
    int height = 0;
    int percent = 0;
    int quality = 100; // 0..100
    // The fields' texts as the project holds them: the external converter is handed these.
    QString widthText{};
    QString heightText{};

    QSize sizeFor(QSize source) const;
    bool operator==(const SizeRule &) const = default;
};

// The picture list's preview box.
inline constexpr QSize kPreviewBoxSize(211, 219);
// Shown size in the preview box: fitted, never enlarged.
QSize previewSize(QSize source);
// The same in a box of another size (the preview grows with the window).
QSize previewSize(QSize source, QSize box);

} // namespace vtm
