// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace artwork {

// Each writes its files into `folder` (made when missing) and returns false on the first failure.
bool drawButtons(const QString &folder);
bool drawIcons(const QString &hicolorFolder);
bool drawDemoPictures(const QString &folder);

} // namespace artwork
