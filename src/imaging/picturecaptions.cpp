#include "picturecaptions.h"

#include <algorithm>
#include <numeric>

namespace vtm {

bool takeCaptionsFromMetadata(PictureEntry &entry, const PictureMetadata &metadata)
{
    bool changed = false;
    if (!metadata.title.isEmpty() && (entry.FileTitle.isEmpty() || entry.FileTitle == entry.FileName) &&
        entry.FileTitle != metadata.title) {
        entry.FileTitle = metadata.title;
        changed = true;
    }
    if (!metadata.caption.isEmpty() && entry.FileDesc.isEmpty()) {
        // The list keeps line breaks as CR LF.
        QString caption = metadata.caption;
        caption.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        entry.FileDesc = caption.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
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
        if (da.isValid() != db.isValid())
            return da.isValid();
        return da.isValid() && da < db;
    });
    return order;
}

bool changesOrder(const QList<int> &order)
{
    for (qsizetype i = 0; i < order.size(); ++i)
        if (order[i] != i)
            return true;
    return false;
}

} // namespace vtm
