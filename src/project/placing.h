// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/programfolder.h"
#include "project/project.h"
#include "project/settingsrules.h"

#include <QString>
#include <QStringList>

namespace vtm {

// Placing a project: the load order of the window, run headlessly, so that the desktop program
// and the command-line program work with the same settings from the same file.
//
// Every box and option group is placed in the fixed load order through SettingsRules (a box
// first neutral, then its value), so the rules that placing triggers decide the final values:
// of chkRelativity and chkRelativityH2B both on, the later one stays; a slideshow without
// picture pages goes. A choice without its option takes option 0, a flag that is not 0 counts
// as on, number texts take the form their fields hold (placedNumberText) except the popup window's
// positions, which no field of the main window checks, an empty converter
// path takes the old converter's place where that exists, and a design template that is not in
// the program folder leaves `previousTemplate` chosen.
struct PlacedSettings {
    ProjectSettings settings;
    SettingsRules rules; // the boxes, options and enabled states after placing
};

// `rules` is the state placing starts from: the window's, or a fresh one (a program just started).
PlacedSettings placeSettings(const ProjectSettings &values, const QString &programFolder,
                             const QString &previousTemplate = {}, SettingsRules rules = {});

// The settings of `project` replaced by their placed form.
void placeProject(Project &project, const QString &programFolder, const QString &previousTemplate = {});

// The project file at `path` read (loadProjectFile) and placed, as a program just started would.
Project loadPlacedProjectFile(const QString &path, const QString &programFolder,
                              QString *errorText = nullptr);

// The design templates of the program folder by name, as the window lists them; the first is the
// choice of a program just started.
QStringList designNames(const QString &programFolder);

// Whether the program folder holds the design template `name` ("vtmdesign/NAME.vtmdesign").
bool designExists(const QString &programFolder, const QString &name);

} // namespace vtm
