// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vtm {

// The order that keeps the site whole while it changes: pictures and other files first, then
// the picture pages in sub-folders, then the other pages beside the entry page, the entry page
// last. Each stage is sent whole before the next begins, so that no page goes up before what
// it shows. `remotePaths` are paths below the upload folder; `entryPage` is one of them or
// empty. Gives the indexes of each non-empty stage, in list order within a stage.
QList<QList<int>> sendStages(const QStringList &remotePaths, const QString &entryPage);

// The name a file is sent under before it is renamed into place: hidden, beside its final
// name, so that a visitor never gets half a file.
QString temporaryUploadName(const QString &name);

} // namespace vtm
