#include "commands.h"

#include <cstdio>

namespace vtm::cli {

int runGenerate(const QStringList &)
{
    std::fputs("vignettarium-cli: \"generate\" ist noch nicht verfügbar.\n", stderr);
    return ExitUsage;
}

} // namespace vtm::cli
