// SPDX-License-Identifier: GPL-3.0-or-later
#include "heif.h"

#include "heifboxes.h"
#include "hevc.h"
#include "jpegheader.h"
#include "ycbcrrows.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <span>

namespace vtm::heif {
namespace {

// Far beyond any camera and far below what would let a tiny file claim gigabytes; the pixel
// limit of the header check comes on top.
constexpr int kMaxSide = 100'000;

QString reason(const heif_error &e)
{
    // libheif may leave the message null; the reason is then empty.
    return QString::fromUtf8(e.message ? e.message : "");
}

// The EXIF block of the picture as an APP1 payload ("Exif\0\0" and the TIFF block).
QByteArray exifPayload(heif_image_handle *handle)
{
    heif_item_id id = 0;
    // Only the first Exif block listed is asked for.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return {};
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    // Below 4 bytes there is no room for the offset; the 16 MiB cap bounds the allocation that a
    // size claimed by the file can cause.
    if (size < 4 || size > 16 * 1024 * 1024)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    // A big-endian offset to the TIFF header comes first.
    const quint32 offset = qFromBigEndian<quint32>(block.constData());
    // Since size is at least 4, `size - 4` cannot wrap. For example, size 100 with offset 6 gives
    // a TIFF block starting at byte 10 of the block.
    if (offset > quint32(size) - 4)
        return {};
    return QByteArray("Exif\0\0", 6) + block.mid(4 + qsizetype(offset));
}

// The colour codes of a handle or image, empty where it has none. libheif 1.15 hands the profile
// over even when it refuses a value in it, so it is owned whatever the answer.
template <typename Source, typename Get> Nclx nclxOf(Source *source, Get get)
{
    // The Nclx wrapper takes the pointer before the result is checked, so a profile handed over
    // along with an error is still freed by reset().
    heif_color_profile_nclx *raw = nullptr;
    const bool read = get(source, &raw).code == heif_error_Ok;
    Nclx nclx(raw);
    if (!read)
        nclx.reset();
    return nclx;
}

PictureColour colourOf(heif_image_handle *handle)
{
    PictureColour colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    // Only these two profile types carry raw ICC bytes; any other type leaves iccProfile empty.
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size < 64 * 1024 * 1024) {
            colour.iccProfile.resize(qsizetype(size));
            // A failed read clears the buffer, so a half-filled profile is never kept.
            if (heif_image_handle_get_raw_color_profile(handle, colour.iccProfile.data()).code !=
                heif_error_Ok)
                colour.iccProfile.clear();
        }
    }
    // Colour codes are recorded beside any ICC profile; a picture may carry both.
    if (const Nclx nclx = nclxOf(handle, heif_image_handle_get_nclx_color_profile)) {
        colour.coded = CodedColour{int(nclx->color_primaries), int(nclx->transfer_characteristics),
                                   int(nclx->matrix_coefficients), nclx->full_range_flag != 0};
    }
    return colour;
}

bool isHdr(const PictureColour &colour)
{
    // Only these two transfer codes count as HDR; a picture without colour codes is treated as
    // SDR.
    return colour.coded && (colour.coded->transfer == 16 || colour.coded->transfer == 18);
}

SamplePlane planeOf(const heif_image *image, heif_channel channel)
{
    SamplePlane p;
    p.data = heif_image_get_plane_readonly(image, channel, &p.stride);
    p.width = heif_image_get_width(image, channel);
    p.height = heif_image_get_height(image, channel);
    return p;
}

