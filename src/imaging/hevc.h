// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place that owns libde265 handles: HEVC-coded pictures of HEIF files decoded without
// libheif, so that no copy of the picture is made beside the codec's own.
#include <QByteArray>
#include <QSize>
#include <QString>

#include <libde265/de265.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace vtm::hevc {

// Starts libde265 for the process, once.
void startLibrary();

// What an HEVC sequence parameter set (a NAL unit) describes: the picture size after its
// conformance window, chroma format and bit depths.
struct Sequence {
    QSize size;
    int chroma = 1; // chroma_format_idc: 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4
    int lumaBits = 8, chromaBits = 8;
};
std::optional<Sequence> sequenceOf(const QByteArray &spsNal);

struct DecoderFree {
    void operator()(de265_decoder_context *c) const { de265_free_decoder(c); }
};
using Decoder = std::unique_ptr<de265_decoder_context, DecoderFree>;

struct Plane {
    const uint8_t *data = nullptr;
    int stride = 0, width = 0, height = 0;
};

// One decoded picture, 8 bits a sample, held by its decoder until this object goes.
class Picture {
public:
    // Decodes one coded picture: its decoder configuration ('hvcC' payload) and its NAL units,
    // each behind a length field. Every sequence parameter set is read first: one that names
    // another size than `size` or more than 8 bits is refused before the codec takes memory.
    // Empty with a technical reason in `detail`.
    static std::optional<Picture> decode(const QByteArray &hvcC, const QByteArray &data, QSize size,
                                         QString *detail);

    int chroma() const { return m_chroma; } // 0 grey, 1 4:2:0, 2 4:2:2, 3 4:4:4
    Plane plane(int channel) const;         // 0 Y, 1 Cb, 2 Cr
    // The colour description of the coded data itself (VUI).
    int matrix() const;
    bool fullRange() const;

private:
    Decoder m_decoder;
    const de265_image *m_image = nullptr;
    int m_chroma = 1;
};

} // namespace vtm::hevc
