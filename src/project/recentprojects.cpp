// SPDX-License-Identifier: GPL-3.0-or-later
#include "recentprojects.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vtm {

namespace {

// Per-user INI settings, with both organization and application named "Vignettarium", so the list
// does not depend on the program folder.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
}

const QString kKey = QStringLiteral("ZuletztGeoeffnet/Projekte");

void store(const QStringList &files)
{
    QSettings settings = userSettings();
    settings.setValue(kKey, files);
}

} // namespace

QStringList recentProjects()
{
    // Empty entries are removed before the cut to kRecentProjects, so a stored list with gaps
    // still yields up to eight real files.
    QStringList files = userSettings().value(kKey).toStringList();
    files.removeAll(QString());
    return files.mid(0, kRecentProjects);
}

void rememberRecentProject(const QString &projectFile)
{
    if (projectFile.isEmpty())
        return;
    // The absolute, cleaned path lets removeAll find an older mention reached through a relative
    // path or "..", so one file is not listed twice.
    const QString file = QDir::cleanPath(QFileInfo(projectFile).absoluteFilePath());
    QStringList files = recentProjects();
    files.removeAll(file);
    // Example: with [A, B, C] stored, remembering B gives [B, A, C].
    files.prepend(file);
    store(files.mid(0, kRecentProjects));
}

QStringList dropMissingRecentProjects()
{
    QStringList kept, dropped;
    for (const QString &file : recentProjects())
        (QFileInfo(file).isFile() ? kept : dropped) << file;
    // The settings are written only when something was dropped, so a list whose files all exist
    // leaves the settings file untouched.
    if (!dropped.isEmpty())
        store(kept);
    return dropped;
}

} // namespace vtm