// The rows of an 8-bit YCbCr, monochrome or planar RGB picture libheif decoded; false, with
// nothing handed on, when it is none of these.
bool rowsFromPlanes(heif_image *image, PictureRows &rows, QString *detail)
{
    // Returning false means "not handled here", so the caller decodes through libheif's RGB
    // instead; true with `detail` set means handled and failed.
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    const heif_colorspace space = heif_image_get_colorspace(image);
    PlanarPicture p;
    p.grey = chroma == heif_chroma_monochrome;
    // Planar RGB (what this libheif makes of every YCbCr picture) is the identity matrix's
    // G, B, R planes under other names.
    const bool rgb = space == heif_colorspace_RGB;
    // Planar RGB is taken only as 4:4:4; otherwise the colourspace must be YCbCr or monochrome.
    if (rgb ? chroma != heif_chroma_444
            : space != heif_colorspace_YCbCr && space != heif_colorspace_monochrome)
        return false;
    const heif_channel planes[] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Y};
    // In RGB all three planes must be 8 bits; in YCbCr or grey only the luma plane is checked.
    for (const heif_channel channel : rgb ? std::span(planes, 3) : std::span(planes + 3, 1))
        if (heif_image_get_bits_per_pixel_range(image, channel) != 8)
            return false;
    std::optional<YcbcrMatrix> matrix = YcbcrMatrix{.identity = rgb};
    if (!p.grey && !rgb) {
        // Without colour codes on the image, matrix code 6 in full range is assumed.
        int code = 6;
        bool full = true;
        if (const Nclx nclx = nclxOf(image, heif_image_get_nclx_color_profile)) {
            code = int(nclx->matrix_coefficients);
            full = nclx->full_range_flag != 0;
        }
        matrix = ycbcrMatrix(code, full);
    }
    // A matrix ycbcrMatrix cannot produce leaves the picture to libheif's RGB conversion.
    if (!matrix)
        return false;
    p.matrix = *matrix;
    p.y = planeOf(image, rgb ? heif_channel_G : heif_channel_Y);
    if (!p.grey) {
        p.cb = planeOf(image, rgb ? heif_channel_B : heif_channel_Cb);
        p.cr = planeOf(image, rgb ? heif_channel_R : heif_channel_Cr);
    }
    // Alpha of any depth other than 8 is ignored, and the picture is then treated as opaque.
    if (heif_image_has_channel(image, heif_channel_Alpha) &&
        heif_image_get_bits_per_pixel_range(image, heif_channel_Alpha) == 8)
        p.alpha = planeOf(image, heif_channel_Alpha);
    p.premultiplied = heif_image_is_premultiplied_alpha(image) != 0;
    // 4:2:0 halves chroma both ways (shifts 1, 1), 4:2:2 only across (1, 0), and 4:4:4 and grey
    // use no shift (0, 0).
    p.shiftX = chroma == heif_chroma_444 || p.grey ? 0 : 1;
    p.shiftY = chroma == heif_chroma_420 ? 1 : 0;
    if (!planesComplete(p)) {
        *detail = QStringLiteral("incomplete planes");
        // True, so the caller does not try libheif's RGB path as well; the non-empty `detail`
        // marks the failure.
        return true; // handled, and failed
    }
    // The output size comes from the luma plane, which has the full resolution.
    if (!rows.begin(QSize(p.y.width, p.y.height))) {
        *detail = QStringLiteral("out of memory");
        return true;
    }
    emitRgbRows(p, p.y.height, rows);
    return true;
}

QByteArray readExtents(QFile &file, const std::vector<Extent> &extents)
{
    QByteArray data;
    // Extents are joined in order; any failed seek or short read makes the whole result empty,
    // which decodeTile reports as data past the end of the file.
    for (const Extent &e : extents) {
        if (!file.seek(e.offset))
            return {};
        const QByteArray part = file.read(e.length);
        if (part.size() != e.length)
            return {};
        data += part;
    }
    return data;
}

SamplePlane planeOf(const hevc::Picture &picture, int channel)
{
    const hevc::Plane p = picture.plane(channel);
    return {p.data, p.stride, p.width, p.height};
}

