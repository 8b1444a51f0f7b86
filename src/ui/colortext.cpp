#include "colortext.h"

namespace vtm {

int colorTextToValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('#')))
        return 0;
    // Blue, green and red digit pairs; each piece of the text overwrites from the left only as
    // many places as it has characters.
    QString digits = QStringLiteral("000000");
    const auto place = [&digits](int at, const QString &piece) {
        for (int i = 0; i < piece.size() && i < 2; ++i)
            digits[at + i] = piece[i];
    };
    place(0, text.right(2));
    place(2, text.mid(3, 2));
    place(4, text.mid(1, 2));
    int value = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0 || c.unicode() > 127)
            break;
        value = value * 16 + digit;
    }
    return value;
}

QString colorValueToText(qint64 value)
{
    const quint32 low = static_cast<quint32>(value) & 0xFFFFFFu;
    const QString bgr = QStringLiteral("%1").arg(low, 6, 16, QLatin1Char('0')).toUpper();
    return QLatin1Char('#') + bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

} // namespace vtm
