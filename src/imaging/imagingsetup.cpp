// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagingsetup.h"

#include "decoder.h"
#include "heif.h"
#include "lcms.h"
#include "metadata.h"

namespace vtm {

void prepareImaging()
{
    heif::startLibrary();
    startMetadataLibrary();
    lcms::quietErrors();
    // Runs the four starts in turn; none reports failure, so nothing is returned.
    admitLargePictures();
}

} // namespace vtm
