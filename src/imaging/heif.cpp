// SPDX-License-Identifier: GPL-3.0-or-later
#include "heif.h"

#include "jpegheader.h"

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
    return QString::fromUtf8(e.message ? e.message : "");
}

// The children of an ISO BMFF box payload, by type; `skip` bytes of version and flags first.
struct Box {
    QByteArray type;
    QByteArray payload;
};
std::vector<Box> childrenOf(const QByteArray &data, qsizetype skip)
{
    std::vector<Box> boxes;
    for (qsizetype at = skip; at + 8 <= data.size();) {
        const auto *p = reinterpret_cast<const uchar *>(data.constData() + at);
        qint64 size = qFromBigEndian<quint32>(p);
        qsizetype header = 8;
        if (size == 1 && at + 16 <= data.size()) {
            size = qint64(qFromBigEndian<quint64>(p + 8));
            header = 16;
        } else if (size == 0) {
            size = data.size() - at;
        }
        if (size < header || size > data.size() - at)
            break;
        boxes.push_back({data.mid(at + 4, 4), data.mid(at + header, qsizetype(size) - header)});
        at += qsizetype(size);
    }
    return boxes;
}

const Box *find(const std::vector<Box> &boxes, const char *type)
{
    const auto it = std::find_if(boxes.begin(), boxes.end(), [type](const Box &b) { return b.type == type; });
    return it == boxes.end() ? nullptr : &*it;
}

// The file's 'meta' box, read from the top-level boxes without their media data.
QByteArray metaBox(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (qint64 at = 0; at + 8 <= file.size();) {
        uchar head[16];
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(head), 16) < 8)
            return {};
        qint64 size = qFromBigEndian<quint32>(head);
        qint64 header = 8;
        if (size == 1) {
            size = qint64(qFromBigEndian<quint64>(head + 8));
            header = 16;
        } else if (size == 0) {
            size = file.size() - at;
        }
        if (size < header || size > file.size() - at)
            return {};
        if (std::memcmp(head + 4, "meta", 4) == 0) {
            if (size > 64 * 1024 * 1024) // no real meta box comes near
                return {};
            file.seek(at + header);
            return file.read(size - header);
        }
        at += size;
    }
    return {};
}

// What the boxes say before libheif decodes anything.
struct MetaFacts {
    bool turnsItself = false;   // 'irot' or 'imir' present
    bool referenceLoop = false; // an item is built from itself, over any number of steps
    bool unevenTiles = false;   // the tiles of a grid differ in size
};

using References = std::map<quint32, std::vector<quint32>>;

// One kind of item references ('dimg': the tiles of a grid) of an 'iref' box.
References referencesOf(const Box &iref, const char *kind = nullptr)
{
    References edges;
    if (iref.payload.size() < 4)
        return edges;
    const int idBytes = iref.payload[0] == 0 ? 2 : 4;
    for (const Box &ref : childrenOf(iref.payload, 4)) {
        if (kind && ref.type != kind)
            continue;
        const auto *p = reinterpret_cast<const uchar *>(ref.payload.constData());
        const qsizetype n = ref.payload.size();
        const auto id = [&](qsizetype at) {
            return idBytes == 2 ? quint32(qFromBigEndian<quint16>(p + at)) : qFromBigEndian<quint32>(p + at);
        };
        if (n < idBytes + 2)
            continue;
        const quint32 from = id(0);
        const int count = qFromBigEndian<quint16>(p + idBytes);
        for (int i = 0; i < count && idBytes + 2 + qsizetype(i + 1) * idBytes <= n; ++i)
            edges[from].push_back(id(idBytes + 2 + qsizetype(i) * idBytes));
    }
    return edges;
}

// Item references ('dimg' tiles, 'auxl' alpha and so on) as a graph; a loop in it would make a
// reader build a picture from itself without end.
bool hasReferenceLoop(References edges)
{
    // Depth-first, with the items on the current path marked; iterative, so a long chain cannot
    // exhaust the stack.
    std::map<quint32, int> state; // 1 on the path, 2 done
    for (const auto &start : edges) {
        if (state[start.first])
            continue;
        std::vector<std::pair<quint32, std::size_t>> path{{start.first, 0}};
        state[start.first] = 1;
        while (!path.empty()) {
            auto &[item, next] = path.back();
            const std::vector<quint32> &to = edges[item];
            if (next == to.size()) {
                state[item] = 2;
                path.pop_back();
                continue;
            }
            const quint32 target = to[next++];
            if (state[target] == 1)
                return true;
            if (state[target] == 0) {
                state[target] = 1;
                path.push_back({target, 0});
            }
        }
    }
    return false;
}

