// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "avifcodec.h"
#include "encodedpicture.h"
#include "webpcodec.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <variant>

namespace vtm {

// The picture formats written beside a JPEG for browsers that show them.
enum class ExtraFormat { Avif, Webp };

// ".avif", ".webp": appended to the JPEG's name without its ".jpg".
QString extraFormatSuffix(ExtraFormat format);
// "image/avif", "image/webp": the type a page names for it.
QString extraFormatType(ExtraFormat format);

// How the one quality setting (a JPEG quality 0..100) is met in each format for a picture of
// `size`: the encoder's own quality that gives the same SSIM on photos, and the encoder speed
// chosen by measurement.
AvifSettings avifSettingsFor(int jpegQuality, QSize size);
WebpSettings webpSettingsFor(int jpegQuality, QSize size);

using EncoderSettings = std::variant<AvifSettings, WebpSettings>;

// One file in another format made from the same pixels as a JPEG.
struct ExtraOutput {
    ExtraFormat format;
    QString path;
    // By default the settings above for the JPEG's quality; benchmarks try others.
    std::optional<EncoderSettings> settings{};
};

// Encodes the image as the JPEG of `jpegQuality` beside it and writes it through a temporary
// file. False with a German reason when it failed; the target then stays as it was.
bool writeExtraOutput(const QImage &image, const ExtraOutput &output, int jpegQuality,
                      const EmbeddedMetadata &metadata, QString *error = nullptr);

// Names what decides the bytes of the extra formats beside the source pixels: the quality table,
// the speeds and the encoder libraries.
QByteArray extraFormatsVersion();

} // namespace vtm