// The planes of one decoded HEVC picture, in the colours the file or else the coded data names.
std::optional<PlanarPicture> planesOf(const hevc::Picture &picture, const PictureColour &colour)
{
    PlanarPicture p;
    // Chroma 0 is grey; only chroma 1 is halved vertically as well, and 1 and 2 are halved across.
    p.grey = picture.chroma() == 0;
    std::optional<YcbcrMatrix> matrix = YcbcrMatrix{};
    // Colour codes from the file's own colour box win over those in the coded stream; grey keeps
    // the default matrix.
    if (!p.grey)
        matrix = colour.coded ? ycbcrMatrix(colour.coded->matrix, colour.coded->fullRange)
                              : ycbcrMatrix(picture.matrix(), picture.fullRange());
    if (!matrix)
        return std::nullopt;
    p.matrix = *matrix;
    p.y = planeOf(picture, 0);
    if (!p.grey) {
        p.cb = planeOf(picture, 1);
        p.cr = planeOf(picture, 2);
    }
    p.shiftX = picture.chroma() == 1 || picture.chroma() == 2 ? 1 : 0;
    p.shiftY = picture.chroma() == 1 ? 1 : 0;
    return p;
}

// One row of tiles, copied out of their decoders one after another.
class TileStripe {
public:
    // The stripe takes the first tile's settings (grey, shifts, matrix) and swaps in zeroed
    // buffers one tile high that span the whole picture width. Chroma width rounds up: width 4001
    // with shiftX 1 gives 2001.
    void start(const PlanarPicture &first, QSize size, QSize tile)
    {
        m_p = first;
        m_p.y = plane(m_y, size.width(), tile.height());
        if (!m_p.grey) {
            const int w = (size.width() + (1 << m_p.shiftX) - 1) >> m_p.shiftX;
            m_p.cb = plane(m_cb, w, tile.height() >> m_p.shiftY);
            m_p.cr = plane(m_cr, w, tile.height() >> m_p.shiftY);
        }
    }
    // Pastes a tile at column x of the picture, cut at its right edge.
    bool paste(const PlanarPicture &tile, int x)
    {
        // Every tile must match the first tile's layout and have all its planes, or the paste is
        // refused.
        if (tile.grey != m_p.grey || tile.shiftX != m_p.shiftX || tile.shiftY != m_p.shiftY ||
            !planesComplete(tile))
            return false;
        copy(tile.y, m_p.y, x);
        if (!m_p.grey) {
            // Chroma columns are shifted too: a tile at x 512 with shiftX 1 lands at chroma column
            // 256.
            copy(tile.cb, m_p.cb, x >> m_p.shiftX);
            copy(tile.cr, m_p.cr, x >> m_p.shiftX);
        }
        return true;
    }
    const PlanarPicture &planes() const { return m_p; }

private:
    static SamplePlane plane(std::vector<uint8_t> &memory, int width, int height)
    {
        // Zero-filled, so any part no tile covers reads as zero.
        memory.assign(std::size_t(width) * std::size_t(height), 0);
        return {memory.data(), width, width, height};
    }
    static void copy(const SamplePlane &from, const SamplePlane &to, int x)
    {
        // A tile cut at the right edge: with a stripe 1000 wide, x 960 and a tile 512 wide, 40
        // bytes a row are copied; nothing is copied when x is already past the edge.
        const int width = std::min(from.width, to.width - x);
        const int height = std::min(from.height, to.height);
        if (width <= 0)
            return;
        // SamplePlane holds a const pointer, but this memory belongs to the stripe's own vectors
        // and may be written.
        auto *out = const_cast<uint8_t *>(to.data);
        for (int row = 0; row < height; ++row)
            std::memcpy(out + std::ptrdiff_t(row) * to.stride + x,
                        from.data + std::ptrdiff_t(row) * from.stride, std::size_t(width));
    }

    PlanarPicture m_p;
    // m_p's planes point into these vectors, so planes() is valid only while the stripe lives and
    // until the next start().
    std::vector<uint8_t> m_y, m_cb, m_cr;
};

