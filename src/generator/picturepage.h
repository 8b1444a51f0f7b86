#pragma once

#include "designtemplate.h"
#include "outputlayout.h"

#include <QLocale>

#include <optional>

namespace vtm {

// The parts of picture i's own page. `shownFileBytes` is the length of the file the page
// shows; without it the description is given without a size.
PicturePageParts buildPicturePage(const ProjectSettings &settings, const OutputLayout &layout,
                                  const QList<PictureEntry> &pictures, const QStringList &outputNames,
                                  int index, std::optional<qint64> shownFileBytes, const QLocale &locale);

// The line that follows <head> on picture i's page for the slideshow; empty for the last
// picture and without slideshow.
QString slideshowLine(const ProjectSettings &settings, const QStringList &outputNames, int index);

} // namespace vtm
