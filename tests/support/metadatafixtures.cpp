// SPDX-License-Identifier: GPL-3.0-or-later
#include "metadatafixtures.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <gtest/gtest.h>

namespace vtm::test {

namespace {

// The static flag runs `enableBMFF` once per process, before the first file is opened.
// `encodeName` gives the path in the local file-system encoding that exiv2 expects.
std::string local(const QString &path)
{
    // exiv2 reads AVIF (and other BMFF files) only when asked to.
    static const bool bmff = Exiv2::enableBMFF(true);
    (void)bmff;
    return QFile::encodeName(path).toStdString();
}

} // namespace

void tagPicture(const QString &path, const Tags &tags)
{
    // exiv2 reports a file it cannot open by throwing, and this function does not catch it.
    auto image = Exiv2::ImageFactory::open(local(path));
    image->readMetadata();
    // The key's prefix picks the block. Any key that is neither "Exif." nor "Iptc." goes to XMP.
    // Assigning through `operator[]` adds the tag, or replaces its value when the key is already
    // there.
    for (const auto &[key, value] : tags) {
        if (key.rfind("Exif.", 0) == 0)
            image->exifData()[key] = value;
        else if (key.rfind("Iptc.", 0) == 0)
            image->iptcData()[key] = value;
        else
            image->xmpData()[key] = value;
    }
    // Nothing reaches the file until this point; tags that were read and not changed are written
    // back as well.
    image->writeMetadata();
}

Tags gpsTags()
{
    return {
        {"Exif.GPSInfo.GPSVersionID", "2 3 0 0"},        {"Exif.GPSInfo.GPSLatitudeRef", "N"},
        {"Exif.GPSInfo.GPSLatitude", "48/1 8/1 14/1"},   {"Exif.GPSInfo.GPSLongitudeRef", "E"},
        {"Exif.GPSInfo.GPSLongitude", "11/1 34/1 31/1"}, {"Xmp.exif.GPSLatitude", "48,8.2333N"},
        {"Xmp.exif.GPSLongitude", "11,34.5167E"},
    };
}

// Keys come in block order: EXIF, then IPTC, then XMP. A key repeated within a block is listed
// each time.
std::vector<std::string> tagKeys(const QString &path)
{
    auto image = Exiv2::ImageFactory::open(local(path));
    image->readMetadata();
    std::vector<std::string> keys;
    for (const auto &d : image->exifData())
        keys.push_back(d.key());
    for (const auto &d : image->iptcData())
        keys.push_back(d.key());
    for (const auto &d : image->xmpData())
        keys.push_back(d.key());
    return keys;
}

// The prefix picks which block to search, as in `tagPicture`. Only the first match is returned.
std::string tagValue(const QString &path, const std::string &key)
{
    auto image = Exiv2::ImageFactory::open(local(path));
    image->readMetadata();
    if (key.rfind("Exif.", 0) == 0) {
        const auto it = image->exifData().findKey(Exiv2::ExifKey(key));
        return it == image->exifData().end() ? std::string() : it->toString();
    }
    if (key.rfind("Iptc.", 0) == 0) {
        const auto it = image->iptcData().findKey(Exiv2::IptcKey(key));
        return it == image->iptcData().end() ? std::string() : it->toString();
    }
    const auto it = image->xmpData().findKey(Exiv2::XmpKey(key));
    return it == image->xmpData().end() ? std::string() : it->toString();
}

} // namespace vtm::test