// The rows of a picture of HEVC-coded tiles decoded here, a row of tiles at a time. False with
// `handled` cleared, and nothing handed on, where the colours are of a kind left to libheif.
bool rowsFromHevc(const HevcLayout &layout, const PictureColour &colour, const QString &path,
                  PictureRows &rows, QString *detail, bool *handled)
{
    *handled = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *detail = file.errorString();
        return false;
    }
    // Each tile's data is read from the one open file when it is decoded; the decoded tile lives
    // only for its loop pass, so one tile is held at a time.
    const auto decodeTile = [&](const HevcItem &tile) {
        const QByteArray data = readExtents(file, tile.extents);
        if (data.isEmpty()) {
            *detail = QStringLiteral("the coded picture lies past the end of the file");
            return std::optional<hevc::Picture>();
        }
        return hevc::Picture::decode(tile.hvcC, data, tile.size, detail);
    };
    TileStripe stripe;
    for (int r = 0; r < layout.rows; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            const std::optional<hevc::Picture> tile =
                decodeTile(layout.tiles[std::size_t(r) * std::size_t(layout.columns) + std::size_t(c)]);
            if (!tile)
                return false;
            const std::optional<PlanarPicture> planes = planesOf(*tile, colour);
            // The first tile decides whether this path is taken, sizes the output, and picks the
            // single-picture shortcut.
            if (r == 0 && c == 0) {
                if (!planes) {
                    *handled = false;
                    return false;
                }
                if (!rows.begin(layout.size)) {
                    *detail = QStringLiteral("out of memory");
                    return false;
                }
                // A single tile skips the stripe copy; its luma width must equal the picture's
                // width exactly.
                if (layout.tiles.size() == 1) {
                    // One picture: its rows straight from the codec's planes.
                    if (!planesComplete(*planes) || planes->y.width != layout.size.width()) {
                        *detail = QStringLiteral("incomplete planes");
                        return false;
                    }
                    emitRgbRows(*planes, layout.size.height(), rows);
                    return true;
                }
                stripe.start(*planes, layout.size, layout.tileSize);
            }
            // A later tile whose colours cannot be converted counts as unlike the others;
            // `handled` stays true, so there is no libheif fallback.
            if (!planes || !stripe.paste(*planes, c * layout.tileSize.width())) {
                *detail = QStringLiteral("a tile unlike the others");
                return false;
            }
        }
        const int top = r * layout.tileSize.height();
        // The last row of tiles is cut to the picture: height 3000 with tiles 512 high gives top
        // 2560 for r = 5 and emits 440 rows.
        emitRgbRows(stripe.planes(), std::min(layout.tileSize.height(), layout.size.height() - top), rows);
    }
    return true;
}

