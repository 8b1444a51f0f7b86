#pragma once

#include "project/version.h"

#include <QString>

namespace vtm {

// The folder that holds the program file, without trailing '/'. VIGNETTARIUM_HOME overrides it.
QString programFolder();

} // namespace vtm
