// SPDX-License-Identifier: GPL-3.0-or-later
#include "uploadorder.h"

namespace vtm {

namespace {

bool isPage(const QString &path)
{
    // Both extensions match in any case, e.g. "Index.HTM".
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

} // namespace

QList<QList<int>> sendStages(const QStringList &remotePaths, const QString &entryPage)
{
    enum Stage { Files, SubFolderPages, Pages, Entry, StageCount };
    QList<QList<int>> stages(StageCount);
    for (int i = 0; i < remotePaths.size(); ++i) {
        const QString &path = remotePaths.at(i);
        Stage stage = Files;
        // The entry page is tested first, so it lands in the last stage although it is a page too.
        if (!entryPage.isEmpty() && path == entryPage)
            stage = Entry;
        else if (isPage(path))
            stage = path.contains(QLatin1Char('/')) ? SubFolderPages : Pages;
        stages[stage] << i;
    }
    stages.removeIf([](const QList<int> &stage) { return stage.isEmpty(); });
    return stages;
}

QString temporaryUploadName(const QString &name)
{
    // For example, "b.html" is sent as ".b.html.vtm-teil".
    return QLatin1Char('.') + name + QStringLiteral(".vtm-teil");
}

} // namespace vtm
