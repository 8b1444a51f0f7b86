// SPDX-License-Identifier: GPL-3.0-or-later
#include "htmltext.h"

namespace vtm {

// Escapes texts for the generated HTML and formats file sizes. attributeText replaces the four
// characters that could end or break a double-quoted attribute. addressText first percent-encodes
// the characters that would change a relative address's meaning, then passes the result through
// attributeText, so an `&` in a name is escaped once, as `&amp;`. kilobyteText rounds in integers.
// For 128 bytes, scaled is 3200, giving 12 hundredths with rest 128; that halfway case keeps the
// even 12, so the result is "0.12 KB". A fraction of 50 loses its trailing zero, so 1536 bytes
// gives "1.5".
QString attributeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString addressText(const QString &fileName)
{
    QString out;
    out.reserve(fileName.size());
    for (const QChar c : fileName) {
        switch (c.unicode()) {
        case '%':
            out += QLatin1String("%25");
            break;
        case '#':
            out += QLatin1String("%23");
            break;
        case '?':
            out += QLatin1String("%3F");
            break;
        case '\\': // browsers read it as '/'
            out += QLatin1String("%5C");
            break;
        default:
            out += c;
        }
    }
    return attributeText(out);
}

QString kilobyteText(qint64 bytes, const QLocale &locale)
{
    // Hundredths of a kilobyte, exact: bytes * 100 / 1024 = bytes * 25 / 256.
    const qint64 scaled = bytes * 25;
    qint64 hundredths = scaled / 256;
    const qint64 rest = scaled % 256;
    if (rest > 128 || (rest == 128 && hundredths % 2 != 0))
        ++hundredths;
    QString text = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += locale.decimalPoint() + digits;
    }
    return text + QLatin1String(" KB");
}

} // namespace vtm
