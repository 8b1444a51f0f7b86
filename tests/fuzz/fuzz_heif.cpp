// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a HEIF or AVIF file: boxes, grid, transformations, colour, metadata, decode and
// conversion. The seeds are real files; the mutations break their boxes.
#include "fuzzsupport.h"
#include "imaging/converter.h"
#include "imaging/imagingsetup.h"
#include "imaging/metadata.h"
#include "imaging/picture.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    vtm::fuzz::startQt(argc, argv);
    vtm::prepareImaging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t length)
{
    using namespace vtm;
    const QString source = fuzz::scratch().filePath(QStringLiteral("in.heic"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(fuzz::bytesOf(data, length));
    }
    QString metadataError;
    if (!readPictureMetadata(source, &metadataError) && metadataError.isEmpty())
        std::abort();

    QString error;
    const std::optional<PictureHeader> header = readPictureHeader(source, &error);
    if (!header) {
        if (error.isEmpty()) // a refusal always says why
            std::abort();
        return 0;
    }
    const QSize upright = header->uprightSize();
    if (upright.isEmpty() || qint64(upright.width()) * upright.height() > kMaxPicturePixels)
        std::abort();
    // Large pictures are allowed by design; decoding them here would only measure memory.
    if (qint64(upright.width()) * upright.height() > 4'000'000)
        return 0;
    const QString thumb = fuzz::scratch().filePath(QStringLiteral("thumb.jpg"));
    QFile::remove(thumb);
    const ConversionReport report =
        convertPicture(source, {{thumb, [](QSize) { return QSize(48, 32); }, 75}});
    if (report.decoded) {
        if (report.sourceSize != upright || !report.failedTargets.isEmpty() ||
            probePictureSize(thumb) != QSize(48, 32))
            std::abort();
    } else if (report.error.isEmpty() || QFile::exists(thumb)) {
        std::abort();
    }
    return 0;
}
