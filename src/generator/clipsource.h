// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A clip as the picture side of the run sees it: its poster frame is handed to the converter as a
// decoded picture, and its web video is shaped by the plan. The one place where imaging and
// video meet.

#include "imaging/converter.h"
#include "imaging/metadata.h"
#include "video/webvideo.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vtm {

struct GalleryPlan;

// The German sentence for a clip that cannot be used: the video's reason says what is wrong, the
// run's messages also name the file.
QString clipReason(const QString &path, const ClipError &error);

// Makes the targets from the poster frame of the clip at `source`, probed as `clip`. Not decoded
// (with the German reason) when no frame can be read.
ConversionReport convertClipPoster(const QString &source, const ClipInfo &clip,
                                   const std::vector<ConversionTarget> &targets, ConversionMemory &memory);

// The poster frame of the clip at `path` as a picture of its own, upright; null when the clip
// cannot be read. For the picture list's icons and preview.
QImage clipPosterImage(const QString &path);

// The clip's headers; empty with the German reason naming the file.
std::optional<ClipInfo> probeClipNamed(const QString &source, QString *error);

// How the plan wants web videos made: at most as high as the converted copies, at their quality.
WebVideoSettings webVideoSettings(const GalleryPlan &plan);
// What a web video is made by, for the manifest: equal texts give equal files.
QByteArray webVideoShaping(const WebVideoSettings &settings);

// Whether the file is a picture or clip a run can use; false with the German reason.
bool readableSource(const QString &path, QString *error = nullptr);

// What the date sort and the captions read of a file: a clip gives the creation time its
// container names, a picture its metadata.
std::optional<PictureMetadata> readSourceMetadata(const QString &path, QString *error = nullptr);

} // namespace vtm
