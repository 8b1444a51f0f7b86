// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encodedpicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vtm {

// The AV1 encoders libavif can drive here.
enum class AvifEncoder { Aom, Svt };

struct AvifSettings {
    int quantizer = 24; // 0 (best) .. 63
    int speed = 8;      // 0 (slowest) .. 10
    AvifEncoder encoder = AvifEncoder::Aom;
    int threads = 1; // one picture per worker already keeps every core busy
    // aom's own options ("enable-qm", "1"), for benchmarks to try.
    std::vector<std::pair<QByteArray, QByteArray>> codecOptions;
};

// Encodes an RGB888 or RGB32 sRGB image as an 8-bit 4:2:0 AVIF with its metadata. Empty with a
// German reason when it failed.
QByteArray encodeAvif(const QImage &image, const AvifSettings &settings, const EmbeddedMetadata &metadata,
                      QString *error = nullptr);

// Decodes an AVIF, for checks and benchmarks. Empty with a reason when it cannot be read.
std::optional<ReadBackPicture> decodeAvif(const QByteArray &bytes, QString *error = nullptr);

// The libavif and AV1 encoder versions, for the record of what made a file.
QByteArray avifCodecVersion();

} // namespace vtm
