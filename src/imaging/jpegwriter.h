// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scratch.h"

#include <QImage>
#include <QString>

namespace vtm {

// Encodes an RGB888 or RGB32 image as a baseline JPEG with 4:2:0 chroma and no metadata, and writes it
// to `path` through a temporary file that replaces the target only when complete. Quality
// 0..100 (0 gives the same as 1). The encoded bytes go into `memory` when given. `segment`, a
// whole marker segment (e.g. an EXIF APP1 block), goes right after the JFIF block when given.
// False with a German reason when it failed.
bool writeJpeg(const QImage &image, const QString &path, int quality, QString *error = nullptr,
               ScratchBuffer *memory = nullptr, const QByteArray &segment = {});

} // namespace vtm
