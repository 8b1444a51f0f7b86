// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

namespace vtm {

// The pixels a transform reads; it always writes RGB888 in sRGB.
enum class PixelForm {
    Rgb8,          // RGB888 rows (a grey profile reads the first channel of each pixel)
    Rgb16,         // 16-bit RGB in native byte order
    Cmyk8,         // CMYK as stored in most files
    Cmyk8Inverted, // CMYK stored inverted, as Adobe writes it
};

// A colour description by code points (ITU-T H.273), as HEIF and AVIF files carry it.
struct CodedColour {
    int primaries = 2; // 1 BT.709, 9 BT.2020, 12 Display P3, 2 unspecified
    int transfer = 2;  // 1/6/14/15 BT.709, 13 sRGB, 16 PQ, 18 HLG, 8 linear, 4 and 5 gamma 2.2/2.8
    int matrix = 2;
    bool fullRange = true;
};

// What a picture says about its colours, in the order they count.
struct PictureColour {
    QByteArray iccProfile;            // embedded ICC profile, v2 or v4; empty when none
    std::optional<CodedColour> coded; // used when no profile is embedded
    bool exifAdobeRgb = false;        // EXIF names Adobe RGB without a profile (interop index R03)
};

// One colour conversion to sRGB, shared by every worker that reads pictures of the same colours.
class ColourTransform {
public:
    virtual ~ColourTransform() = default;
    // Converts `pixels` pixels from `in` (in the transform's form) to RGB888 at `out`.
    // Thread-safe; `in` and `out` may be the same memory when the form is Rgb8.
    virtual void apply(const void *in, uchar *out, int pixels) const = 0;
    // Converts an RGB888 image in place.
    void applyInPlace(QImage &rgb888) const;
};
using SharedColourTransform = std::shared_ptr<const ColourTransform>;

// The conversion of pixels of `form` with these colours to sRGB, made once per distinct profile
// and kept for the process. Null when there is nothing to convert: sRGB pictures, and profiles
// that are damaged or do not fit the pixels (these are shown as if sRGB). CMYK pixels without a
// usable profile are read through a standard press profile when the system has one.
SharedColourTransform transformToSrgb(const PictureColour &colour, PixelForm form);

// Whether a profile describes sRGB closely enough that converting would change no 8-bit value.
bool isSrgbProfile(const QByteArray &iccProfile);

} // namespace vtm
