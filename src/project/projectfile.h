// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project.h"

#include <QList>
#include <QString>

#include <functional>

namespace vtm {

class IniFile;

// Where project files live.
//
// The shipped projects, the default project among them, lie in "vtmini" beside the program.
// A program folder that cannot be written (an installed program) keeps the files we write -
// defaultprj.dat and the user's projects - in "vtmini" of the user's data folder instead.

// The default project: "<program folder>/vtmini/Standard.vtmini".
QString defaultProjectPath(const QString &programFolder);
// The folder in which project dialogs start and defaultprj.dat is kept (made when needed).
QString vtminiFolder(const QString &programFolder);

// The last project from defaultprj.dat, "$APPPATH" replaced by the program folder; "" when none.
QString readLastProject(const QString &programFolder);
// Rewrites defaultprj.dat with `projectFile`, the program folder written as "$APPPATH" so that
// the project is found again after the program folder has moved. False when it cannot be written.
bool writeLastProject(const QString &projectFile, const QString &programFolder);

// The file a load should read: `requested` (made absolute from the current folder), or the last
// project when `requested` is empty; the default project path when that file does not exist (even
// if the default project is missing too).
QString resolveProjectToLoad(const QString &requested, const QString &programFolder);

// Line breaks of a description as the project file holds them ("!NEWLINE!") and back.
QString encodeDescription(const QString &description);
QString decodeDescription(const QString &stored);

// The values of a project file. Missing keys and values that do not fit their field take the
// defaults of a new project. `previousTemplate` is the window's current design choice, kept when
// the stored design (or, without one, the Standard design) is not in the program folder.
// A target folder written as "$PICTURES" or "$PICTURES/..." (as the shipped default project
// does) lies in `picturesFolder`; other paths stay as they are.
QString expandPicturesFolder(const QString &path, const QString &picturesFolder);

// The user's pictures folder (XDG), the home folder when there is none.
QString userPicturesFolder();

// Where a new project's gallery goes: "Vignettarium" in the user's pictures folder, made when the
// pictures folder exists (an installed program's own folder is not writable).
QString newProjectTargetFolder();

// The settings of "Neues Projekt" and `vignettarium-cli new` without a shipped default project:
// the old keys as a new project always had them, GPS positions removed from what is published, and
// the gallery in newProjectTargetFolder(). A key missing from a file still means what
// defaultSettings() says, so an older project keeps its behaviour.
ProjectSettings newProjectSettings(const QString &programFolder, const QString &previousTemplate = {});

ProjectSettings readProjectSettings(const IniFile &ini, const QString &programFolder,
                                    const QString &previousTemplate = {});
QList<PictureEntry> readPictureList(const IniFile &ini);
void writePictureList(IniFile &ini, const QList<PictureEntry> &pictures);
void writeProjectSettings(IniFile &ini, const ProjectSettings &settings);

// Reads the project at `path`. A file that does not exist gives a new project under that path; a
// file that exists but cannot be read does too, and `errorText` gets a German message naming the
// file and the reason. The result is not modified and has LoadingFinished set.
Project loadProjectFile(const QString &path, const QString &programFolder,
                        const QString &previousTemplate = {}, QString *errorText = nullptr);
// The whole load of the desktop program: resolveProjectToLoad, writeLastProject, loadProjectFile.
Project loadProject(const QString &requested, const QString &programFolder,
                    const QString &previousTemplate = {}, QString *errorText = nullptr);

// Whether a save while a generation run is in progress writes the settings. The run works on its
// own copy of the project, so writing them is safe and keeps the user's changes; Skip leaves the
// settings in the file as they were and writes the picture list alone.
enum class SettingsDuringRun { Write, Skip };

// Writes the project to its ProjectFile in one go: the picture list, then the sections
// "Settings", "FTP" and "JavaScript"; keys of the file that the program does not know stay.
// The settings are not written while LoadingFinished is false, nor during a run with Skip.
// When the settings were written, defaultprj.dat is rewritten as well. On failure the old file is
// untouched and `errorText` gets a German message naming the file and the reason; the caller keeps
// the project modified.
// The FTP password never goes into the project file: a save that writes the settings hands a
// password held in memory to `keeper` (the desktop's secret store), if any, and writes the key
// empty.
using PasswordKeeper = std::function<void(const ProjectSettings &settings)>;
bool saveProject(const Project &project, const QString &programFolder, QString *errorText = nullptr,
                 SettingsDuringRun duringRun = SettingsDuringRun::Write, const PasswordKeeper &keeper = {});

// The main window's title for a project file; "" stands for a new project, and so does a project
// shipped with the program in `programFolder` (its path is the program's business, not the user's).
QString projectWindowTitle(const QString &projectFile, const QString &programFolder = {});

} // namespace vtm
