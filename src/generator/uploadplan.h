#pragma once

#include "galleryplan.h"
#include "project/pictureentry.h"

#include <QList>
#include <QStringList>

namespace vtm {

// The files a completed run of this plan and these pictures lists for the upload, in the run's
// order, without running it: what `upload` sends when no list is given.
QStringList plannedUploadList(const GalleryPlan &plan, const QList<PictureEntry> &pictures);

} // namespace vtm
