// SPDX-License-Identifier: GPL-3.0-or-later
#include "colourtransform.h"

#include "lcms.h"

#include <QFile>

#include <cmath>
#include <map>
#include <mutex>
#include <vector>

namespace vtm {

namespace lcms {
// Installs a handler that drops lcms error messages, so damaged profiles do not print anything
// while they are probed. std::call_once installs it only once, even when several workers call this
// at the same moment.
void quietErrors()
{
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char *) {}); });
}
} // namespace lcms

namespace {

// Where Debian's ghostscript profiles put a standard (SWOP) press profile; CMYK pictures without
// a profile of their own are read through it.
constexpr const char *kPressProfilePath = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Owns one lcms transform and hands each call's pixel count straight to cmsDoTransform. The input
// layout is whatever format the transform was created with.
class LcmsTransform final : public ColourTransform {
public:
    explicit LcmsTransform(lcms::Transform transform) : m_transform(std::move(transform)) {}
    void apply(const void *in, uchar *out, int pixels) const override
    {
        cmsDoTransform(m_transform.get(), in, out, cmsUInt32Number(pixels));
    }

private:
    lcms::Transform m_transform;
};

// A white point and three RGB chromaticities in xyY, the form that cmsCreateRGBProfile takes.
struct Primaries {
    cmsCIExyY white;
    cmsCIExyYTRIPLE rgb;
};

constexpr cmsCIExyY kD65{0.3127, 0.3290, 1.0};

// Maps an H.273 primaries code to chromaticities. Codes 1 and 2 give the same primaries. Code 11
// is the only one here with a white point other than D65. Any other code gives nullopt, so
// codedProfile yields no profile and build moves on to the next source of colour information.
std::optional<Primaries> primariesOf(int code)
{
    switch (code) {
    case 1:
    case 2: // unspecified: what phones and encoders mean by it
        return Primaries{kD65, {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}}};
    case 5:
        return Primaries{kD65, {{0.64, 0.33, 1}, {0.29, 0.60, 1}, {0.15, 0.06, 1}}};
    case 6:
    case 7:
        return Primaries{kD65, {{0.630, 0.340, 1}, {0.310, 0.595, 1}, {0.155, 0.070, 1}}};
    case 9:
        return Primaries{kD65, {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}}};
    case 11:
        return Primaries{{0.314, 0.351, 1}, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    case 12:
        return Primaries{kD65, {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}}};
    default:
        return std::nullopt;
    }
}

// Highlights above the reference white are rolled off smoothly into the range of a normal
// screen instead of being clipped flat; below the knee nothing changes.
double toSdr(double relative)
{
    // Negative values become 0. Between 0 and the knee the value passes through unchanged. Above
    // the knee the curve approaches 1 but never reaches it. For example, 1.0 gives 0.75 + 0.25 ×
    // (1 − e⁻¹) ≈ 0.908, and 2.0 gives about 0.998.
    constexpr double knee = 0.75;
    if (relative <= knee)
        return std::max(0.0, relative);
    return knee + (1 - knee) * (1 - std::exp(-(relative - knee) / (1 - knee)));
}

// Reference white of HDR pictures, in nits (ITU-R BT.2408).
constexpr double kReferenceWhite = 203.0;

double pqToNits(double v)
{
    // These are the PQ (SMPTE ST 2084) constants. The signal is clamped to 0..1, so the result
    // lies in 0..10000 nits. At v = 1, e = 1 and (1 − c1)/(c2 − c3) = 1, which gives 10000.
    constexpr double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
    constexpr double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
    const double e = std::pow(std::clamp(v, 0.0, 1.0), 1 / m2);
    return 10000 * std::pow(std::max(e - c1, 0.0) / (c2 - c3 * e), 1 / m1);
}

// HLG signal to display light on a 1000-nit screen (system gamma 1.2, per channel).
double hlgToNits(double v)
{
    constexpr double a = 0.17883277, b = 0.28466892, c = 0.55991073;
    v = std::clamp(v, 0.0, 1.0);
    // Below 0.5 the signal is squared and divided by 3; above it the exponential branch applies.
    // For example, v = 0.5 gives a scene value of 1/12, or about 50.7 nits after the 1.2 power. v
    // = 1 gives a scene value of about 1.0, or 1000 nits.
    const double scene = v <= 0.5 ? v * v / 3 : (std::exp((v - c) / a) + b) / 12;
    return 1000 * std::pow(scene, 1.2);
}

// Samples the signal at 4096 evenly spaced points, converts each to nits, and divides by the
// 203-nit reference white before rolling off. Reference white therefore lands at about 0.91 of the
// output range rather than at full scale.
lcms::Curve hdrCurve(double (*toNits)(double))
{
    std::vector<cmsFloat32Number> table(4096);
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = cmsFloat32Number(toSdr(toNits(double(i) / double(table.size() - 1)) / kReferenceWhite));
    return lcms::Curve(cmsBuildTabulatedToneCurveFloat(nullptr, cmsUInt32Number(table.size()), table.data()));
}

