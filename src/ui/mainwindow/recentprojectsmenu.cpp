// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/recentprojectsmenu.h"

#include "project/programfolder.h"
#include "project/projecthome.h"
#include "project/recentprojects.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/projectlifecycle.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QStatusBar>

namespace vtm {

namespace {

} // namespace

RecentProjectsMenu::RecentProjectsMenu(MainWindow &window, ProjectLifecycle &lifecycle)
    : QObject(&window), m_window(window), m_lifecycle(lifecycle)
{
    QMenu *menu = m_window.projectMenu();
    // The separator goes in just above "B&eenden", and the entries are put before it, so the list
    // stands above the separator and Quit.
    m_separator = menu->insertSeparator(m_window.actions().ml_Quit);
    m_window.statusBar()->setSizeGripEnabled(false); // the window has a fixed size
    // The list is rebuilt each time the menu opens, so files that are gone by then disappear from
    // it.
    connect(menu, &QMenu::aboutToShow, this, &RecentProjectsMenu::refresh);
    connect(&m_lifecycle, &ProjectLifecycle::projectLoaded, this, &RecentProjectsMenu::remember);
    connect(&m_lifecycle, &ProjectLifecycle::projectSaved, this, &RecentProjectsMenu::remember);
    // Fills the menu once at construction, so entries() holds the list even before the menu is
    // first opened.
    refresh();
}

void RecentProjectsMenu::remember()
{
    // The project file is read after the load or save, so it is the file now open.
    const QString file = m_window.project().ProjectFile;
    // The shipped projects are the program's, not the user's.
    if (QFileInfo(file).isFile() && !isShippedProject(file, programFolder()))
        rememberRecentProject(file);
    // The menu is refreshed even when nothing was recorded.
    refresh();
}

void RecentProjectsMenu::refresh()
{
    // Missing files are dropped before the list is read, so the loop below builds only existing
    // projects.
    const QStringList dropped = dropMissingRecentProjects();
    if (!dropped.isEmpty())
        noteDropped(dropped);
    QMenu *menu = m_window.projectMenu();
    // The old entries are deleted and built anew, because their numbers and texts shift when the
    // list changes.
    qDeleteAll(m_entries);
    m_entries.clear();
    const QStringList files = recentProjects();
    for (int i = 0; i < files.size(); ++i) {
        const QString &file = files[i];
        // A long path is shortened in the middle to about 60 average characters; the full path
        // stays in the status tip and tooltip.
        const QString shown = menu->fontMetrics().elidedText(file, Qt::ElideMiddle,
                                                             60 * menu->fontMetrics().averageCharWidth());
        // The shown number starts at 1 and is the keyboard mnemonic, while object names start at
        // 0; the third file becomes "&3 …" named "ml_Recent(2)".
        auto *entry = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), menu);
        entry->setObjectName(QStringLiteral("ml_Recent(%1)").arg(i));
        entry->setStatusTip(file);
        entry->setToolTip(file);
        connect(entry, &QAction::triggered, this, [this, file] { open(file); });
        menu->insertAction(m_separator, entry);
        m_entries << entry;
    }
    // With no entries the separator is hidden, so no empty divider stays above "B&eenden".
    m_separator->setVisible(!m_entries.isEmpty());
}

void RecentProjectsMenu::open(const QString &file)
{
    // The file may have gone since the menu was built.
    if (!QFileInfo(file).isFile()) {
        refresh(); // notes and drops it
        return;
    }
    // openProjectFile asks about unsaved changes first and may stop there.
    m_lifecycle.openProjectFile(file);
}

void RecentProjectsMenu::noteDropped(const QStringList &files)
{
    // One dropped file is named in the note; several are given only as a count.
    const QString note =
        files.size() == 1
            ? QStringLiteral("Das Projekt \"%1\" gibt es nicht mehr; es wurde aus der Liste der zuletzt "
                             "geöffneten Projekte entfernt.")
                  .arg(files.first())
            : QStringLiteral(
                  "%1 Projekte gibt es nicht mehr; sie wurden aus der Liste der zuletzt geöffneten "
                  "Projekte entfernt.")
                  .arg(files.size());
    m_window.showNote(note);
}

} // namespace vtm
