// SPDX-License-Identifier: GPL-3.0-or-later
#include "jpegwriter.h"

#include "encodedfile.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace vtm {

namespace {

// Where a segment goes: after the start of image and the JFIF block that must come first.
qsizetype segmentPlace(const unsigned char *jpeg, unsigned long size)
{
    // A JPEG opens with the two-byte start of image. If an APP0 marker follows, its big-endian
    // length counts its own two bytes but not the marker, so the block ends at 4 + length, capped
    // at the size; length 16 gives place 20. Without APP0 the segment goes right after the start
    // at 2.
    if (size >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0)
        return std::min<qsizetype>(qsizetype(size), 4 + (jpeg[4] << 8 | jpeg[5]));
    return 2;
}

} // namespace

bool writeJpeg(const QImage &image, const QString &path, int quality, QString *error, ScratchBuffer *memory,
               const QByteArray &segment)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, reason);
        return false;
    };
    // Only RGB888 and RGB32 reach the encoder unconverted; anything else becomes RGB32, which the
    // encoder reads as BGRX.
    const bool packed = image.format() == QImage::Format_RGB888;
    const QImage rgb = packed || image.format() == QImage::Format_RGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return fail(QStringLiteral("kein Bild zum Speichern"));
    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitCompress(), tjDestroy);
    if (!tj)
        return fail(QStringLiteral("der JPEG-Kodierer lässt sich nicht starten"));
    // Into the worker's own memory when it has some: the bound is generous, but only the pages
    // the encoder writes are ever touched.
    unsigned char *jpeg = nullptr;
    unsigned long jpegSize = 0;
    int flags = 0;
    if (memory) {
        jpegSize = tjBufSize(rgb.width(), rgb.height(), TJSAMP_420);
        // tjBufSize signals failure with -1; then, or when reserve gives nothing, jpegSize is
        // reset to 0 so turbojpeg allocates its own buffer.
        jpeg = jpegSize == static_cast<unsigned long>(-1) ? nullptr : memory->reserve(jpegSize);
        if (jpeg)
            flags |= TJFLAG_NOREALLOC;
        else
            jpegSize = 0;
    }
    const int result = tjCompress2(tj.get(), rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()),
                                   rgb.height(), packed ? TJPF_RGB : TJPF_BGRX, &jpeg, &jpegSize, TJSAMP_420,
                                   std::clamp(quality, 1, 100), flags);
    // With NOREALLOC the bytes belong to `memory`; otherwise turbojpeg allocated them, and tjFree
    // releases them on every return below, failure included.
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> owned(flags & TJFLAG_NOREALLOC ? nullptr : jpeg,
                                                                    tjFree);
    if (result != 0)
        return fail(QString::fromLocal8Bit(tjGetErrorStr2(tj.get())));

    // Without a segment, place is the whole size, so the segment and tail pieces are empty.
    const qsizetype place = segment.isEmpty() ? qsizetype(jpegSize) : segmentPlace(jpeg, jpegSize);
    const char *bytes = reinterpret_cast<const char *>(jpeg);
    QString reason;
    // Head up to place, then segment, then the rest, written in that order.
    if (!saveEncodedFile(path,
                         {QByteArrayView(bytes, place), segment,
                          QByteArrayView(bytes + place, qsizetype(jpegSize) - place)},
                         &reason))
        return fail(reason);
    return true;
}

} // namespace vtm
