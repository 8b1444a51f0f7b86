// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour.h"

namespace vtm {

static int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

QString colourText(int value)
{
    const unsigned v = static_cast<unsigned>(value) & 0xFFFFFFu;
    return QStringLiteral("#%1%2%3")
        .arg(v & 0xFFu, 2, 16, QLatin1Char('0'))
        .arg((v >> 8) & 0xFFu, 2, 16, QLatin1Char('0'))
        .arg((v >> 16) & 0xFFu, 2, 16, QLatin1Char('0'))
        .toUpper();
}

int colourValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('#')))
        return 0;
    QChar digits[6] = {u'0', u'0', u'0', u'0', u'0', u'0'};
    // Each piece overwrites its two places from the left, as far as it has characters.
    auto place = [&](QStringView piece, int at) {
        for (qsizetype i = 0; i < piece.size() && i < 2; ++i)
            digits[at + i] = piece[i];
    };
    const QStringView t(text);
    place(t.right(2), 0);       // blue
    place(t.mid(3).left(2), 2); // green: characters 4 and 5
    place(t.mid(1).left(2), 4); // red: characters 2 and 3
    int value = 0;
    for (const QChar c : digits) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        value = value * 16 + d;
    }
    return value;
}

} // namespace vtm
