// SPDX-License-Identifier: GPL-3.0-or-later
#include "heiffixtures.h"

#include "testsupport.h"

#include <QBuffer>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

namespace vtm::test {
namespace {

// Writes the low 16 bits of `v` as two big-endian bytes, the byte order every HEIF box field uses.
QByteArray be16(int v)
{
    char b[2];
    qToBigEndian(quint16(v), b);
    return QByteArray(b, 2);
}

// Takes a 64-bit value so that offsets and sizes can be passed without casts, but keeps only the
// low 32 bits, big-endian.
QByteArray be32(qint64 v)
{
    char b[4];
    qToBigEndian(quint32(v), b);
    return QByteArray(b, 4);
}

// A plain box: a 32-bit size that counts the 8 header bytes plus the payload, then the four-letter
// type; a 12-byte payload gives a size field of 20.
QByteArray box(const char *type, const QByteArray &payload)
{
    return be32(8 + payload.size()) + QByteArray(type, 4) + payload;
}

// A full box puts a 4-byte header before the payload: the version in the top byte and the 24-bit
// flags below it, so version 2 with flags 1 gives 0x02000001.
QByteArray fullBox(const char *type, int version, int flags, const QByteArray &payload)
{
    return box(type, be32((version << 24) | flags) + payload);
}

// One box as `children` found it: its four-letter type and its payload without the 8-byte header.
struct ParsedBox {
    QByteArray type;
    QByteArray payload;
};

// Walks the boxes lying one after another in `data`, from `skip` on. `skip` steps over a full
// box's version and flags (4) and any entry count that comes before its children. The walk stops
// at the first size below 8 or one that runs past the end, so a size field of 0 or 1 also ends it.
std::vector<ParsedBox> children(const QByteArray &data, qsizetype skip = 0)
{
    std::vector<ParsedBox> out;
    for (qsizetype at = skip; at + 8 <= data.size();) {
        const qint64 size = qFromBigEndian<quint32>(data.constData() + at);
        if (size < 8 || at + size > data.size())
            break;
        out.push_back({data.mid(at + 4, 4), data.mid(at + 8, size - 8)});
        at += size;
    }
    return out;
}

// The payload of the first box of that type, or an empty array when none matches, which makes
// every later lookup in that array find nothing too.
QByteArray childPayload(const std::vector<ParsedBox> &boxes, const char *type)
{
    for (const ParsedBox &b : boxes)
        if (b.type == type)
            return b.payload;
    return {};
}

// Reads `bytes` big-endian bytes as an unsigned number; zero bytes give 0, which is what an absent
// field in 'iloc' needs.
quint64 readBig(const char *p, int bytes)
{
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | uchar(p[i]);
    return v;
}

// The output is named after the container that `-A` asks for. It is read back before `dir` goes
// out of scope and deletes it. A tool that cannot start, runs past 120 seconds, crashes or exits
// non-zero gives an empty array, but `log` is filled in every case.
QByteArray runHeifEnc(const QString &input, const QStringList &options, QString *log)
{
    QTemporaryDir dir;
    const bool avif = options.contains(QStringLiteral("-A"));
    const QString output = dir.filePath(avif ? QStringLiteral("out.avif") : QStringLiteral("out.heic"));
    QProcess enc;
    enc.start(QStringLiteral("heif-enc"), QStringList(options) << QStringLiteral("-o") << output << input);
    const bool done = enc.waitForFinished(120'000);
    if (log)
        *log = QString::fromLocal8Bit(enc.readAllStandardError() + enc.readAllStandardOutput());
    if (!done || enc.exitStatus() != QProcess::NormalExit || enc.exitCode() != 0)
        return {};
    return readFile(output);
}

} // namespace

// The PNG stays in `dir` while `runHeifEnc` runs, because that call returns inside this scope.
QByteArray heifEncoded(const QImage &image, const QStringList &options, QString *log)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("in.png"));
    QImageWriter writer(png, "png");
    if (!writer.write(image))
        return {};
    return runHeifEnc(png, options, log);
}

// The JPEG bytes are written to disk unchanged, so that heif-enc sees their EXIF.
QByteArray heifEncodedJpeg(const QByteArray &jpeg, const QStringList &options, QString *log)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.jpg"));
    if (!writeFile(path, jpeg))
        return {};
    return runHeifEnc(path, options, log);
}

