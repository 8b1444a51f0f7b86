#include "commands.h"

#include <cstdio>

namespace vtm::cli {

int runUpload(const QStringList &)
{
    std::fputs("vignettarium-cli: \"upload\" ist noch nicht verfügbar.\n", stderr);
    return ExitUsage;
}

} // namespace vtm::cli