// The 'ispe' size of each item, from the property associations ('ipma').
std::map<quint32, QSize> itemSizes(const std::vector<Box> &properties, const Box *ipma)
{
    std::map<quint32, QSize> sizes;
    if (!ipma || ipma->payload.size() < 8)
        return sizes;
    const auto *p = reinterpret_cast<const uchar *>(ipma->payload.constData());
    const qsizetype n = ipma->payload.size();
    const int version = p[0];
    const bool wideIndex = p[3] & 1;
    const quint32 entries = qFromBigEndian<quint32>(p + 4);
    qsizetype at = 8;
    for (quint32 e = 0; e < entries; ++e) {
        const int idBytes = version < 1 ? 2 : 4;
        if (at + idBytes + 1 > n)
            break;
        const quint32 item = idBytes == 2 ? qFromBigEndian<quint16>(p + at) : qFromBigEndian<quint32>(p + at);
        at += idBytes;
        const int count = p[at++];
        for (int a = 0; a < count; ++a) {
            if (at + (wideIndex ? 2 : 1) > n)
                return sizes;
            const int index = wideIndex ? qFromBigEndian<quint16>(p + at) & 0x7FFF : p[at] & 0x7F;
            at += wideIndex ? 2 : 1;
            if (index < 1 || std::size_t(index) > properties.size())
                continue;
            const Box &property = properties[std::size_t(index - 1)];
            if (property.type == "ispe" && property.payload.size() >= 12) {
                const auto *v = reinterpret_cast<const uchar *>(property.payload.constData());
                sizes[item] = QSize(int(qFromBigEndian<quint32>(v + 4) & 0x7FFFFFFF),
                                    int(qFromBigEndian<quint32>(v + 8) & 0x7FFFFFFF));
            }
        }
    }
    return sizes;
}

// A grid whose tiles differ in size is pasted wrongly by the reader, not refused: tiles of one
// size only.
bool tilesDiffer(const References &tiles, const std::map<quint32, QSize> &sizes)
{
    for (const auto &[grid, list] : tiles) {
        std::optional<QSize> first;
        for (const quint32 tile : list) {
            const auto it = sizes.find(tile);
            const QSize size = it == sizes.end() ? QSize() : it->second;
            if (!first)
                first = size;
            else if (size != *first)
                return true;
        }
    }
    return false;
}

// A file that turns or mirrors its pictures itself ('irot', 'imir') keeps the EXIF orientation
// only as a note of the same turn: it must not be applied again.
MetaFacts metaFacts(const QString &path)
{
    MetaFacts facts;
    const std::vector<Box> meta = childrenOf(metaBox(path), 4);
    const Box *iref = find(meta, "iref");
    if (iref)
        facts.referenceLoop = hasReferenceLoop(referencesOf(*iref));
    const Box *iprp = find(meta, "iprp");
    if (!iprp)
        return facts;
    const std::vector<Box> iprpChildren = childrenOf(iprp->payload, 0);
    const Box *ipco = find(iprpChildren, "ipco");
    if (!ipco)
        return facts;
    const std::vector<Box> properties = childrenOf(ipco->payload, 0);
    facts.turnsItself = find(properties, "irot") || find(properties, "imir");
    if (iref)
        facts.unevenTiles =
            tilesDiffer(referencesOf(*iref, "dimg"), itemSizes(properties, find(iprpChildren, "ipma")));
    return facts;
}

// The EXIF block of the picture as an APP1 payload ("Exif\0\0" and the TIFF block).
QByteArray exifPayload(heif_image_handle *handle)
{
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1)
        return {};
    const std::size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > 16 * 1024 * 1024)
        return {};
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return {};
    // A big-endian offset to the TIFF header comes first.
    const quint32 offset = qFromBigEndian<quint32>(block.constData());
    if (offset > quint32(size) - 4)
        return {};
    return QByteArray("Exif\0\0", 6) + block.mid(4 + qsizetype(offset));
}

