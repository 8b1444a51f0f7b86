// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/numbertext.h"

#include <QRegularExpression>

#include <cmath>

namespace vtm {

std::optional<int> wholeNumber(QStringView text)
{
    bool ok = false;
    // toInt fails on any trailing text or a value beyond int, so "12a" and "3000000000" both give
    // nothing.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool isNumberText(const QString &text)
{
    // The comma is the decimal mark: "12," and ",5" match, while "," alone fails because each
    // alternative needs a digit.
    static const QRegularExpression number(QStringLiteral("^ *[+-]?([0-9]+(,[0-9]*)?|,[0-9]+) *$"));
    return number.match(text).hasMatch();
}

NumberEdit editNumberText(const QString &typed, const QString &lastAccepted)
{
    NumberEdit edit;
    QString text = typed;
    // Points go before the check, so "1.000" is tested and kept as "1000".
    text.remove(QLatin1Char('.'));
    // An empty text is accepted, leaving lastAccepted empty, and only the shown text becomes "0".
    if (!text.isEmpty() && !isNumberText(text)) {
        edit.refused = true;
        text = lastAccepted;
        edit.lastAccepted = lastAccepted;
    } else {
        edit.lastAccepted = text;
    }
    if (text.isEmpty())
        text = QStringLiteral("0");
    edit.text = text;
    edit.selectZero = text == QLatin1String("0");
    return edit;
}

QString placedNumberText(const QString &stored, int maxLength)
{
    // With no last accepted text, a refused stored text becomes "" and then "0".
    const QString text = editNumberText(stored, QString()).text;
    if (maxLength <= 0 || text.size() <= maxLength)
        return text;
    // The whole part, cut at the decimal comma; the blanks and sign that make it long go too.
    QString digits = text.trimmed();
    const qsizetype comma = digits.indexOf(QLatin1Char(','));
    if (comma >= 0)
        digits.truncate(comma);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // The minus needs one character: 3 characters allow 999 for a positive number and 99 for a
    // negative one.
    const qint64 widest = qint64(std::pow(10, negative ? maxLength - 1 : maxLength)) - 1;
    // Over 18 digits could overflow toLongLong, so such a number is taken as widest straight away.
    const qint64 value = digits.isEmpty() ? 0 : digits.size() > 18 ? widest : digits.toLongLong();
    const qint64 placed = std::min(value, widest);
    // A negative that comes to 0 is written "0", not "-0".
    return QString::number(negative && placed != 0 ? -placed : placed);
}

} // namespace vtm
