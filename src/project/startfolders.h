// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// Where the file dialogs open: where the user works, not where the program lies.

// "Projekt öffnen": the folder of the open project, else of the newest recent project, else the
// user's documents folder. The projects shipped with the program do not count.
QString projectDialogFolder(const QString &currentProject, const QString &programFolder);

// "Auswählen...": the folder pictures were last chosen from, else the user's pictures folder.
QString pictureDialogFolder();
void rememberPictureFolder(const QString &folder);

} // namespace vtm
