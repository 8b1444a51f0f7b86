// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "designtemplate.h"
#include "galleryplan.h"

#include <QLocale>

#include <optional>

namespace vtm {

// The parts of picture i's own page. `shownFileBytes` is the length of the file the page
// shows; without it the description is given without a size.
PicturePageParts buildPicturePage(const GalleryPlan &plan, const QList<PictureEntry> &pictures,
                                  const QStringList &outputNames, int index,
                                  std::optional<qint64> shownFileBytes, const QLocale &locale);

// The links of picture i's page for the newer tags: rel="prev"/"next", the role as text or as
// the alt text of a button image with its size; empty where the page has no such link.
struct NavigationLinks {
    QString previous;
    QString next;
    QString index;
};
NavigationLinks navigationLinks(const GalleryPlan &plan, const QStringList &outputNames, int index);

// The line that follows <head> on picture i's page for the slideshow; empty for the last
// picture and without slideshow.
QString slideshowLine(const PageSettings &page, const QStringList &outputNames, int index);

} // namespace vtm
