// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace vtm {

// The 8-bit form a design template was read in; its pages are written the same way.
enum class PageEncoding { Utf8, Windows1252 };

struct DecodedText {
    QString text;
    PageEncoding encoding = PageEncoding::Utf8;
};

// UTF-8 when the bytes are valid UTF-8, else Windows-1252 (templates made on the old platform).
DecodedText decodeTemplate(const QByteArray &bytes);

// A page in the template's encoding. In Windows-1252 a character it cannot hold becomes a
// numeric character reference such as &#937; for an omega.
QByteArray encodePage(const QString &text, PageEncoding encoding);

} // namespace vtm
