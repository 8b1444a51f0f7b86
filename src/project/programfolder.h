// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/version.h"

#include <QString>

namespace vtm {

// The folder that holds the program file, without trailing '/'. VIGNETTARIUM_HOME overrides it.
QString programFolder();

// The folder of the shipped design templates in a program folder, without trailing '/'.
QString designFolder(const QString &programFolder);
// The file of the shipped design `name` in a program folder.
QString designPath(const QString &programFolder, const QString &name);

} // namespace vtm