// The rows of a picture libheif turned into interleaved RGB(A), 8 bits or 16 (little endian,
// of `bits` significant bits), the 16-bit ones converted to sRGB here by `colour`.
bool rowsFromInterleaved(heif_image *image, int bits, bool alpha, bool premultiplied, PictureRows &rows,
                         const ColourTransform *colour, QString *detail)
{
    const SamplePlane p = planeOf(image, heif_channel_interleaved);
    if (!p.data || p.width < 1 || p.height < 1) {
        *detail = QStringLiteral("no pixels");
        return false;
    }
    if (!rows.begin(QSize(p.width, p.height))) {
        *detail = QStringLiteral("out of memory");
        return false;
    }
    const int channels = alpha ? 4 : 3;
    // The 16-bit row buffer is needed only for depths above 8.
    std::vector<quint16> wide(bits > 8 ? std::size_t(p.width) * 3 : 0);
    // `up` scales samples to 16 bits by repeating their top bits: at 10 bits up is 6, and 1023
    // becomes 1023 << 6 | 1023 >> 4 = 65535.
    const int up = 16 - bits;
    for (int row = 0; row < p.height; ++row) {
        uchar *d = rows.nextRow();
        const uint8_t *s = p.data + std::ptrdiff_t(row) * p.stride;
        if (bits <= 8) {
            for (int x = 0; x < p.width; ++x, s += channels, d += 3) {
                // Eight-bit pixels with alpha are laid onto white by onWhite.
                const int a = alpha ? s[3] : 255;
                for (int c = 0; c < 3; ++c)
                    d[c] = alpha ? onWhite(s[c], a, premultiplied) : s[c];
            }
        } else {
            const int top = (1 << bits) - 1;
            for (int x = 0; x < p.width; ++x) {
                const uint8_t *px = s + std::ptrdiff_t(x) * channels * 2;
                // Little-endian pairs, low byte first; values are capped at `top` in case bits
                // beyond the depth are set.
                const int a = alpha ? std::min(top, px[6] | px[7] << 8) : top;
                for (int c = 0; c < 3; ++c) {
                    int v = std::min(top, px[2 * c] | px[2 * c + 1] << 8);
                    if (alpha)
                        v = premultiplied ? std::min(top, v + top - a)
                                          : (v * a + top * (top - a) + top / 2) / top;
                    wide[std::size_t(x) * 3 + std::size_t(c)] = quint16(v << up | v >> (bits - up));
                }
            }
            // The transform turns the 16-bit row into 8-bit sRGB in the output row; the caller
            // passes it non-null whenever bits exceed 8.
            colour->apply(wide.data(), d, p.width);
        }
        rows.rowDone();
    }
    return true;
}

} // namespace

void startLibrary()
{
    // call_once runs heif_init a single time even when several threads start the library at once.
    static std::once_flag once;
    // Never undone: the plugins stay loaded for the process.
    std::call_once(once, [] { heif_init(nullptr); });
    hevc::startLibrary();
}

bool looksLikeHeif(const QByteArray &head)
{
    // At least 12 bytes and an "ftyp" box type at offset 4 are required before libheif is asked.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())) !=
           heif_filetype_no;
}

std::optional<PrimaryPicture> PrimaryPicture::open(const QString &path, QString *detail)
{
    startLibrary();
    // Facts read from the file's boxes before libheif sees it; three kinds of damage are rejected
    // here outright.
    MetaFacts facts = metaFacts(path);
    if (facts.referenceLoop) {
        *detail = QStringLiteral("an item is made from itself");
        return std::nullopt;
    }
    if (facts.unevenTiles) {
        *detail = QStringLiteral("grid tiles of different sizes");
        return std::nullopt;
    }
    if (facts.sizeUntold) {
        *detail = QStringLiteral("the picture is larger than its size box says");
        return std::nullopt;
    }
    PrimaryPicture picture;
    picture.m_path = path;
    picture.m_context.reset(heif_context_alloc());
    if (!picture.m_context) {
        *detail = QStringLiteral("out of memory");
        return std::nullopt;
    }
    // Set before the file is read, so the limit applies while libheif reads it.
    heif_context_set_maximum_image_size_limit(picture.m_context.get(), kMaxSide);
    heif_error e =
        heif_context_read_from_file(picture.m_context.get(), QFile::encodeName(path).constData(), nullptr);
    if (e.code != heif_error_Ok) {
        *detail = reason(e);
        return std::nullopt;
    }
    heif_image_handle *handle = nullptr;
    e = heif_context_get_primary_image_handle(picture.m_context.get(), &handle);
    if (e.code != heif_error_Ok || !handle) {
        *detail = reason(e);
        return std::nullopt;
    }
    picture.m_handle.reset(handle);
    picture.m_size = QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
    if (picture.m_size.width() < 1 || picture.m_size.height() < 1) {
        *detail = QStringLiteral("no picture size");
        return std::nullopt;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The brand is judged from the first 64 bytes; m_avif stays at its default when the file
        // cannot be opened here.
        const QByteArray head = file.read(64);
        picture.m_avif = heif_main_brand(reinterpret_cast<const uint8_t *>(head.constData()),
                                         int(head.size())) == heif_avif ||
                         heif_main_brand(reinterpret_cast<const uint8_t *>(head.constData()),
                                         int(head.size())) == heif_avis;
    }
    // The file's own turning and mirroring become the orientation, applied to the small results
    // rather than to the whole picture; where it crops too, libheif does all of it.
    const QSize ispe(heif_image_handle_get_ispe_width(handle), heif_image_handle_get_ispe_height(handle));
    // When turned here, the size is the coded ispe size before rotation: a 4032x3024 ispe turned
    // by 90° keeps m_size 4032x3024, while the handle reports 3024x4032.
    picture.m_turnedHere = !facts.crops && !ispe.isEmpty();
    if (picture.m_turnedHere) {
        picture.m_size = ispe;
        // The own HEVC decoder is used only when its layout size matches the ispe size; otherwise
        // libheif decodes.
        if (facts.hevc && facts.hevc->size == ispe)
            picture.m_hevc = std::move(facts.hevc);
    }
    picture.m_exif = exifPayload(handle);
    const QByteArray &exif = picture.m_exif;
    // When the container turns the picture itself but crops too, libheif applies the turning, so
    // the orientation stays at its default; EXIF orientation counts only when the container does
    // not turn the picture itself.
    if (picture.m_turnedHere && facts.turnsItself)
        picture.m_orientation = facts.turning;
    else if (!exif.isEmpty() && !facts.turnsItself)
        picture.m_orientation = exifOrientation(exif.constData(), exif.size());
    picture.m_colour = colourOf(handle);
    // EXIF's Adobe RGB hint is consulted only when the file has no ICC profile.
    if (picture.m_colour.iccProfile.isEmpty() && !exif.isEmpty())
        picture.m_colour.exifAdobeRgb = exifNamesAdobeRgb(exif.constData(), exif.size());
    return picture;
}