// Follows meta → pitm, iloc, iinf and iprp/ipco. The 'meta' children start after 4 bytes, the
// version and flags of a full box. Only the first 'hvcC' and 'ispe' in 'ipco' are taken. Returns
// nothing when a box is missing, too short, or the chosen item has no data.
std::optional<CodedPicture> codedPictureOf(const QByteArray &heif)
{
    const std::vector<ParsedBox> top = children(heif);
    const std::vector<ParsedBox> meta = children(childPayload(top, "meta"), 4);
    const QByteArray pitm = childPayload(meta, "pitm");
    const QByteArray iloc = childPayload(meta, "iloc");
    const std::vector<ParsedBox> iprp = children(childPayload(meta, "iprp"));
    const std::vector<ParsedBox> ipco = children(childPayload(iprp, "ipco"));
    if (pitm.size() < 6 || iloc.size() < 8)
        return std::nullopt;
    // The coded picture: heif-enc wraps small pictures in a grid of one padded tile, so the
    // first 'hvc1' item counts, not the primary one.
    int primary = int(readBig(pitm.constData() + 4, 2));
    // The 6 bytes skipped are the version, the flags and a 16-bit entry count. In a version 2
    // 'infe' payload the item id lies at byte 4 and the item type at bytes 8 to 11.
    for (const ParsedBox &infe : children(childPayload(meta, "iinf"), 6))
        if (infe.type == "infe" && infe.payload.size() >= 12 && infe.payload.mid(8, 4) == "hvc1") {
            primary = int(readBig(infe.payload.constData() + 4, 2));
            break;
        }
    CodedPicture coded;
    coded.hvcC = childPayload(ipco, "hvcC");
    const QByteArray ispe = childPayload(ipco, "ispe");
    if (coded.hvcC.isEmpty() || ispe.size() < 12)
        return std::nullopt;
    // The 'ispe' payload holds the version and flags, then a 32-bit width at byte 4 and a 32-bit
    // height at byte 8.
    coded.size = QSize(int(readBig(ispe.constData() + 4, 4)), int(readBig(ispe.constData() + 8, 4)));
    // iloc: version, sizes of offset, length and base offset (and index, from version 1)
    const int version = uchar(iloc[0]);
    const int offsetSize = uchar(iloc[4]) >> 4, lengthSize = uchar(iloc[4]) & 15;
    const int baseSize = uchar(iloc[5]) >> 4, indexSize = version > 0 ? uchar(iloc[5]) & 15 : 0;
    const char *p = iloc.constData() + 6;
    // Version 2 widens both the item count and each item id from 16 to 32 bits.
    const int countBytes = version < 2 ? 2 : 4;
    const int count = int(readBig(p, countBytes));
    p += countBytes;
    for (int i = 0; i < count; ++i) {
        const int id = int(readBig(p, countBytes));
        p += countBytes;
        if (version > 0)
            p += 2; // construction method
        p += 2;     // data reference index
        const quint64 base = readBig(p, baseSize);
        p += baseSize;
        const int extents = int(readBig(p, 2));
        p += 2;
        QByteArray data;
        for (int e = 0; e < extents; ++e) {
            p += indexSize;
            const quint64 offset = readBig(p, offsetSize);
            p += offsetSize;
            const quint64 length = readBig(p, lengthSize);
            p += lengthSize;
            // Offsets are from the start of the file, so each extent is cut straight out of `heif`
            // and the extents are joined in order.
            data += heif.mid(qsizetype(base + offset), qsizetype(length));
        }
        if (id == primary)
            coded.data = data;
    }
    if (coded.data.isEmpty())
        return std::nullopt;
    return coded;
}

