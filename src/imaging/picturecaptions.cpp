// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecaptions.h"

#include <algorithm>
#include <numeric>

namespace vtm {

namespace {

// A run of digits without its leading zeros.
QStringView number(QStringView digits)
{
    // Keeps at least one digit, so "007" becomes "7" and "000" becomes "0".
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.sliced(1);
    return digits;
}

} // namespace

// Digit runs compare as numbers, and other characters one by one without case. For "bild2" against
// "bild10" the letters match, then "2" is shorter than "10", so the result is true.
bool fileNameLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            const QStringView na = number(QStringView(a).sliced(i, ei - i));
            const QStringView nb = number(QStringView(b).sliced(j, ej - j));
            // Without leading zeros the shorter run is the smaller number. Equal lengths compare
            // digit by digit, so runs of any length work without overflow.
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (const int c = na.compare(nb); c != 0)
                return c < 0;
            // Equal values such as "07" and "7" go on; their different lengths count only in the
            // final tie-break.
            i = ei;
            j = ej;
            continue;
        }
        if (const int c =
                QStringView(a).sliced(i, 1).compare(QStringView(b).sliced(j, 1), Qt::CaseInsensitive))
            return c < 0;
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left comes first: "bild" before "bild1".
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    // Names that tie so far, such as "Bild1" and "bild1" or "a07" and "a7", get a fixed order from
    // the plain comparison.
    return a < b;
}

bool takeCaptionsFromMetadata(PictureEntry &entry, const PictureMetadata &metadata)
{
    bool changed = false;
    // The title is taken only while it is empty or still the file name. A title already equal to
    // the metadata is not counted as a change.
    if (!metadata.title.isEmpty() && (entry.FileTitle.isEmpty() || entry.FileTitle == entry.FileName) &&
        entry.FileTitle != metadata.title) {
        entry.FileTitle = metadata.title;
        changed = true;
    }
    if (!metadata.caption.isEmpty() && entry.FileDesc.isEmpty()) {
        // The list keeps line breaks as CR LF.
        QString caption = metadata.caption;
        // CR LF and lone CR both become LF first, so each break ends up as exactly one CR LF:
        // "a\r\nb" and "a\rb" both give "a\r\nb".
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        entry.FileDesc = caption.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        changed = true;
    }
    return changed;
}

QList<int> captureDateOrder(const QList<QDateTime> &dates)
{
    QList<int> order(dates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const QDateTime &da = dates[a];
        const QDateTime &db = dates[b];
        // Dated pictures go before undated ones.
        if (da.isValid() != db.isValid())
            return da.isValid();
        // Two undated entries are never less than each other, so the stable sort keeps their
        // order. For [none, 2020, 2019] the result is [2, 1, 0].
        return da.isValid() && da < db;
    });
    return order;
}

bool changesOrder(const QList<int> &order)
{
    // An empty order, or the identity 0, 1, 2 and so on, changes nothing.
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i] != i)
            return true;
    return false;
}

QList<int> fileNameOrder(const QList<PictureEntry> &entries)
{
    QList<int> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so names that fileNameLess finds equal keep their list order.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return fileNameLess(entries[a].FileName, entries[b].FileName); });
    return order;
}

} // namespace vtm
