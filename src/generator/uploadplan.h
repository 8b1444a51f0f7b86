#pragma once

#include "project/project.h"

#include <QStringList>

namespace vtm {

// The files a completed run of these settings and pictures lists for the upload, in the run's
// order, without running it: what `upload` sends when no list is given. The design (from the
// program folder, or the user's own) tells whether the viewer's files belong to it.
QStringList plannedUploadList(const ProjectSettings &settings, const QList<PictureEntry> &pictures,
                              const QString &programFolder);

} // namespace vtm
