// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace vtm::test {

// Metadata keys as exiv2 names them ("Exif.Image.Artist", "Iptc.Application2.Caption",
// "Xmp.dc.title") with their values in exiv2's text form ("lang=x-default Titel" for a text in
// several languages, "48/1 8/1 30/1" for rationals).
using Tags = std::vector<std::pair<std::string, std::string>>;

// Writes the tags into an existing picture file (JPEG, PNG or TIFF) through exiv2, beside what it
// holds. Raw IPTC bytes in another character set are given as they are.
void tagPicture(const QString &path, const Tags &tags);

// A position in Munich, in EXIF and XMP: what a phone writes.
Tags gpsTags();

// The keys of every tag the file holds, "Exif.GPSInfo.GPSLatitude" and so on.
std::vector<std::string> tagKeys(const QString &path);
// One tag's text, empty when absent.
std::string tagValue(const QString &path, const std::string &key);

} // namespace vtm::test
