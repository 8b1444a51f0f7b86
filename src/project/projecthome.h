// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// Whether a project must be given a new place before it is saved: it has no file yet, it lies
// among the projects shipped with the program (the "vtmini" folder beside it, the default project
// among them), or its file or folder cannot be written. Saving such a project asks where to.
bool projectNeedsNewHome(const QString &projectFile, const QString &programFolder);

// Whether the project lies among those shipped with the program.
bool isShippedProject(const QString &projectFile, const QString &programFolder);

// Where the save dialog starts for a project that needs a new home: the user's documents
// folder, else the home folder.
QString userProjectsFolder();

} // namespace vtm