qint64 PrimaryPicture::decodingBytes() const
{
    if (m_hevc) {
        // The codec's picture: its planes and its records per block of 4 pixels, about 2.5 bytes
        // a pixel in all, and the coded data; a grid holds one tile so, and a row of tiles.
        const HevcLayout &l = *m_hevc;
        qint64 coded = 0;
        for (const HevcItem &tile : l.tiles) {
            qint64 bytes = 0;
            for (const Extent &e : tile.extents)
                bytes += e.length;
            // The coded size is that of the largest tile, counted twice in the estimate.
            coded = std::max(coded, bytes);
        }
        // For example, 512x512 tiles with 100000 coded bytes give 655360 + 200000 bytes; a grid
        // 4096 wide adds 4096 * 512 * 3 bytes for the stripe.
        const qint64 tile = qint64(l.tileSize.width()) * l.tileSize.height() * 5 / 2 + 2 * coded;
        return l.tiles.size() == 1 ? tile : tile + qint64(l.size.width()) * l.tileSize.height() * 3;
    }
    // libheif holds the codec's picture and its copy of it, then turns that into RGB planes
    // (16 bits a sample beyond 8 bits), then interleaves them where there is alpha.
    const qint64 pixels = qint64(m_size.width()) * m_size.height();
    // A 4000x3000 picture is estimated at 132 MB above 8 bits, 96 MB with alpha, or 54 MB
    // otherwise.
    if (heif_image_handle_get_luma_bits_per_pixel(m_handle.get()) > 8)
        return pixels * 11;
    return heif_image_handle_has_alpha_channel(m_handle.get()) ? pixels * 8 : pixels * 9 / 2;
}

