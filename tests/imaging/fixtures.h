// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

namespace vtm::test {

// A picture of four coloured quarters: red top left, green top right, blue bottom left,
// yellow bottom right. Which colour lands in which corner shows how a picture was turned.
QImage quartersImage(int width, int height);

// The corner colours of an image, sampled a little inside each quarter.
struct Corners {
    QRgb topLeft, topRight, bottomLeft, bottomRight;
};
Corners cornersOf(const QImage &image);
// True when both colours differ by at most `tolerance` in every channel.
bool near(QRgb a, QRgb b, int tolerance);

// A JPEG of the image as Qt writes it (with a JFIF block first).
QByteArray jpegBytes(const QImage &image, int quality = 95);
QByteArray pngBytes(const QImage &image);
// A one-colour GIF (Qt writes no GIF).
QByteArray gifBytes(int width, int height);

// Where an Exif block goes: first, as cameras write it (JFIF block dropped), or after the
// JFIF block, as many editors write it.
enum class ExifPlacement { First, AfterJfif };
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, ExifPlacement placement,
                               bool littleEndian = false);
// Inserts an ICC profile as APP2 chunks of at most `chunkSize` bytes after the start of image.
QByteArray withIccProfile(const QByteArray &jpeg, const QByteArray &profile, int chunkSize = 65000);

// Mean colour of an image, per channel.
struct Mean {
    double red, green, blue;
};
Mean meanColour(const QImage &image);

} // namespace vtm::test
