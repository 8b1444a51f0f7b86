#include "commands.h"

#include <cstdio>

namespace vtm::cli {

int runShow(const QStringList &)
{
    std::fputs("vignettarium-cli: \"show\" ist noch nicht verfügbar.\n", stderr);
    return ExitUsage;
}

} // namespace vtm::cli
