#pragma once

#include "decoder.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vtm {

// One JPEG file to write from a source picture. The size follows from the upright source size.
struct ConversionTarget {
    QString path; // written as given (callers append ".jpg" themselves)
    std::function<QSize(QSize source)> sizeFor;
    int quality = 100;        // 0..100
    QByteArray exifSegment{}; // an EXIF APP1 segment to carry (authorship); empty for none
};

struct ConversionReport {
    bool decoded = false;      // the source could be read
    QSize sourceSize;          // upright size of the source, valid when decoded
    QString error;             // German reason when the source could not be read
    QStringList failedTargets; // paths of targets that could not be written
    QStringList targetErrors;  // a German reason for each failed target, same order
    bool ok() const { return decoded && failedTargets.isEmpty(); }
};

// Decodes the source once (at the smallest scale that still serves every target) and writes
// every target as a baseline 4:2:0 JPEG without metadata but its own `exifSegment`, replacing
// existing files.
// Thread-safe: different pictures may be converted on different threads at once.
// A source that cannot be read writes no file at all; a target that cannot be written does
// not keep the others from being written.
ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets);
// The same with a chosen JPEG decoder, for comparisons.
ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                JpegDecoder jpegDecoder);

} // namespace vtm
