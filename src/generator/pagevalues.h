// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The values every page of a gallery shares (title, font, colours, background, language), as an
// index page or a picture page writes them.

#include "designtemplate.h"
#include "galleryplan.h"

namespace vtm {

PageValues pageValues(const GalleryPlan &plan, bool indexPage);
NewerPageValues newerPageValues(const GalleryPlan &plan, bool indexPage);

} // namespace vtm