PictureColour colourOf(heif_image_handle *handle)
{
    PictureColour colour;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
        const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
        if (size > 0 && size < 64 * 1024 * 1024) {
            colour.iccProfile.resize(qsizetype(size));
            if (heif_image_handle_get_raw_color_profile(handle, colour.iccProfile.data()).code !=
                heif_error_Ok)
                colour.iccProfile.clear();
        }
    }
    heif_color_profile_nclx *raw = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &raw).code == heif_error_Ok && raw) {
        const Nclx nclx(raw);
        colour.coded = CodedColour{int(nclx->color_primaries), int(nclx->transfer_characteristics),
                                   int(nclx->matrix_coefficients), nclx->full_range_flag != 0};
    }
    return colour;
}

bool isHdr(const PictureColour &colour)
{
    return colour.coded && (colour.coded->transfer == 16 || colour.coded->transfer == 18);
}

// YCbCr to RGB in fixed point, for 8-bit planes as the codec gives them.
struct YcbcrMatrix {
    int crToR = 0, cbToG = 0, crToG = 0, cbToB = 0; // times 65536
    int yScale = 65536, yOffset = 0, cScale = 65536;
    bool identity = false; // planes hold G, B, R
};

std::optional<YcbcrMatrix> matrixFor(const heif_image *image)
{
    int code = 6;
    bool full = true;
    heif_color_profile_nclx *raw = nullptr;
    if (heif_image_get_nclx_color_profile(image, &raw).code == heif_error_Ok && raw) {
        const Nclx nclx(raw);
        code = int(nclx->matrix_coefficients);
        full = nclx->full_range_flag != 0;
    }
    double kr = 0, kb = 0;
    YcbcrMatrix m;
    switch (code) {
    case 0:
        m.identity = true;
        break;
    case 1:
        kr = 0.2126, kb = 0.0722;
        break;
    case 2:
    case 5:
    case 6:
        kr = 0.299, kb = 0.114;
        break;
    case 9:
    case 10:
        kr = 0.2627, kb = 0.0593;
        break;
    default:
        return std::nullopt; // left to libheif
    }
    if (!full) {
        m.yScale = int(65536.0 * 255 / 219 + 0.5);
        m.yOffset = 16;
        m.cScale = int(65536.0 * 255 / 224 + 0.5);
    }
    const double kg = 1 - kr - kb;
    m.crToR = int(65536 * 2 * (1 - kr) + 0.5);
    m.cbToB = int(65536 * 2 * (1 - kb) + 0.5);
    m.cbToG = int(65536 * 2 * kb * (1 - kb) / kg + 0.5);
    m.crToG = int(65536 * 2 * kr * (1 - kr) / kg + 0.5);
    return m;
}

uchar clamp8(int v)
{
    return uchar(std::clamp(v, 0, 255));
}

struct Plane {
    const uint8_t *data = nullptr;
    int stride = 0, width = 0, height = 0;
};

Plane planeOf(const heif_image *image, heif_channel channel)
{
    Plane p;
    p.data = heif_image_get_plane_readonly(image, channel, &p.stride);
    p.width = heif_image_get_width(image, channel);
    p.height = heif_image_get_height(image, channel);
    return p;
}

// Lays a colour with coverage `a` on white; premultiplied colours carry their coverage already.
uchar onWhite(int c, int a, bool premultiplied)
{
    if (premultiplied)
        return clamp8(c + 255 - a);
    return uchar((c * a + 255 * (255 - a) + 127) / 255);
}

