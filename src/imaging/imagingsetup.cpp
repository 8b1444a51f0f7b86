// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagingsetup.h"

#include "heif.h"
#include "lcms.h"
#include "metadata.h"

namespace vtm {

void prepareImaging()
{
    heif::startLibrary();
    enableBmffMetadata();
    lcms::quietErrors();
}

} // namespace vtm
