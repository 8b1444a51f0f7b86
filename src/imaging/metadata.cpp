// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadata.h"

#include "captionplaceholders.h"
#include "heif.h"
#include "project/textdecode.h"

#include <QFile>
#include <QFileInfo>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace vtm {
namespace {

// The XMP toolkit inside exiv2 is not thread-safe; it takes this lock around its work, and the
// toolkit and the log level are set up once before any thread uses them.
std::recursive_mutex g_xmpMutex;

void xmpLock(void *data, bool lock)
{
    auto *mutex = static_cast<std::recursive_mutex *>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// Reading collects the texts and whether one of them was too long.
struct Reader {
    bool tooLong = false;

    QString accept(QString text)
    {
        text = text.trimmed();
        if (text.size() > kMaxMetadataText) {
            tooLong = true;
            return {};
        }
        return isCaptionPlaceholder(text) ? QString() : text;
    }
    // EXIF and IPTC texts carry no reliable character set: UTF-8 when valid, else Windows-1252.
    QString bytes(const std::string &raw) { return accept(decodeFileText(QByteArray::fromStdString(raw))); }

    QString exif(const Exiv2::ExifData &data, const char *key)
    {
        const auto it = data.findKey(Exiv2::ExifKey(key));
        return it == data.end() ? QString() : bytes(it->toString());
    }
    QString iptc(const Exiv2::IptcData &data, const char *key)
    {
        const auto it = data.findKey(Exiv2::IptcKey(key));
        return it == data.end() ? QString() : bytes(it->toString());
    }
    // XMP is UTF-8; of a text in several languages the default one, else the first.
    QString xmp(const Exiv2::XmpData &data, const char *key)
    {
        const auto it = data.findKey(Exiv2::XmpKey(key));
        if (it == data.end())
            return {};
        if (const auto *alt = dynamic_cast<const Exiv2::LangAltValue *>(&it->value())) {
            if (alt->value_.empty())
                return {};
            const auto def = alt->value_.find("x-default");
            return accept(
                QString::fromStdString(def != alt->value_.end() ? def->second : alt->value_.begin()->second));
        }
        if (it->count() > 1)
            return accept(QString::fromStdString(it->toString(0)));
        return accept(QString::fromStdString(it->toString()));
    }
};

QString firstOf(std::initializer_list<QString> texts)
{
    for (const QString &t : texts)
        if (!t.isEmpty())
            return t;
    return {};
}

// A date as the camera's clock read it; time zone offsets are ignored so that EXIF dates
// (which have none) and XMP or IPTC dates of the same picture agree.
QDateTime clockTime(QString text, const QString &dateSeparator)
{
    text = text.trimmed();
    const QString form =
        QStringLiteral("yyyy%1MM%1dd").arg(dateSeparator) + (text.size() >= 19 ? " HH:mm:ss" : "");
    if (text.size() >= 19) {
        text = text.left(19);
        text[10] = QLatin1Char(' ');
    } else if (text.size() >= 10) {
        text = text.left(10);
    } else {
        return {};
    }
    QDateTime t = QDateTime::fromString(text, form);
    if (!t.isValid()) {
        // "2024-05-01T10:00" and "2024-05-01" without seconds
        t = QDateTime::fromString(text.left(16).replace(10, 1, QLatin1Char(' ')),
                                  QStringLiteral("yyyy%1MM%1dd HH:mm").arg(dateSeparator));
        if (!t.isValid())
            t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy%1MM%1dd").arg(dateSeparator)),
                          QTime(0, 0));
    }
    if (!t.isValid() || t.date().year() < 1800)
        return {};
    t.setTimeSpec(Qt::UTC);
    return t;
}

QDateTime capturedAt(const Exiv2::ExifData &exif, const Exiv2::IptcData &iptc, const Exiv2::XmpData &xmp)
{
    for (const char *key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized"}) {
        const auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            if (const QDateTime t = clockTime(QString::fromStdString(it->toString()), QStringLiteral(":"));
                t.isValid())
                return t;
    }
    for (const char *key : {"Xmp.exif.DateTimeOriginal", "Xmp.photoshop.DateCreated", "Xmp.xmp.CreateDate"}) {
        const auto it = xmp.findKey(Exiv2::XmpKey(key));
        if (it != xmp.end())
            if (const QDateTime t = clockTime(QString::fromStdString(it->toString()), QStringLiteral("-"));
                t.isValid())
                return t;
    }
    const auto date = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.DateCreated"));
    if (date != iptc.end()) {
        QString text = QString::fromStdString(date->toString());
        const auto time = iptc.findKey(Exiv2::IptcKey("Iptc.Application2.TimeCreated"));
        if (time != iptc.end())
            text += QLatin1Char('T') + QString::fromStdString(time->toString());
        if (const QDateTime t = clockTime(text, QStringLiteral("-")); t.isValid())
            return t;
    }
    // The file's own change date says nothing about the picture; only a camera field counts.
    const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.DateTime"));
    return it == exif.end() ? QDateTime()
                            : clockTime(QString::fromStdString(it->toString()), QStringLiteral(":"));
}

bool isGpsKey(const Exiv2::Exifdatum &d)
{
    return d.groupName() == "GPSInfo" || d.key() == "Exif.Image.GPSTag";
}

bool isGpsKey(const Exiv2::Xmpdatum &d)
{
    return d.key().rfind("Xmp.exif.GPS", 0) == 0;
}

template <typename Data> bool holdsGps(const Data &data)
{
    for (const auto &d : data)
        if (isGpsKey(d))
            return true;
    return false;
}

// An XMP packet the toolkit could not decode still counts by its text.
bool holdsGps(Exiv2::Image &image)
{
    return holdsGps(image.exifData()) || holdsGps(image.xmpData()) ||
           image.xmpPacket().find("exif:GPS") != std::string::npos;
}

// exiv2 0.27 reads HEIF and AVIF files once enabled, but finds no EXIF in those libheif writes;
// libheif hands out the blocks, and exiv2 reads them from there.
struct HeifBlocks {
    Exiv2::ExifData exif;
    Exiv2::XmpData xmp;
    std::string packet;
};

bool readHeifBlocks(const QString &path, const Exiv2::Image &image, HeifBlocks &blocks)
{
    if (image.imageType() != Exiv2::ImageType::bmff || !image.exifData().empty())
        return false;
    QString detail;
    const std::optional<heif::PrimaryPicture> picture = heif::PrimaryPicture::open(path, &detail);
    if (!picture)
        return false;
    const QByteArray &exif = picture->exif();
    if (exif.size() > 6)
        Exiv2::ExifParser::decode(blocks.exif, reinterpret_cast<const Exiv2::byte *>(exif.constData()) + 6,
                                  uint32_t(exif.size() - 6));
    blocks.packet = picture->xmp().toStdString();
    if (!blocks.packet.empty())
        Exiv2::XmpParser::decode(blocks.xmp, blocks.packet);
    else
        blocks.xmp = image.xmpData();
    return true;
}

std::string localPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString damaged(const QString &path, const char *what)
{
    return QStringLiteral("Die Metadaten von \"%1\" sind beschädigt und werden nicht verwendet (%2).")
        .arg(path, QString::fromLocal8Bit(what));
}

} // namespace

void startMetadataLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::enableBMFF(true);
        // Damaged files make exiv2 warn on stderr; the reason reaches the user through us.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(xmpLock, &g_xmpMutex);
    });
}

std::optional<PictureMetadata> readPictureMetadata(const QString &path, QString *error)
{
    startMetadataLibrary();
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Die Grafik \"%1\" existiert nicht.").arg(path);
        return std::nullopt;
    }
    try {
        const auto image = Exiv2::ImageFactory::open(localPath(path));
        if (!image.get() || !image->good())
            throw Exiv2::Error(Exiv2::kerDataSourceOpenFailed, localPath(path), "");
        image->readMetadata();
        HeifBlocks heif;
        const bool fromHeif = readHeifBlocks(path, *image, heif);
        const Exiv2::ExifData &exif = fromHeif ? heif.exif : image->exifData();
        const Exiv2::IptcData &iptc = image->iptcData();
        const Exiv2::XmpData &xmp = fromHeif ? heif.xmp : image->xmpData();
        Reader r;
        PictureMetadata m;
        m.captured = capturedAt(exif, iptc, xmp);
        m.title = firstOf({r.xmp(xmp, "Xmp.dc.title"), r.iptc(iptc, "Iptc.Application2.ObjectName"),
                           r.exif(exif, "Exif.Image.ImageDescription")});
        m.caption = firstOf({r.xmp(xmp, "Xmp.dc.description"), r.iptc(iptc, "Iptc.Application2.Caption")});
        // Editors often write one text into both fields; it is a title then, not two texts.
        if (m.caption == m.title)
            m.caption.clear();
        m.artist = firstOf({r.exif(exif, "Exif.Image.Artist"), r.xmp(xmp, "Xmp.dc.creator"),
                            r.iptc(iptc, "Iptc.Application2.Byline")});
        m.copyright = firstOf({r.exif(exif, "Exif.Image.Copyright"), r.xmp(xmp, "Xmp.dc.rights"),
                               r.iptc(iptc, "Iptc.Application2.Copyright")});
        m.hasGps = fromHeif ? holdsGps(heif.exif) || holdsGps(heif.xmp) ||
                                  heif.packet.find("exif:GPS") != std::string::npos
                            : holdsGps(*image);
        if (r.tooLong && error)
            *error = QStringLiteral("Die Metadaten von \"%1\" enthalten Texte mit mehr als %2 Zeichen; "
                                    "sie werden nicht verwendet.")
                         .arg(path)
                         .arg(kMaxMetadataText);
        return m;
    } catch (const Exiv2::AnyError &e) {
        // A format exiv2 does not know carries no metadata we could read.
        if (e.code() == Exiv2::kerFileContainsUnknownImageType)
            return PictureMetadata{};
        if (error)
            *error = damaged(path, e.what());
    } catch (const std::exception &e) {
        if (error)
            *error = damaged(path, e.what());
    }
    return std::nullopt;
}

