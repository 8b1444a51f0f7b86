// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureoutputs.h"

namespace vtm {

// Copy breaks out to share the final return. So "original" is the name for Copy and for any value
// the switch does not name.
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
    case OutputKind::CopyLarge:
        return "original@1.5x";
    case OutputKind::CopyLargeAvif:
        return "original@1.5x.avif";
    case OutputKind::CopyLargeWebp:
        return "original@1.5x.webp";
    case OutputKind::CopyXLarge:
        return "original@2.5x";
    case OutputKind::CopyXLargeAvif:
        return "original@2.5x.avif";
    case OutputKind::CopyXLargeWebp:
        return "original@2.5x.webp";
    }
    return "original";
}

// The kind is first reduced to its JPEG kind, so an extra kind works as input too: ThumbnailWebp
// with Avif gives ThumbnailAvif. Copy, WebVideo and anything else fall to the final return. For
// example, WebVideo with Webp gives CopyWebp.
OutputKind extraKind(OutputKind jpeg, ExtraFormat format)
{
    const bool avif = format == ExtraFormat::Avif;
    switch (jpegKindOf(jpeg)) {
    case OutputKind::Thumbnail:
        return avif ? OutputKind::ThumbnailAvif : OutputKind::ThumbnailWebp;
    case OutputKind::Thumbnail2x:
        return avif ? OutputKind::Thumbnail2xAvif : OutputKind::Thumbnail2xWebp;
    case OutputKind::CopyLarge:
        return avif ? OutputKind::CopyLargeAvif : OutputKind::CopyLargeWebp;
    case OutputKind::CopyXLarge:
        return avif ? OutputKind::CopyXLargeAvif : OutputKind::CopyXLargeWebp;
    default:
        break;
    }
    return avif ? OutputKind::CopyAvif : OutputKind::CopyWebp;
}

// Each of the ten extra kinds maps to its format. The five JPEG kinds and WebVideo reach the
// default and give nullopt.
std::optional<ExtraFormat> extraFormatOf(OutputKind kind)
{
    switch (kind) {
    case OutputKind::ThumbnailAvif:
    case OutputKind::Thumbnail2xAvif:
    case OutputKind::CopyAvif:
    case OutputKind::CopyLargeAvif:
    case OutputKind::CopyXLargeAvif:
        return ExtraFormat::Avif;
    case OutputKind::ThumbnailWebp:
    case OutputKind::Thumbnail2xWebp:
    case OutputKind::CopyWebp:
    case OutputKind::CopyLargeWebp:
    case OutputKind::CopyXLargeWebp:
        return ExtraFormat::Webp;
    default:
        break;
    }
    return std::nullopt;
}

// Undoes extraKind for the extra kinds. JPEG kinds and WebVideo come back unchanged. So
// extraKind(jpegKindOf(k), *extraFormatOf(k)) gives k again for every extra kind k.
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
    case OutputKind::CopyLargeAvif:
    case OutputKind::CopyLargeWebp:
        return OutputKind::CopyLarge;
    case OutputKind::CopyXLargeAvif:
    case OutputKind::CopyXLargeWebp:
        return OutputKind::CopyXLarge;
    default:
        break;
    }
    return kind;
}

// Returns a reference to the member itself, so callers fill or clear a slot in place. As in
// manifestName, Copy and any value outside the switch share the final return of copy.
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
    case OutputKind::CopyLarge:
        return copyLarge;
    case OutputKind::CopyLargeAvif:
        return copyLargeAvif;
    case OutputKind::CopyLargeWebp:
        return copyLargeWebp;
    case OutputKind::CopyXLarge:
        return copyXLarge;
    case OutputKind::CopyXLargeAvif:
        return copyXLargeAvif;
    case OutputKind::CopyXLargeWebp:
        return copyXLargeWebp;
    }
    return copy;
}

// Reuses the non-const lookup. The const_cast only picks the member, nothing is written through
// it, and the slot is handed back as const.
const OutputSlot &PictureOutputs::operator[](OutputKind kind) const
{
    return const_cast<PictureOutputs &>(*this)[kind];
}

} // namespace vtm