// The rows of an 8-bit YCbCr, monochrome or planar RGB picture, converted one row at a time: the
// decoded planes (1.5 bytes a pixel for 4:2:0) are all the picture ever costs in memory.
bool rowsFromPlanes(heif_image *image, PictureRows &rows, QString *detail)
{
    const heif_chroma chroma = heif_image_get_chroma_format(image);
    const heif_colorspace space = heif_image_get_colorspace(image);
    const bool grey = chroma == heif_chroma_monochrome;
    // Planar RGB (what libheif hands out for a picture without colour description) is the
    // identity matrix's G, B, R planes under other names.
    const bool rgb = space == heif_colorspace_RGB;
    if (rgb ? chroma != heif_chroma_444
            : space != heif_colorspace_YCbCr && space != heif_colorspace_monochrome)
        return false;
    const heif_channel planes[] = {heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Y};
    for (const heif_channel channel : rgb ? std::span(planes, 3) : std::span(planes + 3, 1))
        if (heif_image_get_bits_per_pixel_range(image, channel) != 8)
            return false;
    const std::optional<YcbcrMatrix> matrix = grey  ? YcbcrMatrix{}
                                              : rgb ? YcbcrMatrix{.identity = true}
                                                    : matrixFor(image);
    if (!matrix)
        return false;
    const Plane y = planeOf(image, rgb ? heif_channel_G : heif_channel_Y);
    const Plane cb = grey ? Plane{} : planeOf(image, rgb ? heif_channel_B : heif_channel_Cb);
    const Plane cr = grey ? Plane{} : planeOf(image, rgb ? heif_channel_R : heif_channel_Cr);
    const bool alpha = heif_image_has_channel(image, heif_channel_Alpha) &&
                       heif_image_get_bits_per_pixel_range(image, heif_channel_Alpha) == 8;
    const Plane a = alpha ? planeOf(image, heif_channel_Alpha) : Plane{};
    const bool premultiplied = heif_image_is_premultiplied_alpha(image) != 0;
    const int sx = chroma == heif_chroma_444 || grey ? 0 : 1;
    const int sy = chroma == heif_chroma_420 ? 1 : 0;
    if (!y.data || y.width < 1 || y.height < 1 ||
        (!grey && (!cb.data || !cr.data || cb.width < 1 || cr.width < 1 || cb.height < 1 || cr.height < 1)) ||
        (alpha && (!a.data || a.width != y.width || a.height != y.height))) {
        *detail = QStringLiteral("incomplete planes");
        return true; // handled, and failed
    }
    if (!rows.begin(QSize(y.width, y.height))) {
        *detail = QStringLiteral("out of memory");
        return true;
    }
    const YcbcrMatrix &m = *matrix;
    for (int row = 0; row < y.height; ++row) {
        uchar *d = rows.nextRow();
        const uint8_t *ys = y.data + std::ptrdiff_t(row) * y.stride;
        const uint8_t *as = alpha ? a.data + std::ptrdiff_t(row) * a.stride : nullptr;
        if (grey) {
            for (int x = 0; x < y.width; ++x, d += 3) {
                const int v = as ? onWhite(ys[x], as[x], premultiplied) : ys[x];
                d[0] = d[1] = d[2] = uchar(v);
            }
        } else {
            const int cy = std::min(row >> sy, std::min(cb.height, cr.height) - 1);
            const uint8_t *bs = cb.data + std::ptrdiff_t(cy) * cb.stride;
            const uint8_t *rs = cr.data + std::ptrdiff_t(cy) * cr.stride;
            const int lastC = std::min(cb.width, cr.width) - 1;
            for (int x = 0; x < y.width; ++x, d += 3) {
                const int cx = std::min(x >> sx, lastC);
                int r, g, b;
                if (m.identity) {
                    g = ys[x], b = bs[cx], r = rs[cx];
                } else {
                    const int lum = (ys[x] - m.yOffset) * m.yScale;
                    const int u = (bs[cx] - 128) * m.cScale >> 16;
                    const int v = (rs[cx] - 128) * m.cScale >> 16;
                    r = (lum + v * m.crToR + 32768) >> 16;
                    g = (lum - u * m.cbToG - v * m.crToG + 32768) >> 16;
                    b = (lum + u * m.cbToB + 32768) >> 16;
                }
                if (as) {
                    d[0] = onWhite(clamp8(r), as[x], premultiplied);
                    d[1] = onWhite(clamp8(g), as[x], premultiplied);
                    d[2] = onWhite(clamp8(b), as[x], premultiplied);
                } else {
                    d[0] = clamp8(r), d[1] = clamp8(g), d[2] = clamp8(b);
                }
            }
        }
        rows.rowDone();
    }
    return true;
}

