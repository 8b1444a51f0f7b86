// SPDX-License-Identifier: GPL-3.0-or-later
#include "startfolders.h"

#include "projectfile.h"
#include "projecthome.h"
#include "recentprojects.h"

#include <QFileInfo>
#include <QSettings>

namespace vtm {

namespace {

// The last picture folder is stored under this key in the user's INI settings.
const QString kPictureFolderKey = QStringLiteral("Dialoge/Bilderordner");

QSettings userSettings()
{
    // Each call opens a new QSettings object on the same per-user INI file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
}

// The folder of a project the user keeps somewhere of their own, "" otherwise.
QString userFolderOf(const QString &projectFile, const QString &programFolder)
{
    // Empty and shipped projects yield "", so the caller moves on to the next candidate.
    if (projectFile.isEmpty() || isShippedProject(projectFile, programFolder))
        return {};
    const QString folder = QFileInfo(projectFile).absolutePath();
    // A folder that no longer exists also yields "".
    return QFileInfo(folder).isDir() ? folder : QString();
}

} // namespace

QString projectDialogFolder(const QString &currentProject, const QString &programFolder)
{
    if (const QString folder = userFolderOf(currentProject, programFolder); !folder.isEmpty())
        return folder;
    // The first recent project with a usable folder wins. If none qualifies, the user's projects
    // folder is used.
    for (const QString &recent : recentProjects())
        if (const QString folder = userFolderOf(recent, programFolder); !folder.isEmpty())
            return folder;
    return userProjectsFolder();
}

QString pictureDialogFolder()
{
    const QString last = userSettings().value(kPictureFolderKey).toString();
    // A stored folder that was deleted since falls back to the pictures folder.
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : userPicturesFolder();
}

void rememberPictureFolder(const QString &folder)
{
    // An empty folder leaves the stored value as it is.
    if (folder.isEmpty())
        return;
    QSettings settings = userSettings();
    // QSettings writes the value out no later than when settings goes out of scope.
    settings.setValue(kPictureFolderKey, folder);
}

} // namespace vtm
