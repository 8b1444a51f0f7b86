// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures of flat colour patches in every form of colour information the program reads: ICC
// profiles made with lcms2 or shipped by the system, CMYK JPEGs, EXIF that names Adobe RGB.
#include <QByteArray>
#include <QImage>

#include <array>
#include <vector>

namespace vtm::test {

// Flat patches of 48 pixels, six across and four down: large enough that their centres survive
// chroma subsampling and lossy coding untouched.
constexpr int kPatch = 48, kColumns = 6, kRows = 4;
constexpr int kPatches = kColumns * kRows;

using Values = std::vector<std::array<int, 4>>; // per patch: RGB, grey in [0], or CMYK in percent

// A spread over the gamut: a colour checker's hues, saturated primaries and secondaries, greys.
Values rgbPatches();
Values greyPatches();
Values cmykPatches();
QImage patchImage(const Values &values, QImage::Format format = QImage::Format_RGB32);

QByteArray displayP3Profile();
QByteArray greyProfile();
inline const char *const kAdobeRgb = "/usr/share/color/icc/colord/AdobeRGB1998.icc";
inline const char *const kProPhoto = "/usr/share/color/icc/colord/ProPhotoRGB.icc";
inline const char *const kPress = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

QByteArray pngWithProfile(const QImage &image, const QByteArray &profile);
// A CMYK JPEG written by libjpeg: plain, or inverted with Adobe's marker as Photoshop writes it.
QByteArray cmykJpeg(const Values &values, bool adobeInverted);
// An EXIF block saying Adobe RGB without a profile: colour space uncalibrated, interop index R03.
QByteArray withAdobeRgbExif(const QByteArray &jpeg);

} // namespace vtm::test
