// SPDX-License-Identifier: GPL-3.0-or-later
#include "heifboxes.h"

#include "hevc.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <map>

namespace vtm::heif {
namespace {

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

// Big-endian fields of 1 to 8 bytes, read with bounds: past the end, `ok` turns false and every
// field reads 0.
class Fields {
public:
    explicit Fields(const QByteArray &data, qsizetype at = 0) : m_data(data), m_at(at) {}
    quint64 next(int bytes)
    {
        if (bytes < 0 || bytes > 8 || m_at + bytes > m_data.size()) {
            m_ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = v << 8 | uchar(m_data[m_at + i]);
        m_at += bytes;
        return v;
    }
    bool ok() const { return m_ok; }

private:
    const QByteArray &m_data;
    qsizetype m_at;
    bool m_ok = true;
};

// The file's 'meta' box, read from the top-level boxes without their media data.
QByteArray metaBox(QFile &file)
{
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

using References = std::map<quint32, std::vector<quint32>>;

// One kind of item references ('dimg': the tiles of a grid) of an 'iref' box, or all kinds.
References referencesOf(const Box &iref, const char *kind = nullptr)
{
    References edges;
    if (iref.payload.size() < 4)
        return edges;
    const int idBytes = iref.payload[0] == 0 ? 2 : 4;
    for (const Box &ref : childrenOf(iref.payload, 4)) {
        if (kind && ref.type != kind)
            continue;
        Fields f(ref.payload);
        const quint32 from = quint32(f.next(idBytes));
        const int count = int(f.next(2));
        for (int i = 0; i < count && f.ok(); ++i) {
            const quint32 to = quint32(f.next(idBytes));
            if (f.ok())
                edges[from].push_back(to);
        }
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

// The properties of each item, in the order the 'ipma' box lists them.
using Associations = std::map<quint32, std::vector<const Box *>>;
Associations associationsOf(const std::vector<Box> &properties, const Box *ipma)
{
    Associations items;
    if (!ipma || ipma->payload.size() < 8)
        return items;
    Fields f(ipma->payload);
    const int version = int(f.next(1));
    const bool wideIndex = f.next(3) & 1;
    const quint32 entries = quint32(f.next(4));
    for (quint32 e = 0; e < entries && f.ok(); ++e) {
        const quint32 item = quint32(f.next(version < 1 ? 2 : 4));
        const int count = int(f.next(1));
        for (int a = 0; a < count && f.ok(); ++a) {
            const int index = int(f.next(wideIndex ? 2 : 1)) & (wideIndex ? 0x7FFF : 0x7F);
            if (f.ok() && index >= 1 && std::size_t(index) <= properties.size())
                items[item].push_back(&properties[std::size_t(index - 1)]);
        }
    }
    return items;
}

const Box *property(const Associations &items, quint32 item, const char *type)
{
    const auto it = items.find(item);
    if (it == items.end())
        return nullptr;
    for (const Box *b : it->second)
        if (b->type == type)
            return b;
    return nullptr;
}

QSize ispeOf(const Associations &items, quint32 item)
{
    const Box *ispe = property(items, item, "ispe");
    if (!ispe || ispe->payload.size() < 12)
        return {};
    Fields f(ispe->payload, 4);
    const qint64 w = qint64(f.next(4)), h = qint64(f.next(4));
    return QSize(int(std::min<qint64>(w, 0x7FFFFFFF)), int(std::min<qint64>(h, 0x7FFFFFFF)));
}

// A grid whose tiles differ in size is pasted wrongly by the reader, not refused: tiles of one
// size only.
bool tilesDiffer(const References &tiles, const Associations &items)
{
    for (const auto &[grid, list] : tiles) {
        std::optional<QSize> first;
        for (const quint32 tile : list) {
            const QSize size = ispeOf(items, tile);
            if (!first)
                first = size;
            else if (size != *first)
                return true;
        }
    }
    return false;
}

// Where each item's data lies ('iloc'): in the file (construction method 0) or in the 'idat'
// box (1); anything else is left to libheif.
struct Location {
    int method = 0;
    std::vector<Extent> extents;
};
std::map<quint32, Location> locationsOf(const Box *iloc)
{
    std::map<quint32, Location> locations;
    if (!iloc)
        return locations;
    Fields f(iloc->payload);
    const int version = int(f.next(1));
    f.next(3);
    const int sizes = int(f.next(1)), more = int(f.next(1));
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version >= 1 ? more & 15 : 0;
    const quint32 count = quint32(f.next(version < 2 ? 2 : 4));
    for (quint32 i = 0; i < count && f.ok(); ++i) {
        const quint32 id = quint32(f.next(version < 2 ? 2 : 4));
        Location location;
        location.method = version >= 1 ? int(f.next(2) & 15) : 0;
        const bool local = f.next(2) == 0; // data reference: this file
        const quint64 base = f.next(baseSize);
        const int extents = int(f.next(2));
        for (int e = 0; e < extents && f.ok(); ++e) {
            f.next(indexSize);
            const quint64 offset = f.next(offsetSize), length = f.next(lengthSize);
            // Length 0 ("to the end") and sums past any file are not read here.
            if (length == 0 || base > (quint64(1) << 48) || offset > (quint64(1) << 48) ||
                length > (quint64(1) << 40))
                location.method = -1;
            location.extents.push_back({qint64(base + offset), qint64(length)});
        }
        if (f.ok() && local)
            locations[id] = std::move(location);
    }
    return locations;
}

// Composes the file's quarter turns anticlockwise ('irot') and mirroring ('imir', read as
// Debian 12's libheif reads it: axis 0 upside down, 1 left to right) in their listed order,
// as an EXIF orientation.
int turningOf(const std::vector<const Box *> &properties)
{
    // x' = a x + b y, y' = c x + d y, with y pointing down.
    int a = 1, b = 0, c = 0, d = 1;
    for (const Box *p : properties) {
        if (p->type == "irot" && !p->payload.isEmpty()) {
            for (int turn = 0; turn < (p->payload[0] & 3); ++turn) { // (x, y) -> (y, -x)
                const int na = c, nb = d, nc = -a, nd = -b;
                a = na, b = nb, c = nc, d = nd;
            }
        } else if (p->type == "imir" && !p->payload.isEmpty()) {
            if (p->payload[0] & 1)
                a = -a, b = -b;
            else
                c = -c, d = -d;
        }
    }
    // The EXIF orientations 1..8 as the same matrices.
    static constexpr int exif[8][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {-1, 0, 0, -1}, {1, 0, 0, -1},
                                       {0, 1, 1, 0}, {0, -1, 1, 0}, {0, -1, -1, 0}, {0, 1, -1, 0}};
    for (int o = 0; o < 8; ++o)
        if (exif[o][0] == a && exif[o][1] == b && exif[o][2] == c && exif[o][3] == d)
            return o + 1;
    return 1;
}

// The parts of the meta box the program reads itself.
struct Meta {
    QByteArray idat;
    quint32 primary = 0;
    std::map<quint32, QByteArray> types;
    std::map<quint32, Location> locations;
    std::vector<Box> properties;
    Associations items;
    References tiles;     // 'dimg'
    References auxiliary; // 'auxl': from the auxiliary picture to its master
    qint64 fileSize = 0;
};

std::map<quint32, QByteArray> itemTypes(const Box *iinf)
{
    std::map<quint32, QByteArray> types;
    if (!iinf || iinf->payload.isEmpty())
        return types;
    for (const Box &infe : childrenOf(iinf->payload, iinf->payload[0] == 0 ? 6 : 8)) {
        if (infe.type != "infe")
            continue;
        Fields f(infe.payload);
        const int version = int(f.next(1));
        f.next(3);
        if (version < 2)
            continue;
        const quint32 id = quint32(f.next(version == 2 ? 2 : 4));
        f.next(2);
        const int at = version == 2 ? 8 : 10;
        if (f.ok() && infe.payload.size() >= at + 4)
            types[id] = infe.payload.mid(at, 4);
    }
    return types;
}

// The data of a small item (a grid's description), from the file or the 'idat' box.
QByteArray itemData(const Meta &meta, quint32 id, QFile &file)
{
    const auto it = meta.locations.find(id);
    if (it == meta.locations.end())
        return {};
    QByteArray data;
    for (const Extent &e : it->second.extents) {
        if (e.length > 1024 || data.size() > 1024)
            return {};
        if (it->second.method == 1) {
            if (e.offset + e.length > meta.idat.size())
                return {};
            data += meta.idat.mid(qsizetype(e.offset), qsizetype(e.length));
        } else if (it->second.method == 0) {
            if (e.offset + e.length > meta.fileSize || !file.seek(e.offset))
                return {};
            data += file.read(e.length);
        } else {
            return {};
        }
    }
    return data;
}

// An 'hvc1' item the program decodes itself: 8 bits, its data in this file, not turned itself.
std::optional<HevcItem> hevcItem(const Meta &meta, quint32 id, bool mayTurn)
{
    const auto type = meta.types.find(id);
    const auto location = meta.locations.find(id);
    if (type == meta.types.end() || type->second != "hvc1" || location == meta.locations.end() ||
        location->second.method != 0 || location->second.extents.empty())
        return std::nullopt;
    const Box *hvcC = property(meta.items, id, "hvcC");
    if (!hvcC || hvcC->payload.size() < 23 || property(meta.items, id, "clap") ||
        (!mayTurn && (property(meta.items, id, "irot") || property(meta.items, id, "imir"))))
        return std::nullopt;
    const auto *c = reinterpret_cast<const uchar *>(hvcC->payload.constData());
    const int lengthSize = (c[21] & 3) + 1;
    if ((c[17] & 7) != 0 || (c[18] & 7) != 0 || lengthSize == 3)
        return std::nullopt;
    HevcItem item{hvcC->payload, location->second.extents, ispeOf(meta.items, id)};
    if (item.size.isEmpty())
        return std::nullopt;
    for (const Extent &e : item.extents)
        if (e.offset + e.length > meta.fileSize)
            return std::nullopt;
    return item;
}

bool hasAlpha(const Meta &meta, quint32 id)
{
    for (const auto &[from, masters] : meta.auxiliary) {
        if (std::find(masters.begin(), masters.end(), id) == masters.end())
            continue;
        const Box *auxC = property(meta.items, from, "auxC");
        QByteArray kind = auxC ? auxC->payload.mid(4) : QByteArray();
        if (const qsizetype end = kind.indexOf('\0'); end >= 0)
            kind.truncate(end);
        if (kind == "urn:mpeg:hevc:2015:auxid:1" || kind == "urn:mpeg:avc:2015:auxid:1" ||
            kind == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha")
            return true;
    }
    return false;
}

// The size a grid's description gives.
QSize gridSize(const QByteArray &grid)
{
    Fields f(grid);
    f.next(1);
    const int wide = (f.next(1) & 1) ? 4 : 2;
    f.next(2);
    const int width = int(f.next(wide) & 0x7FFFFFFF);
    const QSize size(width, int(f.next(wide) & 0x7FFFFFFF));
    return f.ok() ? size : QSize();
}

// The canvas size an overlay's description ('iovl') gives.
QSize overlaySize(const QByteArray &overlay)
{
    Fields f(overlay);
    f.next(1);
    const int wide = (f.next(1) & 1) ? 4 : 2;
    f.next(8); // the fill colour
    const int width = int(f.next(wide) & 0x7FFFFFFF);
    const QSize size(width, int(f.next(wide) & 0x7FFFFFFF));
    return f.ok() ? size : QSize();
}

// The size an 'hvcC' names in its sequence parameter sets; empty without one.
QSize codedSize(const QByteArray &hvcC)
{
    const auto *p = reinterpret_cast<const uchar *>(hvcC.constData());
    qsizetype at = 23;
    for (int array = 0; hvcC.size() >= 23 && array < p[22]; ++array) {
        if (at + 3 > hvcC.size())
            return {};
        const int count = qFromBigEndian<quint16>(p + at + 1);
        at += 3;
        for (int i = 0; i < count; ++i) {
            if (at + 2 > hvcC.size())
                return {};
            const int length = qFromBigEndian<quint16>(p + at);
            at += 2;
            if (at + length > hvcC.size())
                return {};
            if (const auto s = hevc::sequenceOf(hvcC.mid(at, length)))
                return s->size;
            at += length;
        }
    }
    return {};
}

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Whether a picture of the file is larger than its 'ispe' says. The reader makes a grid's or an
// overlay's canvas of the size its description gives, and decodes an overlay's pictures whole
// before it lays them on the canvas, whatever the boxes around them say. Every item counts, not
// only those the references lead to here: the reader follows references these boxes may not show.
bool sizeUntold(const Meta &meta, QFile &file)
{
    for (const auto &[id, kind] : meta.types) {
        const qint64 told = pixelsOf(ispeOf(meta.items, id));
        if (kind == "grid" || kind == "iovl") {
            const QByteArray description = itemData(meta, id, file);
            const QSize canvas = kind == "grid" ? gridSize(description) : overlaySize(description);
            if (canvas.isEmpty() || pixelsOf(canvas) > told)
                return true;
            if (const auto parts = meta.tiles.find(id); kind == "iovl" && parts != meta.tiles.end())
                for (const quint32 part : parts->second)
                    if (pixelsOf(ispeOf(meta.items, part)) > pixelsOf(canvas))
                        return true;
        } else if (const Box *hvcC = property(meta.items, id, "hvcC")) {
            const QSize coded = codedSize(hvcC->payload);
            if (!coded.isEmpty() && pixelsOf(coded) > told)
                return true;
        }
    }
    return false;
}

std::optional<HevcLayout> hevcLayout(const Meta &meta, QFile &file)
{
    const quint32 primary = meta.primary;
    const auto type = meta.types.find(primary);
    if (type == meta.types.end() || property(meta.items, primary, "clap") || hasAlpha(meta, primary))
        return std::nullopt;
    HevcLayout layout;
    if (type->second == "hvc1") {
        std::optional<HevcItem> item = hevcItem(meta, primary, true);
        if (!item)
            return std::nullopt;
        layout.size = layout.tileSize = item->size;
        layout.tiles.push_back(std::move(*item));
        return layout;
    }
    if (type->second != "grid")
        return std::nullopt;
    const QByteArray grid = itemData(meta, primary, file);
    Fields f(grid);
    f.next(1);
    const int wide = (f.next(1) & 1) ? 4 : 2;
    layout.rows = int(f.next(1)) + 1;
    layout.columns = int(f.next(1)) + 1;
    const int width = int(f.next(wide) & 0x7FFFFFFF);
    layout.size = QSize(width, int(f.next(wide) & 0x7FFFFFFF));
    const auto refs = meta.tiles.find(primary);
    if (!f.ok() || layout.size.isEmpty() || refs == meta.tiles.end() ||
        refs->second.size() != std::size_t(layout.rows) * std::size_t(layout.columns) ||
        ispeOf(meta.items, primary) != layout.size)
        return std::nullopt;
    for (const quint32 id : refs->second) {
        std::optional<HevcItem> item = hevcItem(meta, id, false);
        if (!item || (!layout.tiles.empty() && item->size != layout.tileSize) || hasAlpha(meta, id))
            return std::nullopt;
        layout.tileSize = item->size;
        layout.tiles.push_back(std::move(*item));
    }
    // Every tile inside the picture and the picture covered, no tile much larger than the
    // picture (the size checks count the picture only), the chroma of each tile whole.
    const QSize t = layout.tileSize;
    const int chroma = uchar(layout.tiles.front().hvcC[16]) & 3;
    if (qint64(layout.columns) * t.width() < layout.size.width() ||
        qint64(layout.rows) * t.height() < layout.size.height() ||
        qint64(layout.columns - 1) * t.width() >= layout.size.width() ||
        qint64(layout.rows - 1) * t.height() >= layout.size.height() ||
        t.width() > 2 * qint64(layout.size.width()) || t.height() > 2 * qint64(layout.size.height()) ||
        ((chroma == 1 || chroma == 2) && t.width() % 2) || (chroma == 1 && t.height() % 2))
        return std::nullopt;
    return layout;
}

} // namespace

MetaFacts metaFacts(const QString &path)
{
    MetaFacts facts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return facts;
    const QByteArray box = metaBox(file);
    const std::vector<Box> children = childrenOf(box, 4);
    Meta meta;
    meta.fileSize = file.size();
    if (const Box *idat = find(children, "idat"))
        meta.idat = idat->payload;
    if (const Box *pitm = find(children, "pitm")) {
        Fields f(pitm->payload);
        const int version = int(f.next(1));
        f.next(3);
        meta.primary = quint32(f.next(version == 0 ? 2 : 4));
    }
    meta.types = itemTypes(find(children, "iinf"));
    meta.locations = locationsOf(find(children, "iloc"));
    if (const Box *iprp = find(children, "iprp")) {
        const std::vector<Box> iprpChildren = childrenOf(iprp->payload, 0);
        if (const Box *ipco = find(iprpChildren, "ipco"))
            meta.properties = childrenOf(ipco->payload, 0);
        meta.items = associationsOf(meta.properties, find(iprpChildren, "ipma"));
    }
    if (const Box *iref = find(children, "iref")) {
        facts.referenceLoop = hasReferenceLoop(referencesOf(*iref));
        meta.tiles = referencesOf(*iref, "dimg");
        meta.auxiliary = referencesOf(*iref, "auxl");
    }
    facts.unevenTiles = tilesDiffer(meta.tiles, meta.items);
    const auto primary = meta.items.find(meta.primary);
    if (primary != meta.items.end()) {
        facts.turnsItself =
            property(meta.items, meta.primary, "irot") || property(meta.items, meta.primary, "imir");
        facts.crops = property(meta.items, meta.primary, "clap");
        facts.turning = turningOf(primary->second);
    }
    facts.sizeUntold = sizeUntold(meta, file);
    if (!facts.referenceLoop && !facts.unevenTiles && !facts.sizeUntold)
        facts.hevc = hevcLayout(meta, file);
    return facts;
}

} // namespace vtm::heif
