// SPDX-License-Identifier: GPL-3.0-or-later
#include "projecthome.h"

#include "projectfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vtm {

namespace {

// A folder that does not exist has no canonical path, so the cleaned absolute path stands in and
// two such folders still compare by their text.
QString canonicalFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

} // namespace

bool isShippedProject(const QString &projectFile, const QString &programFolder)
{
    // The shipped folder is the one holding the default project, "<program folder>/vtmini".
    const QString shipped = QFileInfo(defaultProjectPath(programFolder)).absolutePath();
    // Only the folders are compared, so every file in the shipped folder counts as shipped; an
    // empty path never does.
    return !projectFile.isEmpty() &&
           canonicalFolder(QFileInfo(projectFile).absolutePath()) == canonicalFolder(shipped);
}

bool projectNeedsNewHome(const QString &projectFile, const QString &programFolder)
{
    const QFileInfo file(projectFile);
    // A path that is missing or names a folder fails isFile() and also needs a new home.
    if (projectFile.isEmpty() || !file.isFile() || isShippedProject(projectFile, programFolder))
        return true;
    // The file is replaced through a new file in its folder, so both must be writable.
    return !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
}

QString userProjectsFolder()
{
    // writableLocation gives an empty string when the platform has no documents folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace vtm