lcms::Curve transferCurve(int code)
{
    // lcms type 1 is a pure power curve. Type 4 takes g, a, b, c, d: the power (aX + b)^g applies
    // from d upward, and the linear segment cX applies below d.
    const auto parametric = [](int type, std::initializer_list<double> p) {
        const std::vector<cmsFloat64Number> params(p);
        return lcms::Curve(cmsBuildParametricToneCurve(nullptr, type, params.data()));
    };
    switch (code) {
    case 1:
    case 6:
    case 14:
    case 15:
        return parametric(4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081});
    case 2:
    case 13:
        return parametric(4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    case 4:
        return parametric(1, {2.2});
    case 5:
        return parametric(1, {2.8});
    case 8:
        return parametric(1, {1.0});
    case 16:
        return hdrCurve(pqToNits);
    case 18:
        return hdrCurve(hlgToNits);
    // An unknown transfer code gives a null curve, which rgbProfile turns into a null profile.
    default:
        return nullptr;
    }
}

lcms::Profile rgbProfile(const Primaries &p, const lcms::Curve &curve)
{
    // The same curve is used for all three channels.
    if (!curve)
        return nullptr;
    cmsToneCurve *curves[3] = {curve.get(), curve.get(), curve.get()};
    return lcms::Profile(cmsCreateRGBProfile(&p.white, &p.rgb, curves));
}

lcms::Profile codedProfile(const CodedColour &coded)
{
    const std::optional<Primaries> primaries = primariesOf(coded.primaries);
    if (!primaries)
        return nullptr;
    return rgbProfile(*primaries, transferCurve(coded.transfer));
}

// Only primaries 1 or 2 combined with transfer 13 or 2 count as sRGB. build skips conversion for
// these only when the pixels are Rgb8, because Rgb16 pixels still need narrowing to eight bits.
bool isCodedSrgb(const CodedColour &coded)
{
    return (coded.primaries == 1 || coded.primaries == 2) && (coded.transfer == 13 || coded.transfer == 2);
}

lcms::Profile adobeRgbProfile()
{
    const Primaries adobe{kD65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}};
    // 563/256 = 2.19921875, the Adobe RGB gamma.
    const double gamma = 563.0 / 256;
    return rgbProfile(adobe, lcms::Curve(cmsBuildGamma(nullptr, gamma)));
}

const QByteArray &pressProfile()
{
    // The file is read once per process and capped at 8 MiB. If it is missing, the bytes stay
    // empty, openProfile returns null, and CMYK pixels without their own profile get no transform.
    static const QByteArray bytes = [] {
        QFile file(QString::fromLatin1(kPressProfilePath));
        return file.open(QIODevice::ReadOnly) ? file.read(8 * 1024 * 1024) : QByteArray();
    }();
    return bytes;
}

lcms::Profile openProfile(const QByteArray &icc)
{
    if (icc.isEmpty())
        return nullptr;
    return lcms::Profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
}

// The input format for pixels of `form` read through a profile of `space`; 0 when they do not fit.
cmsUInt32Number inputFormat(PixelForm form, cmsColorSpaceSignature space)
{
    // A grey profile is given one channel plus two extra channels, so lcms reads the first sample
    // of each three-sample pixel and skips the other two. A form whose layout does not match the
    // profile's colour space returns 0.
    switch (form) {
    case PixelForm::Rgb8:
        if (space == cmsSigRgbData)
            return TYPE_RGB_8;
        if (space == cmsSigGrayData) // grey repeated in three channels: the first one counts
            return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);
        return 0;
    case PixelForm::Rgb16:
        if (space == cmsSigRgbData)
            return TYPE_RGB_16;
        if (space == cmsSigGrayData)
            return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(2) | EXTRA_SH(2);
        return 0;
    case PixelForm::Cmyk8:
        return space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
    case PixelForm::Cmyk8Inverted:
        return space == cmsSigCmykData ? TYPE_CMYK_8_REV : 0;
    }
    return 0;
}

