// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place that owns libheif handles, and the reading of a HEIF or AVIF file's primary
// picture through them.
#include "colourtransform.h"
#include "heifboxes.h"
#include "scratch.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <libheif/heif.h>

#include <memory>
#include <optional>

namespace vtm::heif {

struct ContextFree {
    void operator()(heif_context *c) const { heif_context_free(c); }
};
struct HandleRelease {
    void operator()(heif_image_handle *h) const { heif_image_handle_release(h); }
};
struct ImageRelease {
    void operator()(heif_image *i) const { heif_image_release(i); }
};
struct NclxFree {
    void operator()(heif_color_profile_nclx *n) const { heif_nclx_color_profile_free(n); }
};
struct OptionsFree {
    void operator()(heif_decoding_options *o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Nclx = std::unique_ptr<heif_color_profile_nclx, NclxFree>;
using Options = std::unique_ptr<heif_decoding_options, OptionsFree>;

// Starts libheif for the process, once.
void startLibrary();

// Whether these first bytes of a file are those of a HEIF or AVIF file.
bool looksLikeHeif(const QByteArray &head);

// The primary picture of a HEIF or AVIF file, its boxes read but no pixels decoded.
class PrimaryPicture {
public:
    // Empty with libheif's (English) reason in `detail` when the file cannot be parsed.
    static std::optional<PrimaryPicture> open(const QString &path, QString *detail);

    // As decode() hands it on: before the file's own turning and mirroring, which orientation()
    // tells, unless the file crops the picture too: then after all of them.
    QSize size() const { return m_size; }
    bool isAvif() const { return m_avif; }
    // What turns the decoded picture upright: the file's own turning and mirroring where it has
    // them (its EXIF orientation then only describes the same and must not turn it again), else
    // the EXIF orientation.
    int orientation() const { return m_orientation; }
    // What decoding holds at most beside the rows handed on, in bytes.
    qint64 decodingBytes() const;
    const PictureColour &colour() const { return m_colour; }
    // The metadata blocks of the picture: EXIF as an APP1 payload ("Exif\0\0" and the TIFF
    // block) and the XMP packet; empty when absent.
    const QByteArray &exif() const { return m_exif; }
    QByteArray xmp() const;

    // Decodes the picture (with its grid, and its cropping where it has one) and hands its rows on
    // as RGB888, transparency laid on white. Rows that still need converting to sRGB are told
    // by `colour` (null when they are sRGB already). False with a technical reason in `detail`.
    bool decode(PictureRows &rows, SharedColourTransform *colour, QString *detail) const;

private:
    QString m_path;
    Context m_context;
    Handle m_handle;
    std::optional<HevcLayout> m_hevc; // decoded here, not by libheif
    bool m_turnedHere = false;        // libheif leaves the turning and mirroring to orientation()
    QSize m_size;
    bool m_avif = false;
    int m_orientation = 1;
    PictureColour m_colour;
    QByteArray m_exif;
};

} // namespace vtm::heif
