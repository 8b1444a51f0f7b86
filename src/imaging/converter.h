// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decoder.h"
#include "extraformats.h"
#include "project/failure.h"
#include "scratch.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vtm {

// One JPEG file to write from a source picture. The size follows from the upright source size.
struct ConversionTarget {
    // Written as given (callers append ".jpg" themselves). Empty: only the extras are written,
    // while the target still takes its part in how the picture is decoded and resized, so that
    // they come out as they would beside the JPEG.
    QString path;
    std::function<QSize(QSize source)> sizeFor;
    int quality = 100;        // 0..100
    QByteArray exifSegment{}; // an EXIF APP1 segment to carry (authorship); empty for none
    // Files in other formats made from the same pixels, carrying the same EXIF block.
    std::vector<ExtraOutput> extras{};

    // The path a message names: the JPEG's, else the first extra's.
    QString displayPath() const;
};

// Where one conversion spent its thread's processor time, for benchmarks.
struct ConversionCost {
    qint64 decodedPixels = 0; // as decoded, after any reduction while decoding
    qint64 decodeNs = 0;      // header, file read and decode
    qint64 resizeNs = 0;      // resampling, colour conversion and turning upright
    qint64 encodeNs = 0;      // JPEG encoding and writing the file
    qint64 extraEncodeNs = 0; // encoding and writing the extra formats
};

// The memory of one target, kept across pictures.
struct TargetMemory {
    ScratchBuffer resized; // the result
    ScratchBuffer window;  // the rows the filter works on
    ScratchBuffer boxed;   // one row of the block average before it
};

// The memory one worker keeps across the pictures it converts.
struct ConversionMemory {
    ScratchBuffer decoded; // one decoded row, when several targets take it
    ScratchBuffer encoded;
    std::vector<TargetMemory> targets; // one per target, largest first
    // Resizing while decoding is told apart from decoding in the cost, at the price of reading
    // the thread's clock for every row: for benchmarks.
    bool splitStageTimes = false;
};

struct ConversionReport {
    bool decoded = false;         // the source could be read
    QSize sourceSize;             // upright size of the source, valid when decoded
    QString error;                // German reason when the source could not be read
    QList<Failure> failedTargets; // targets that could not be written
    ConversionCost cost;
    bool ok() const { return decoded && failedTargets.isEmpty(); }
    // The failure of the target at `path`, if it failed.
    const Failure *failureOf(const QString &path) const;
};

// Decodes the source once (at the smallest scale that still covers every target) and writes
// every target as a baseline 4:2:0 JPEG without metadata but its own `exifSegment`, and its
// extra outputs from the same pixels, replacing existing files.
// Thread-safe: different pictures may be converted on different threads at once, each thread
// with its own memory. A source that cannot be read writes no file at all; a target that cannot
// be written does not keep the others from being written.
ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                ConversionMemory &memory, JpegDecoder jpegDecoder = JpegDecoder::TurboJpeg);
// The same with memory of its own, for a single picture.
ConversionReport convertPicture(const QString &source, const std::vector<ConversionTarget> &targets,
                                JpegDecoder jpegDecoder = JpegDecoder::TurboJpeg);

// The same from a picture decoded elsewhere (a clip's poster frame), upright and in sRGB.
ConversionReport convertDecodedPicture(const QImage &picture, const std::vector<ConversionTarget> &targets,
                                       ConversionMemory &memory);

// What converting a picture takes, read from its header only; both 0 when the header cannot be
// read (the conversion then fails at once).
struct ConversionEstimate {
    // About how many bytes at its peak: what the JPEG decoder holds (every coefficient, for
    // progressive files), the whole picture as other readers hold it, and the targets.
    qint64 memory = 0;
    // How long it takes, in units that only compare pictures with one another: the file's bytes
    // to decode and its pixels, weighted by how much each kind of file costs per pixel.
    qint64 work = 0;
};
ConversionEstimate estimateConversion(const QString &source, const std::vector<ConversionTarget> &targets);
// The same from the header read before and the file's size in bytes.
ConversionEstimate estimateConversion(const PictureHeader &header, qint64 fileBytes,
                                      const std::vector<ConversionTarget> &targets);

} // namespace vtm
