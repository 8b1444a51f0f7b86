// SPDX-License-Identifier: GPL-3.0-or-later
#include "imagingversion.h"

#include <QtGlobal>

#include <cstdio>
#include <jpeglib.h>

namespace vtm {

QByteArray imagingVersion()
{
    // Joins our revision, libjpeg-turbo's build-time version number and the run-time Qt version,
    // each as name/number, separated by spaces.
    return "vtm-imaging/" + QByteArray::number(kImagingRevision) + " libjpeg-turbo/" +
           QByteArray::number(LIBJPEG_TURBO_VERSION_NUMBER) + " qt/" + QByteArray(qVersion());
}

} // namespace vtm
