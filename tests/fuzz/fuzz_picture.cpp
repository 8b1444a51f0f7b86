// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a picture file under each picture suffix: header, size, metadata, GPS removal,
// decode and conversion.
#include "fuzzsupport.h"
#include "imaging/converter.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t length)
{
    using namespace vtm;
    const auto [selector, payload] = fuzz::split(data, length);
    static const char *const suffixes[] = {"jpg", "png", "bmp", "gif", "tif"};
    const QString source =
        fuzz::scratch().filePath(QStringLiteral("in.") + QLatin1String(suffixes[(selector & 0x7F) % 5]));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(payload);
    }

    // Metadata never ends a run: every refusal says why, and a copy keeps no GPS data it
    // claims to have removed.
    QString metadataError;
    const std::optional<PictureMetadata> metadata = readPictureMetadata(source, &metadataError);
    if (!metadata && metadataError.isEmpty())
        std::abort();
    if (metadata &&
        (metadata->title.size() > kMaxMetadataText || metadata->caption.size() > kMaxMetadataText))
        std::abort();
    if (metadata && metadata->hasGps) {
        const QString copy =
            fuzz::scratch().filePath(QStringLiteral("published.") + QFileInfo(source).suffix());
        QFile::remove(copy);
        QFile::copy(source, copy);
        QString gpsError;
        if (removeGpsData(copy, &gpsError)) {
            const std::optional<PictureMetadata> after = readPictureMetadata(copy);
            if (after && after->hasGps)
                std::abort();
        } else if (gpsError.isEmpty()) {
            std::abort();
        }
    }

    QString error;
    const std::optional<PictureHeader> header = readPictureHeader(source, &error);
    const std::optional<QSize> upright = probePictureSize(source, &error);
    if (header.has_value() != upright.has_value())
        std::abort();
    if (!upright) {
        if (error.isEmpty()) // a refusal always says why
            std::abort();
        return 0;
    }
    if (upright->isEmpty() || qint64(upright->width()) * upright->height() > kMaxPicturePixels)
        std::abort();
    // Large pictures are allowed by design; decoding them here would only measure memory.
    if (qint64(upright->width()) * upright->height() > 4'000'000)
        return 0;

    const QString thumb = fuzz::scratch().filePath(QStringLiteral("thumb.jpg"));
    const QString copy = fuzz::scratch().filePath(QStringLiteral("copy.jpg"));
    const std::vector<ConversionTarget> targets{
        {thumb, [](QSize) { return QSize(48, 32); }, 75},
        {copy, [](QSize s) { return s.scaled(97, 97, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)); }, 90},
    };
    const ConversionReport report =
        convertPicture(source, targets, (selector & 0x80) ? JpegDecoder::QtReader : JpegDecoder::TurboJpeg);
    if (report.decoded) {
        if (report.sourceSize != *upright || !report.failedTargets.isEmpty())
            std::abort();
        // What was written is a picture of the asked size.
        if (probePictureSize(thumb) != QSize(48, 32))
            std::abort();
    } else if (report.error.isEmpty()) {
        std::abort();
    }
    return 0;
}