// Every transform writes sRGB RGB888 with perceptual intent. If the profile is null, or its colour
// space does not suit the form, there is no transform.
SharedColourTransform makeTransform(const lcms::Profile &profile, PixelForm form)
{
    if (!profile)
        return nullptr;
    const cmsUInt32Number format = inputFormat(form, cmsGetColorSpace(profile.get()));
    if (format == 0)
        return nullptr;
    const lcms::Profile srgb(cmsCreate_sRGBProfile());
    // Without the one-pixel cache a transform keeps no state while it runs: the workers share it.
    lcms::Transform transform(cmsCreateTransform(profile.get(), format, srgb.get(), TYPE_RGB_8,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    if (!transform)
        return nullptr;
    return std::make_shared<LcmsTransform>(std::move(transform));
}

bool isCmyk(PixelForm form)
{
    return form == PixelForm::Cmyk8 || form == PixelForm::Cmyk8Inverted;
}

// The transform for one description, uncached.
SharedColourTransform build(const PictureColour &colour, PixelForm form)
{
    // Sources are tried in this order: the embedded ICC profile, then (for CMYK only) the press
    // profile, then the coded colour, then the EXIF Adobe RGB flag. An ICC profile that resembles
    // sRGB means no conversion, except for CMYK or Rgb16 pixels, which go through makeTransform
    // with that profile. An ICC profile that does not open or does not fit falls through to the
    // later sources.
    if (!colour.iccProfile.isEmpty()) {
        if (!isCmyk(form) && isSrgbProfile(colour.iccProfile))
            return nullptr;
        if (SharedColourTransform t = makeTransform(openProfile(colour.iccProfile), form))
            return t;
    }
    if (isCmyk(form))
        return makeTransform(openProfile(pressProfile()), form);
    if (colour.coded) {
        if (isCodedSrgb(*colour.coded) && form == PixelForm::Rgb8)
            return nullptr;
        if (SharedColourTransform t = makeTransform(codedProfile(*colour.coded), form))
            return t;
    }
    if (colour.exifAdobeRgb)
        return makeTransform(adobeRgbProfile(), form);
    if (form == PixelForm::Rgb16) // still wanted: it brings the pixels to eight bits
        return makeTransform(lcms::Profile(cmsCreate_sRGBProfile()), form);
    return nullptr;
}

QByteArray cacheKey(const PictureColour &colour, PixelForm form)
{
    // The key is built from the form digit, then "primaries/transfer" if coded colour is present,
    // then the Adobe flag, then the whole ICC profile. For example, Rgb8 with codes 9/16 and no
    // profile gives "09/16-:". Matrix and range are left out because build never reads them.
    QByteArray key;
    key += char('0' + int(form));
    if (colour.coded) {
        const CodedColour &c = *colour.coded;
        key += QByteArray::number(c.primaries) + '/' + QByteArray::number(c.transfer);
    }
    key += colour.exifAdobeRgb ? "a:" : "-:";
    key += colour.iccProfile;
    return key;
}

double curveGap(const cmsToneCurve *a, const cmsToneCurve *b)
{
    // Returns the largest absolute difference between the two curves, checked at 33 evenly spaced
    // inputs from 0 to 1.
    double gap = 0;
    for (int i = 0; i <= 32; ++i) {
        const cmsFloat32Number x = cmsFloat32Number(i) / 32;
        gap = std::max(gap, double(std::abs(cmsEvalToneCurveFloat(a, x) - cmsEvalToneCurveFloat(b, x))));
    }
    return gap;
}

} // namespace

void ColourTransform::applyInPlace(QImage &rgb888) const
{
    // Each row is converted with the same memory as input and output, which is only correct for a
    // transform made for Rgb8.
    for (int y = 0; y < rgb888.height(); ++y) {
        uchar *line = rgb888.scanLine(y);
        apply(line, line, rgb888.width());
    }
}

bool isSrgbProfile(const QByteArray &iccProfile)
{
    // A profile counts as sRGB only when its colourants match sRGB within 0.002 in X, Y and Z, its
    // three tone curves stay within 0.4/255 of sRGB at the sample points, and it has no A2B0
    // table.
    lcms::quietErrors();
    const lcms::Profile profile = openProfile(iccProfile);
    if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData)
        return false;
    const lcms::Profile srgb(cmsCreate_sRGBProfile());
    for (const cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
        const auto *ours = static_cast<const cmsCIEXYZ *>(cmsReadTag(profile.get(), tag));
        const auto *want = static_cast<const cmsCIEXYZ *>(cmsReadTag(srgb.get(), tag));
        if (!ours || !want || std::abs(ours->X - want->X) > 0.002 || std::abs(ours->Y - want->Y) > 0.002 ||
            std::abs(ours->Z - want->Z) > 0.002)
            return false;
    }
    for (const cmsTagSignature tag : {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag}) {
        const auto *ours = static_cast<const cmsToneCurve *>(cmsReadTag(profile.get(), tag));
        const auto *want = static_cast<const cmsToneCurve *>(cmsReadTag(srgb.get(), tag));
        if (!ours || !want || curveGap(ours, want) > 0.4 / 255)
            return false;
    }
    // A profile with lookup tables as well may mean something else than its matrix.
    return !cmsIsTag(profile.get(), cmsSigAToB0Tag);
}

SharedColourTransform transformToSrgb(const PictureColour &colour, PixelForm form)
{
    // The lookup happens under the lock, but building happens outside it. Two workers may
    // therefore build the same key at the same time; emplace keeps the first result, and each
    // worker returns its own. Null results are cached as well, so sRGB pictures are not
    // re-examined.
    lcms::quietErrors();
    static std::mutex lock;
    static std::map<QByteArray, SharedColourTransform> made;
    const QByteArray key = cacheKey(colour, form);
    {
        const std::lock_guard guard(lock);
        if (const auto it = made.find(key); it != made.end())
            return it->second;
    }
    SharedColourTransform transform = build(colour, form);
    const std::lock_guard guard(lock);
    // Galleries hold few distinct profiles; a folder of thousands is not kept whole.
    if (made.size() < 64)
        made.emplace(key, transform);
    return transform;
}

} // namespace vtm
