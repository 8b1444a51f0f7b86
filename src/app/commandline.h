// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <optional>

namespace vtm {

// What `vignettarium --help` prints.
extern const char *const kDesktopUsage;

// Answers --help and --version before any window or display is touched: the exit code when
// answered, empty to go on. `arguments` are the raw ones, program name first.
std::optional<int> answerInformationOptions(const QStringList &arguments);

// The program's arguments once Qt took its own: the program name and the project file's words
// (the arguments of the command line joined by the start-up, as before), or empty after naming
// the option at fault on stderr.
std::optional<QStringList> projectArguments(const QStringList &arguments);

} // namespace vtm
