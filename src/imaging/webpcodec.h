// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encodedpicture.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vtm {

struct WebpSettings {
    float quality = 80; // 0 .. 100
    int method = 4;     // 0 (fastest) .. 6 (smallest)
};

// Encodes an RGB888 or RGB32 sRGB image as a lossy WebP with its metadata. Empty with a German
// reason when it failed (WebP holds at most 16383 pixels each way).
QByteArray encodeWebp(const QImage &image, const WebpSettings &settings, const EmbeddedMetadata &metadata,
                      QString *error = nullptr);

// Decodes a WebP, for checks and benchmarks. Empty with a reason when it cannot be read.
std::optional<ReadBackPicture> decodeWebp(const QByteArray &bytes, QString *error = nullptr);

// The libwebp version, for the record of what made a file.
QByteArray webpCodecVersion();

} // namespace vtm
