#pragma once

#include <QSize>
#include <QString>

namespace vtm {

struct ProjectSettings;

// The text every index link carries after its address: empty, target="_blank", or the popup
// window script with the placeholders <TARGETID>, <HEIGHT> and <WIDTH>.
QString linkTargetFragment(const ProjectSettings &settings);

// The fragment for picture `index`, whose link opens a picture of `opened` pixels.
QString fillLinkTarget(const QString &fragment, int index, QSize opened);

} // namespace vtm
