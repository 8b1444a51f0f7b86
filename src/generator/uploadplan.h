#pragma once

#include "project/project.h"

#include <QStringList>

namespace vtm {

// The files a completed run of these settings and pictures lists for the upload, in the run's
// order, without running it: what `upload` sends when no list is given.
QStringList plannedUploadList(const ProjectSettings &settings, const QList<PictureEntry> &pictures);

} // namespace vtm
