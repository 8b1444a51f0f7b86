// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files one picture gives a gallery, one slot each. A new kind of output (another format,
// another width) is one more slot here and one more case in the producer that makes it.

#include "gallerymanifest.h"
#include "imaging/extraformats.h"

#include <QString>

#include <array>
#include <optional>

namespace vtm {

enum class OutputKind {
    Thumbnail,
    Thumbnail2x,
    Copy, // the picture the pages open: the original copied, or converted
    // The same pixels in the formats browsers pick before the JPEG, beside each JPEG we make.
    ThumbnailAvif,
    ThumbnailWebp,
    Thumbnail2xAvif,
    Thumbnail2xWebp,
    CopyAvif,
    CopyWebp,
    WebVideo, // a clip's: the H.264/AAC MP4 its page plays, in the place of the copy
    // The converted copy at 1.5 and 2.5 times its size, for larger screens, with their formats.
    CopyLarge,
    CopyLargeAvif,
    CopyLargeWebp,
    CopyXLarge,
    CopyXLargeAvif,
    CopyXLargeWebp,
};
inline constexpr std::array kOutputKinds{
    OutputKind::Thumbnail,       OutputKind::Thumbnail2x,   OutputKind::Copy,
    OutputKind::ThumbnailAvif,   OutputKind::ThumbnailWebp, OutputKind::Thumbnail2xAvif,
    OutputKind::Thumbnail2xWebp, OutputKind::CopyAvif,      OutputKind::CopyWebp,
    OutputKind::WebVideo,        OutputKind::CopyLarge,     OutputKind::CopyLargeAvif,
    OutputKind::CopyLargeWebp,   OutputKind::CopyXLarge,    OutputKind::CopyXLargeAvif,
    OutputKind::CopyXLargeWebp,
};
// The copies for larger screens, in the order of OutputLayout::kScreenFactors.
inline constexpr std::array kScreenCopyKinds{OutputKind::CopyLarge, OutputKind::CopyXLarge};
// What the pages open, in the order the run delivers it: the copy, then each larger one, each
// followed by its formats.
inline constexpr std::array kCopyKinds{
    OutputKind::Copy,       OutputKind::CopyAvif,       OutputKind::CopyWebp,
    OutputKind::CopyLarge,  OutputKind::CopyLargeAvif,  OutputKind::CopyLargeWebp,
    OutputKind::CopyXLarge, OutputKind::CopyXLargeAvif, OutputKind::CopyXLargeWebp,
};

// The kind of `format` beside the JPEG of `jpeg`, and back.
OutputKind extraKind(OutputKind jpeg, ExtraFormat format);
// The format of an extra kind; empty for the JPEG kinds.
std::optional<ExtraFormat> extraFormatOf(OutputKind kind);
// The JPEG kind an extra kind stands beside; a JPEG kind itself.
OutputKind jpegKindOf(OutputKind kind);

// The name a manifest knows the kind by; it is part of what an output was made by, so it never
// changes.
const char *manifestName(OutputKind kind);

// A file a worker writes under a partial name, moved into place when the run reaches it.
struct Pending {
    QString partial;
    GalleryManifest::Recipe recipe; // empty source: not to be noted in the manifest
};

struct OutputSlot {
    QString target;                 // empty: the gallery has no such file
    std::optional<Pending> pending; // made by a worker, not yet in place
};

struct PictureOutputs {
    OutputSlot thumb;
    OutputSlot thumb2x;
    OutputSlot copy;
    OutputSlot thumbAvif;
    OutputSlot thumbWebp;
    OutputSlot thumb2xAvif;
    OutputSlot thumb2xWebp;
    OutputSlot copyAvif;
    OutputSlot copyWebp;
    OutputSlot webVideo;
    OutputSlot copyLarge;
    OutputSlot copyLargeAvif;
    OutputSlot copyLargeWebp;
    OutputSlot copyXLarge;
    OutputSlot copyXLargeAvif;
    OutputSlot copyXLargeWebp;

    OutputSlot &operator[](OutputKind kind);
    const OutputSlot &operator[](OutputKind kind) const;
};

} // namespace vtm
