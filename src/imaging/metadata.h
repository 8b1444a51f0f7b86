// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace vtm {

// What a picture says about itself in its EXIF, IPTC and XMP blocks.
struct PictureMetadata {
    // When the picture was taken, as the camera's clock read (no time zone; kept as UTC so that
    // pictures of one camera compare by their clock). Invalid when the picture names no date.
    QDateTime captured;
    QString title;   // XMP dc:title, else IPTC ObjectName, else EXIF ImageDescription
    QString caption; // XMP dc:description, else IPTC Caption-Abstract
    QString artist;
    QString copyright;
    bool hasGps = false; // any GPS tag in EXIF or XMP
};

// A text longer than this is no title or caption but damage or an attack; it is left out.
inline constexpr qsizetype kMaxMetadataText = 16 * 1024;

// Sets exiv2 up for the process: its warnings muted, the XMP toolkit with its lock, and the
// reading of HEIF and AVIF files (ISO BMFF), which it does only when asked. Once per process; the
// readers call it too.
void startMetadataLibrary();

// Reads the metadata of a picture file. Empty with a German reason in `error` when the file
// cannot be opened or its metadata is damaged; a file without metadata gives an empty result.
// Texts over kMaxMetadataText are left out, and `error` names that too while the rest is given.
// Thread-safe.
std::optional<PictureMetadata> readPictureMetadata(const QString &path, QString *error = nullptr);

// Removes every GPS tag from the EXIF and XMP blocks of the file in place, without touching its
// pixels; everything else (artist, copyright, date) stays. True when the file holds no GPS data
// afterwards, also when it held none; false with a German reason otherwise. Thread-safe.
bool removeGpsData(const QString &path, QString *error = nullptr);

// An EXIF APP1 segment (marker, length, "Exif\0\0", TIFF block) that names artist and copyright,
// for a JPEG we write; empty when both are empty.
QByteArray authorshipExifSegment(const QString &artist, const QString &copyright);

} // namespace vtm