// The rows of a picture libheif turned into interleaved RGB(A), 8 bits or 16 (little endian,
// of `bits` significant bits), the 16-bit ones converted to sRGB here by `colour`.
bool rowsFromInterleaved(heif_image *image, int bits, bool alpha, bool premultiplied, PictureRows &rows,
                         const ColourTransform *colour, QString *detail)
{
    const Plane p = planeOf(image, heif_channel_interleaved);
    if (!p.data || p.width < 1 || p.height < 1) {
        *detail = QStringLiteral("no pixels");
        return false;
    }
    if (!rows.begin(QSize(p.width, p.height))) {
        *detail = QStringLiteral("out of memory");
        return false;
    }
    const int channels = alpha ? 4 : 3;
    std::vector<quint16> wide(bits > 8 ? std::size_t(p.width) * 3 : 0);
    const int up = 16 - bits;
    for (int row = 0; row < p.height; ++row) {
        uchar *d = rows.nextRow();
        const uint8_t *s = p.data + std::ptrdiff_t(row) * p.stride;
        if (bits <= 8) {
            for (int x = 0; x < p.width; ++x, s += channels, d += 3) {
                const int a = alpha ? s[3] : 255;
                for (int c = 0; c < 3; ++c)
                    d[c] = alpha ? onWhite(s[c], a, premultiplied) : s[c];
            }
        } else {
            const int top = (1 << bits) - 1;
            for (int x = 0; x < p.width; ++x) {
                const uint8_t *px = s + std::ptrdiff_t(x) * channels * 2;
                const int a = alpha ? std::min(top, px[6] | px[7] << 8) : top;
                for (int c = 0; c < 3; ++c) {
                    int v = std::min(top, px[2 * c] | px[2 * c + 1] << 8);
                    if (alpha)
                        v = premultiplied ? std::min(top, v + top - a)
                                          : (v * a + top * (top - a) + top / 2) / top;
                    wide[std::size_t(x) * 3 + std::size_t(c)] = quint16(v << up | v >> (bits - up));
                }
            }
            colour->apply(wide.data(), d, p.width);
        }
        rows.rowDone();
    }
    return true;
}

} // namespace

void startLibrary()
{
    static std::once_flag once;
    // Never undone: the plugins stay loaded for the process.
    std::call_once(once, [] { heif_init(nullptr); });
}

bool looksLikeHeif(const QByteArray &head)
{
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.constData()), int(head.size())) !=
           heif_filetype_no;
}

std::optional<PrimaryPicture> PrimaryPicture::open(const QString &path, QString *detail)
{
    startLibrary();
    const MetaFacts facts = metaFacts(path);
    if (facts.referenceLoop) {
        *detail = QStringLiteral("an item is made from itself");
        return std::nullopt;
    }
    if (facts.unevenTiles) {
        *detail = QStringLiteral("grid tiles of different sizes");
        return std::nullopt;
    }
    PrimaryPicture picture;
    picture.m_context.reset(heif_context_alloc());
    if (!picture.m_context) {
        *detail = QStringLiteral("out of memory");
        return std::nullopt;
    }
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
        const QByteArray head = file.read(64);
        picture.m_avif = heif_main_brand(reinterpret_cast<const uint8_t *>(head.constData()),
                                         int(head.size())) == heif_avif ||
                         heif_main_brand(reinterpret_cast<const uint8_t *>(head.constData()),
                                         int(head.size())) == heif_avis;
    }
    picture.m_exif = exifPayload(handle);
    const QByteArray &exif = picture.m_exif;
    if (!exif.isEmpty() && !facts.turnsItself)
        picture.m_orientation = exifOrientation(exif.constData(), exif.size());
    picture.m_colour = colourOf(handle);
    if (picture.m_colour.iccProfile.isEmpty() && !exif.isEmpty())
        picture.m_colour.exifAdobeRgb = exifNamesAdobeRgb(exif.constData(), exif.size());
    return picture;
}

QByteArray PrimaryPicture::xmp() const
{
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
        detail->clear();
        if (rowsFromPlanes(image.get(), rows, detail)) {
            if (!detail->isEmpty())
                return false;
            *colour = transformToSrgb(m_colour, PixelForm::Rgb8);
            return true;
        }
    }
    options->convert_hdr_to_8bit = hdr ? 0 : 1;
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
    if (wide && (depth <= 8 || depth > 16 || !wideColour)) {
        *detail = QStringLiteral("unexpected bit depth");
        return false;
    }
    const bool premultiplied = heif_image_is_premultiplied_alpha(image.get()) != 0;
    if (!rowsFromInterleaved(image.get(), depth, alpha, premultiplied, rows, wideColour.get(), detail))
        return false;
    if (!wide)
        *colour = transformToSrgb(m_colour, PixelForm::Rgb8);
    return true;
}

} // namespace vtm::heif
