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
    case OutputKind::ThumbnailAvif:
        return "thumbnail.avif";
    case OutputKind::ThumbnailWebp:
        return "thumbnail.webp";
    case OutputKind::Thumbnail2xAvif:
        return "thumbnail2x.avif";
    case OutputKind::Thumbnail2xWebp:
        return "thumbnail2x.webp";
    case OutputKind::CopyAvif:
        return "original.avif";
    case OutputKind::CopyWebp:
        return "original.webp";
    case OutputKind::WebVideo:
        return "webvideo";
    }
    return "original";
}

OutputKind extraKind(OutputKind jpeg, ExtraFormat format)
{
    const bool avif = format == ExtraFormat::Avif;
    switch (jpegKindOf(jpeg)) {
    case OutputKind::Thumbnail:
        return avif ? OutputKind::ThumbnailAvif : OutputKind::ThumbnailWebp;
    case OutputKind::Thumbnail2x:
        return avif ? OutputKind::Thumbnail2xAvif : OutputKind::Thumbnail2xWebp;
    default:
        break;
    }
    return avif ? OutputKind::CopyAvif : OutputKind::CopyWebp;
}

std::optional<ExtraFormat> extraFormatOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::ThumbnailAvif:
    case OutputKind::Thumbnail2xAvif:
    case OutputKind::CopyAvif:
        return ExtraFormat::Avif;
    case OutputKind::ThumbnailWebp:
    case OutputKind::Thumbnail2xWebp:
    case OutputKind::CopyWebp:
        return ExtraFormat::Webp;
    default:
        break;
    }
    return std::nullopt;
}

OutputKind jpegKindOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::ThumbnailAvif:
    case OutputKind::ThumbnailWebp:
        return OutputKind::Thumbnail;
    case OutputKind::Thumbnail2xAvif:
    case OutputKind::Thumbnail2xWebp:
        return OutputKind::Thumbnail2x;
    case OutputKind::CopyAvif:
    case OutputKind::CopyWebp:
        return OutputKind::Copy;
    default:
        break;
    }
    return kind;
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
    case OutputKind::ThumbnailAvif:
        return thumbAvif;
    case OutputKind::ThumbnailWebp:
        return thumbWebp;
    case OutputKind::Thumbnail2xAvif:
        return thumb2xAvif;
    case OutputKind::Thumbnail2xWebp:
        return thumb2xWebp;
    case OutputKind::CopyAvif:
        return copyAvif;
    case OutputKind::CopyWebp:
        return copyWebp;
    case OutputKind::WebVideo:
        return webVideo;
    }
    return copy;
}

const OutputSlot &PictureOutputs::operator[](OutputKind kind) const
{
    return const_cast<PictureOutputs &>(*this)[kind];
}

} // namespace vtm
