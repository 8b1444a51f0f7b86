// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace vtm {

// The projects opened or saved last, newest first, at most kRecentProjects, kept in the user's
// settings (not in the program folder, so every user has a list of their own).
inline constexpr int kRecentProjects = 8;

QStringList recentProjects();
// Puts `projectFile` first, dropping an older mention of it and whatever passes the eighth place.
void rememberRecentProject(const QString &projectFile);
// Drops the projects whose files are gone and returns them.
QStringList dropMissingRecentProjects();

} // namespace vtm