// Item ids: tiles 1..n, the grid n+1 and the EXIF item n+2. With four tiles the grid is 5 and the
// EXIF item 6. The primary picture is the grid when there is one, else tile 1.
QByteArray heifAssembled(const HeifLayout &layout)
{
    const int tiles = int(layout.tiles.size());
    const bool grid = layout.gridRows > 0;
    const int gridId = tiles + 1;
    const int primary = grid ? gridId : 1;
    const int exifId = tiles + 2;
    const bool exif = !layout.exifTiff.isEmpty();

    QByteArray gridData;
    if (grid) {
        // The grid description: version 0, flags 0 (16-bit output sizes), rows minus one, columns
        // minus one, then the output width and height.
        gridData = QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, char(layout.gridRows - 1)) +
                   QByteArray(1, char(layout.gridColumns - 1)) + be16(layout.gridSize.width()) +
                   be16(layout.gridSize.height());
    }
    // A 32-bit offset of zero comes before the TIFF block, so the block starts right after it.
    const QByteArray exifData = exif ? be32(0) + layout.exifTiff : QByteArray();

    // Properties: per tile its hvcC and ispe; then the primary's ispe and transformations.
    QByteArray ipco;
    int index = 0;
    std::vector<std::vector<int>> tileProps;
    for (const CodedPicture &t : layout.tiles) {
        ipco += box("hvcC", t.hvcC);
        ipco += fullBox("ispe", 0, 0, be32(t.size.width()) + be32(t.size.height()));
        // Property indexes count from 1 in 'ipco' order, and braced lists are evaluated left to
        // right: tile 1 gets hvcC 1 and ispe 2, tile 2 gets 3 and 4.
        tileProps.push_back({++index, ++index});
    }
    QSize primarySize = grid ? layout.gridSize : layout.tiles.front().size;
    if (layout.primarySizeClaim.isValid())
        primarySize = layout.primarySizeClaim;
    std::vector<int> primaryProps; // negative: essential
    if (grid) {
        ipco += fullBox("ispe", 0, 0, be32(primarySize.width()) + be32(primarySize.height()));
        primaryProps.push_back(++index);
    } else {
        if (layout.primarySizeClaim.isValid()) {
            ipco += fullBox("ispe", 0, 0, be32(primarySize.width()) + be32(primarySize.height()));
            // Without a grid, the claimed size replaces tile 1's own 'ispe' in its associations.
            // The real 'ispe' stays in 'ipco' but nothing refers to it.
            tileProps[0][1] = ++index;
        }
    }
    if (!layout.colr.isEmpty()) {
        ipco += box("colr", layout.colr);
        primaryProps.push_back(++index);
    }
    if (layout.crop.isValid()) {
        QByteArray clap;
        // Clean aperture as four fractions: width/1, height/1, horizontal offset 0/1, vertical
        // offset 0/1, which centres the crop.
        for (int v : {layout.crop.width(), 1, layout.crop.height(), 1, 0, 1, 0, 1})
            clap += be32(v);
        ipco += box("clap", clap);
        // Crop, rotation and mirroring are marked essential, and they are listed in the order they
        // are pushed here.
        primaryProps.push_back(-++index);
    }
    if (layout.rotation >= 0) {
        ipco += box("irot", QByteArray(1, char(layout.rotation)));
        primaryProps.push_back(-++index);
    }
    if (layout.mirrorAxis >= 0) {
        ipco += box("imir", QByteArray(1, char(layout.mirrorAxis)));
        primaryProps.push_back(-++index);
    }
    QByteArray ipma;
    int entries = 0;
    // Past 127 properties (grids of many tiles), their indexes take two bytes.
    const bool wide = index > 127;
    const auto associate = [&](int id, const std::vector<int> &props) {
        ipma += be16(id) + QByteArray(1, char(props.size()));
        for (int p : props)
            ipma += wide ? be16(p < 0 ? 0x8000 | -p : p) : QByteArray(1, char(p < 0 ? 0x80 | -p : p));
        ++entries;
    };
    for (int i = 0; i < tiles; ++i) {
        // A tile's 'hvcC' is always essential and its 'ispe' never is. Without a grid, tile 1 is
        // the primary, so the primary's properties follow its own.
        std::vector<int> props = {-tileProps[std::size_t(i)][0], tileProps[std::size_t(i)][1]};
        if (!grid && i == 0)
            props.insert(props.end(), primaryProps.begin(), primaryProps.end());
        associate(i + 1, props);
    }
    if (grid)
        associate(gridId, primaryProps);
    const QByteArray iprp =
        box("iprp", box("ipco", ipco) + fullBox("ipma", 0, wide ? 1 : 0, be32(entries) + ipma));

    QByteArray iinf;
    int items = 0;
    const auto infe = [&](int id, const char *type) {
        // Flag 1 hides the tiles of a grid, so that only the grid counts as a picture. Each entry
        // holds the id, a protection index of 0, the type and an empty name.
        iinf += fullBox("infe", 2, grid && id <= tiles ? 1 : 0,
                        be16(id) + be16(0) + QByteArray(type, 4) + QByteArray(1, 0));
        ++items;
    };
    for (int i = 1; i <= tiles; ++i)
        infe(i, "hvc1");
    if (grid)
        infe(gridId, "grid");
    if (exif)
        infe(exifId, "Exif");

    QByteArray iref;
    if (grid) {
        std::vector<int> refs = layout.gridReferences;
        if (refs.empty())
            for (int i = 1; i <= tiles; ++i)
                refs.push_back(i);
        // This puts the grid's own id in place of the first tile reference, which gives a grid
        // that refers to itself.
        if (layout.gridNamesItself)
            refs.front() = gridId;
        QByteArray dimg = be16(gridId) + be16(int(refs.size()));
        for (int r : refs)
            dimg += be16(r);
        iref += box("dimg", dimg);
    }
    if (exif)
        iref += box("cdsc", be16(exifId) + be16(1) + be16(primary));

    // Item data in one 'mdat': tiles, grid description, EXIF.
    std::vector<std::pair<int, QByteArray>> data;
    for (int i = 0; i < tiles; ++i)
        data.emplace_back(i + 1, layout.tiles[std::size_t(i)].data);
    if (grid)
        data.emplace_back(gridId, gridData);
    if (exif)
        data.emplace_back(exifId, exifData);

    // Major brand 'heic', minor version 0, compatible brands 'mif1' and 'heic'.
    const QByteArray ftyp = box("ftyp", QByteArray("heic") + be32(0) + QByteArray("mif1heic"));
    const auto metaWith = [&](qint64 mdatStart) {
        // Byte 0x44 gives 4-byte offsets and 4-byte lengths, and the next byte gives no base
        // offset. Each item then has its id, a data reference index of 0, one extent, and a 32-bit
        // absolute offset and length.
        QByteArray iloc = QByteArray(1, 0x44) + QByteArray(1, 0) + be16(int(data.size()));
        // The 8 added bytes step over the size and type of 'mdat', so that offsets point at the
        // item bytes.
        qint64 at = mdatStart + 8;
        for (const auto &[id, bytes] : data) {
            iloc += be16(id) + be16(0) + be16(1) + be32(at) + be32(bytes.size());
            at += bytes.size();
        }
        QByteArray hdlr = be32(0) + QByteArray("pict") + QByteArray(12, 0) + QByteArray(1, 0);
        QByteArray meta = fullBox("hdlr", 0, 0, hdlr) + fullBox("pitm", 0, 0, be16(primary)) +
                          fullBox("iloc", 0, 0, iloc) + fullBox("iinf", 0, 0, be16(items) + iinf);
        if (!iref.isEmpty())
            meta += fullBox("iref", 0, 0, iref);
        return fullBox("meta", 0, 0, meta + iprp);
    };
    // Every field in 'meta' has a fixed width, so the size measured with offset 0 equals the final
    // size. The second call then writes the real offsets.
    const qint64 mdatStart = ftyp.size() + metaWith(0).size();
    QByteArray mdat;
    for (const auto &entry : data)
        mdat += entry.second;
    return ftyp + metaWith(mdatStart) + box("mdat", mdat);
}

QByteArray nclxColour(int primaries, int transfer, int matrix, bool fullRange)
{
    // 16-bit colour primaries, transfer characteristics and matrix code points, then the
    // full-range flag in the top bit of the last byte.
    return QByteArray("nclx") + be16(primaries) + be16(transfer) + be16(matrix) +
           QByteArray(1, fullRange ? char(0x80) : 0);
}

QByteArray exifTiffWithOrientation(int orientation)
{
    // A big-endian TIFF header ("MM", then 42), with the first IFD at offset 8 holding a single
    // entry.
    QByteArray tiff("MM\0\x2a", 4);
    tiff += be32(8) + be16(1);
    // Tag 0x0112 is a SHORT with a count of 1. Its value fills the first two bytes of the 4-byte
    // value field.
    tiff += be16(0x0112) + be16(3) + be32(1) + be16(orientation) + be16(0);
    // A next-IFD offset of zero ends the IFD chain.
    tiff += be32(0);
    return tiff;
}

} // namespace vtm::test
