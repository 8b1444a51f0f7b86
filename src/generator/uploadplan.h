// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "galleryplan.h"
#include "project/pictureentry.h"

#include <QList>
#include <QStringList>

namespace vtm {

// The files a completed run of this plan and these pictures lists for the upload, in the run's
// order, without running it: what `upload` sends when no list is given. The design (from the
// program folder, or the user's own) tells whether the viewer's files belong to it.
QStringList plannedUploadList(const GalleryPlan &plan, const QList<PictureEntry> &pictures,
                              const QString &programFolder);

} // namespace vtm