QByteArray PrimaryPicture::xmp() const
{
    // At most 16 mime blocks are looked at; the first of type application/rdf+xml decides, and an
    // oversized or unreadable one gives an empty result rather than a search for the next.
    heif_item_id ids[16];
    const int count = heif_image_handle_get_list_of_metadata_block_IDs(m_handle.get(), "mime", ids, 16);
    for (int i = 0; i < count; ++i) {
        const char *type = heif_image_handle_get_metadata_content_type(m_handle.get(), ids[i]);
        if (!type || std::strcmp(type, "application/rdf+xml") != 0)
            continue;
        const std::size_t size = heif_image_handle_get_metadata_size(m_handle.get(), ids[i]);
        if (size == 0 || size > 16 * 1024 * 1024)
            return {};
        QByteArray packet(qsizetype(size), Qt::Uninitialized);
        if (heif_image_handle_get_metadata(m_handle.get(), ids[i], packet.data()).code != heif_error_Ok)
            return {};
        return packet;
    }
    return {};
}

bool PrimaryPicture::decode(PictureRows &rows, SharedColourTransform *colour, QString *detail) const
{
    *colour = nullptr;
    const Options options(heif_decoding_options_alloc());
    if (!options) {
        *detail = QStringLiteral("out of memory");
        return false;
    }
    if (m_hevc) {
        bool handled = true;
        // The own HEVC path runs first; if it handled the picture and failed, libheif is not
        // tried.
        if (rowsFromHevc(*m_hevc, m_colour, m_path, rows, detail, &handled)) {
            *colour = transformToSrgb(m_colour, PixelForm::Rgb8);
            return true;
        }
        if (handled)
            return false;
    }
    // When turned here, libheif must skip the turning so its pixels match m_size; the orientation
    // is applied later to the results.
    options->ignore_transformations = m_turnedHere ? 1 : 0;
    const bool alpha = heif_image_handle_has_alpha_channel(m_handle.get()) != 0;
    const bool hdr = isHdr(m_colour);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(m_handle.get());
    // 8-bit pictures as the codec gives them, converted a row at a time; the others through
    // libheif's RGB, HDR ones with all their bits for the mapping to SDR.
    if (bits <= 8) {
        heif_image *raw = nullptr;
        const heif_error e = heif_decode_image(m_handle.get(), &raw, heif_colorspace_undefined,
                                               heif_chroma_undefined, options.get());
        const Image image(raw);
        if (e.code != heif_error_Ok || !image) {
            *detail = reason(e);
            return false;
        }
        // Cleared so that a non-empty detail afterwards can only mean a handled failure.
        detail->clear();
        // When rowsFromPlanes declines the layout, control falls through and libheif decodes the
        // picture a second time, as RGB.
        if (rowsFromPlanes(image.get(), rows, detail)) {
            if (!detail->isEmpty())
                return false;
            *colour = transformToSrgb(m_colour, PixelForm::Rgb8);
            return true;
        }
    }
    // HDR pictures keep all their bits for the mapping to SDR; libheif reduces the others to 8
    // bits.
    options->convert_hdr_to_8bit = hdr ? 0 : 1;
    // An HDR picture coded in 8 bits takes the 8-bit interleaved path.
    const bool wide = hdr && bits > 8;
    const heif_chroma chroma =
        wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image *raw = nullptr;
    const heif_error e = heif_decode_image(m_handle.get(), &raw, heif_colorspace_RGB, chroma, options.get());
    const Image image(raw);
    if (e.code != heif_error_Ok || !image) {
        *detail = reason(e);
        return false;
    }
    const int depth = wide ? heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) : 8;
    SharedColourTransform wideColour = wide ? transformToSrgb(m_colour, PixelForm::Rgb16) : nullptr;
    // Only depths 9 to 16 can be handled by the 16-bit path, and only with a transform for them.
    if (wide && (depth <= 8 || depth > 16 || !wideColour)) {
        *detail = QStringLiteral("unexpected bit depth");
        return false;
    }
    const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;
    if (!rowsFromInterleaved(image.get(), depth, alpha, premultiplied, rows, wideColour.get(), detail))
        return false;
    // In the wide case the transform was already applied row by row, so no transform is handed
    // back.
    if (!wide)
        *colour = transformToSrgb(m_colour, PixelForm::Rgb8);
    return true;
}

} // namespace vtm::heif
