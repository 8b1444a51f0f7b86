// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files one picture gives a gallery, one slot each. A new kind of output (another format,
// another width) is one more slot here and one more case in the producer that makes it.

#include "gallerymanifest.h"

#include <QString>

#include <array>
#include <optional>

namespace vtm {

enum class OutputKind {
    Thumbnail,
    Thumbnail2x,
    Copy, // the picture the pages open: the original copied, or converted
};
inline constexpr std::array kOutputKinds{OutputKind::Thumbnail, OutputKind::Thumbnail2x, OutputKind::Copy};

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

    OutputSlot &operator[](OutputKind kind);
    const OutputSlot &operator[](OutputKind kind) const;
};

} // namespace vtm
