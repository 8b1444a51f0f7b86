// SPDX-License-Identifier: GPL-3.0-or-later
#include "captionplaceholders.h"

#include <QRegularExpression>
#include <QStringList>

namespace vtm {

namespace {

// Texts cameras and phones write into ImageDescription (and some programs into the IPTC and XMP
// fields) in place of a caption. Where each was seen: the camera maker's own pictures and the
// EXIF samples shared in photographers' forums, as noted.
const QStringList &knownPlaceholders()
{
    static const QStringList texts = {
        QStringLiteral("OLYMPUS DIGITAL CAMERA"),        // Olympus compact and system cameras
        QStringLiteral("KONICA MINOLTA DIGITAL CAMERA"), // Konica Minolta Dimage and Dynax
        QStringLiteral("MINOLTA DIGITAL CAMERA"),        // Minolta Dimage
        QStringLiteral("SONY DSC"),                      // Sony Cyber-shot and Alpha
        QStringLiteral("KODAK Digital Still Camera"),    // Kodak EasyShare
        QStringLiteral("SAMSUNG DIGITAL CAMERA"),        // Samsung compact cameras
        QStringLiteral("SAMSUNG CAMERA PICTURES"),       // Samsung NX and compact cameras
        QStringLiteral("LEICA DIGITAL CAMERA"),          // Leica compact cameras
        QStringLiteral("PENTAX DIGITAL CAMERA"),         // Pentax Optio
        QStringLiteral("DIGITAL CAMERA"),                // no-name and rebranded cameras
        QStringLiteral("DSC"),                           // several makers' file prefix as text
        QStringLiteral("Exif_JPEG_PICTURE"),             // phones with a MediaTek camera stack
        QStringLiteral("Exif_JPEG_420"),                 // the same, another firmware
        QStringLiteral("Default"),                       // scanners and editors with an empty template
        QStringLiteral("ImageDescription"),              // firmware that writes the field's own name
    };
    return texts;
}

// A maker's name in capitals followed by the generic words: "CASIO DIGITAL CAMERA", "NIKON DSC",
// "PANASONIC Digital Camera". A title a person wrote rarely shouts its first words.
const QRegularExpression &makerPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Z][A-Z0-9&-]*(?: [A-Z][A-Z0-9&-]*){0,2} (?i:DIGITAL (?:STILL )?CAMERA|DSC)$"));
    return pattern;
}

} // namespace

bool isCaptionPlaceholder(const QString &text)
{
    const QString plain = text.simplified();
    if (plain.isEmpty())
        return true;
    return knownPlaceholders().contains(plain, Qt::CaseInsensitive) || makerPattern().match(plain).hasMatch();
}

} // namespace vtm
