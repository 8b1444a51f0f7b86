#pragma once

#include <QString>

namespace vtm {

// The folder that holds the program file, without trailing '/'. VIGNETTARIUM_HOME overrides it.
QString programFolder();

// Text of the version this build is.
inline constexpr const char *kVersion = "2.3.4";

} // namespace vtm
