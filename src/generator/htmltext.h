// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

namespace vtm {

// A text for an attribute value in double quotes: `&`, `"`, `<` and `>` become references.
QString attributeText(const QString &text);

// A file name for href/src: `%`, `#` and `?` would change what the address means, so they are
// percent-encoded; the result is attribute-escaped as well.
QString addressText(const QString &fileName);

// Bytes / 1024 rounded to two decimals (halfway to even), shortest form, with the locale's
// decimal separator and no grouping, followed by " KB": 1536 gives "1.5 KB", 2048 "2 KB".
QString kilobyteText(qint64 bytes, const QLocale &locale);

} // namespace vtm