bool removeGpsData(const QString &path, QString *error)
{
    startMetadataLibrary();
    const auto fail = [&](const QString &reason) {
        if (error)
            *error =
                QStringLiteral("Die GPS-Daten von \"%1\" lassen sich nicht entfernen: %2").arg(path, reason);
        return false;
    };
    try {
        const auto image = Exiv2::ImageFactory::open(localPath(path));
        if (!image.get() || !image->good())
            return fail(QStringLiteral("die Datei lässt sich nicht öffnen."));
        image->readMetadata();
        HeifBlocks heif;
        if (readHeifBlocks(path, *image, heif)) {
            // exiv2 cannot write these files; one with a position is refused, never passed on.
            if (!holdsGps(heif.exif) && !holdsGps(heif.xmp) &&
                heif.packet.find("exif:GPS") == std::string::npos)
                return true;
            return fail(QStringLiteral("HEIF- und AVIF-Dateien können nicht umgeschrieben werden."));
        }
        if (!holdsGps(*image))
            return true;
        Exiv2::ExifData &exif = image->exifData();
        Exiv2::XmpData &xmp = image->xmpData();
        for (auto it = exif.begin(); it != exif.end();)
            it = isGpsKey(*it) ? exif.erase(it) : std::next(it);
        for (auto it = xmp.begin(); it != xmp.end();)
            it = isGpsKey(*it) ? xmp.erase(it) : std::next(it);
        // The packet is made anew from what is left, not written back as it came.
        image->writeXmpFromPacket(false);
        image->writeMetadata();

        // What is published must be checked, not assumed.
        const auto check = Exiv2::ImageFactory::open(localPath(path));
        check->readMetadata();
        if (holdsGps(*check))
            return fail(QStringLiteral("sie sind nach dem Schreiben noch vorhanden."));
        return true;
    } catch (const Exiv2::AnyError &e) {
        if (e.code() == Exiv2::kerFileContainsUnknownImageType)
            return true; // no format exiv2 knows, so no place for GPS tags we could find
        return fail(QString::fromLocal8Bit(e.what()));
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
}

QByteArray authorshipExifSegment(const QString &artist, const QString &copyright)
{
    if (artist.isEmpty() && copyright.isEmpty())
        return {};
    Exiv2::ExifData exif;
    if (!artist.isEmpty())
        exif["Exif.Image.Artist"] = artist.toStdString();
    if (!copyright.isEmpty())
        exif["Exif.Image.Copyright"] = copyright.toStdString();
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::bigEndian, exif);
    const qsizetype length = 2 + 6 + qsizetype(blob.size());
    if (length > 0xFFFF)
        return {};
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    segment += QByteArray("Exif\0\0", 6);
    segment += QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
    return segment;
}

} // namespace vtm
