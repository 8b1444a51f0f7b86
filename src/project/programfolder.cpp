// SPDX-License-Identifier: GPL-3.0-or-later
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vtm {

QString programFolder()
{
    // A non-empty variable is used as it is, with no check that designs lie there.
    QString folder = qEnvironmentVariable("VIGNETTARIUM_HOME");
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        // An installed program lies in <prefix>/bin, its shipped files in <prefix>/share/vignettarium.
        const QString shared = folder + QStringLiteral("/../share/vignettarium");
        // The shared folder is taken only when the program's own folder has no design folder and
        // the shared one has.
        if (!QFileInfo::exists(designFolder(folder)) && QFileInfo::exists(designFolder(shared)))
            folder = shared;
    }
    // cleanPath removes the "..", so "/usr/bin/../share/vignettarium" becomes
    // "/usr/share/vignettarium".
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // The root becomes "", so appended paths read "/vtmdesign" and not "//vtmdesign".
    if (folder == QLatin1String("/"))
        return QString();
    return folder;
}

QString designFolder(const QString &programFolder)
{
    return programFolder + QStringLiteral("/vtmdesign");
}

QString designPath(const QString &programFolder, const QString &name)
{
    return designFolder(programFolder) + QLatin1Char('/') + name + QStringLiteral(".vtmdesign");
}

} // namespace vtm
