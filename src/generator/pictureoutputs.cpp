// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureoutputs.h"

namespace vtm {

const char *manifestName(OutputKind kind)
{
    switch (kind) {
    case OutputKind::Thumbnail:
        return "thumbnail";
    case OutputKind::Thumbnail2x:
        return "thumbnail2x";
    case OutputKind::Copy:
        break;
    }
    return "original";
}

OutputSlot &PictureOutputs::operator[](OutputKind kind)
{
    switch (kind) {
    case OutputKind::Thumbnail:
        return thumb;
    case OutputKind::Thumbnail2x:
        return thumb2x;
    case OutputKind::Copy:
        break;
    }
    return copy;
}

const OutputSlot &PictureOutputs::operator[](OutputKind kind) const
{
    return const_cast<PictureOutputs &>(*this)[kind];
}

} // namespace vtm
