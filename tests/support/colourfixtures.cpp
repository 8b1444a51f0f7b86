// SPDX-License-Identifier: GPL-3.0-or-later
#include "colourfixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QtEndian>

#include <lcms2.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vtm::test {
namespace {

QByteArray pngBytes(const QImage &image)
{
    // Encodes into memory; the writer's result is not checked, so a failed write gives empty
    // bytes.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QByteArray savedProfile(cmsHPROFILE profile)
{
    // The first call, with no buffer, only reports the size needed; the second fills the buffer of
    // that size.
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(qsizetype(size), 0);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    // The profile is closed here, so the caller's handle must not be used after this call.
    cmsCloseProfile(profile);
    return bytes;
}

} // namespace

Values rgbPatches()
{
    return {{115, 82, 68},   {194, 150, 130}, {98, 122, 157}, {87, 108, 67},   {133, 128, 177},
            {103, 189, 170}, {214, 126, 44},  {80, 91, 166},  {193, 90, 99},   {94, 60, 108},
            {157, 188, 64},  {224, 163, 46},  {56, 61, 150},  {70, 148, 73},   {175, 54, 60},
            {231, 199, 31},  {187, 86, 149},  {8, 133, 161},  {243, 243, 242}, {200, 200, 200},
            {160, 160, 160}, {122, 122, 121}, {85, 85, 85},   {52, 52, 52}};
}

Values greyPatches()
{
    Values v;
    // Spreads 0 to 255 evenly over the patches in the first channel only: patch i gets i * 255 /
    // (kPatches - 1), so the first is 0 and the last 255.
    for (int i = 0; i < kPatches; ++i)
        v.push_back({i * 255 / (kPatches - 1), 0, 0, 0});
    return v;
}

Values cmykPatches()
{
    return {{0, 0, 0, 0},     {100, 0, 0, 0},   {0, 100, 0, 0},   {0, 0, 100, 0},   {0, 0, 0, 100},
            {100, 100, 0, 0}, {0, 100, 100, 0}, {100, 0, 100, 0}, {50, 0, 0, 0},    {0, 50, 0, 0},
            {0, 0, 50, 0},    {0, 0, 0, 50},    {20, 40, 60, 0},  {60, 40, 20, 10}, {10, 80, 90, 5},
            {70, 10, 30, 20}, {30, 30, 30, 30}, {5, 15, 40, 0},   {90, 60, 10, 40}, {15, 90, 20, 0},
            {40, 0, 80, 10},  {0, 25, 100, 0},  {75, 70, 65, 80}, {25, 20, 20, 0}};
}

QImage patchImage(const Values &values, QImage::Format format)
{
    // Patches are laid out row by row, kColumns to a row, each a kPatch-sided square; values must
    // hold at least kPatches entries.
    QImage image(kColumns * kPatch, kRows * kPatch, format);
    for (int i = 0; i < kPatches; ++i) {
        const auto &v = values[std::size_t(i)];
        const QColor colour =
            format == QImage::Format_Grayscale8 ? QColor(v[0], v[0], v[0]) : QColor(v[0], v[1], v[2]);
        for (int y = 0; y < kPatch; ++y)
            for (int x = 0; x < kPatch; ++x)
                image.setPixelColor((i % kColumns) * kPatch + x, (i / kColumns) * kPatch + y, colour);
    }
    return image;
}

QByteArray displayP3Profile()
{
    const cmsCIExyY white{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE primaries{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    // The five parameters of the type 4 parametric curve here are those of the sRGB transfer
    // curve.
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve *curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve *curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return savedProfile(p);
}

QByteArray greyProfile()
{
    cmsToneCurve *curve = cmsBuildGamma(nullptr, 1.8);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return savedProfile(p);
}

QByteArray pngWithProfile(const QImage &image, const QByteArray &profile)
{
    QByteArray png = pngBytes(image);
    uLongf size = compressBound(uLong(profile.size()));
    QByteArray packed(qsizetype(size), 0);
    compress(reinterpret_cast<Bytef *>(packed.data()), &size,
             reinterpret_cast<const Bytef *>(profile.constData()), uLong(profile.size()));
    packed.resize(qsizetype(size));
    // An iCCP chunk carries a keyword, its terminating zero, a zero compression method and then
    // the zlib data.
    const QByteArray data = QByteArray("iCCP") + QByteArray("grau\0\0", 6) + packed;
    char length[4], crc[4];
    // The PNG length field excludes the four-byte type, hence size minus 4, while the CRC covers
    // both type and data.
    qToBigEndian(quint32(data.size() - 4), length);
    qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()))),
                 crc);
    // after the signature and the IHDR chunk (8 + 25 bytes)
    return png.left(33) + QByteArray(length, 4) + data + QByteArray(crc, 4) + png.mid(33);
}

QByteArray cmykJpeg(const Values &values, bool adobeInverted)
{
    const int width = kColumns * kPatch, height = kRows * kPatch;
    std::vector<uchar> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto &v = values[std::size_t((y / kPatch) * kColumns + x / kPatch)];
            for (int c = 0; c < 4; ++c) {
                // Converts percent to a byte with rounding, e.g. 50 gives (12750 + 50) / 100 = 128
                // and 100 gives 255.
                const int ink = (v[std::size_t(c)] * 255 + 50) / 100;
                pixels[(std::size_t(y) * width + x) * 4 + std::size_t(c)] =
                    uchar(adobeInverted ? 255 - ink : ink);
            }
        }
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and grows it as it writes; it is copied out and then
    // released with std::free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_CMYK);
    // Only the inverted variant gets the Adobe marker, so each stored byte form is paired with its
    // own marker setting.
    info.write_Adobe_marker = adobeInverted ? TRUE : FALSE;
    jpeg_set_quality(&info, 98, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Each scanline is handed over from the packed buffer, four bytes per pixel, one row per
        // call.
        JSAMPROW row = pixels.data() + std::size_t(info.next_scanline) * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

QByteArray withAdobeRgbExif(const QByteArray &jpeg)
{
    const auto be16 = [](int v) { return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v & 0xFF)); };
    const auto be32 = [&](qint64 v) { return be16(int(v >> 16)) + be16(int(v & 0xFFFF)); };
    // "MM" marks big-endian byte order for every field that follows, and the first IFD starts
    // right after this 8-byte header.
    QByteArray tiff("MM\0\x2a", 4);
    tiff += be32(8);
    // IFD0 at 8: one entry (Exif pointer), next 0 -> 8 + 2 + 12 + 4 = 26
    tiff += be16(1) + be16(0x8769) + be16(4) + be32(1) + be32(26) + be32(0);
    // Exif IFD at 26: ColorSpace, Interop pointer -> 26 + 2 + 24 + 4 = 56
    tiff += be16(2) + be16(0xA001) + be16(3) + be32(1) + be16(0xFFFF) + be16(0) + be16(0xA005) + be16(4) +
            be32(1) + be32(56) + be32(0);
    // Interop IFD at 56: InteropIndex "R03"
    tiff += be16(1) + be16(0x0001) + be16(2) + be32(4) + QByteArray("R03\0", 4) + be32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length field counts itself (the +2) but not the marker; the segment goes right after the
    // two-byte start-of-image marker.
    const QByteArray segment = QByteArray("\xFF\xE1", 2) + be16(int(payload.size()) + 2) + payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace vtm::test
