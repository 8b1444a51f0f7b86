// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAction;

namespace vtm {

class MainWindow;
class ProjectLifecycle;

// "Zuletzt geöffnet": the projects opened or saved last, as numbered entries of the menu
// "&Projekt" above "B&eenden". A project whose file is gone is dropped from the list, with a
// note in the window's status line.
class RecentProjectsMenu : public QObject {
    Q_OBJECT
public:
    RecentProjectsMenu(MainWindow &window, ProjectLifecycle &lifecycle);

    // The entries as the menu shows them now ("ml_Recent(0)" is the newest).
    const QList<QAction *> &entries() const { return m_entries; }
    // Drops projects that are gone and lays the entries out anew; the menu does it on opening.
    void refresh();

private:
    void remember();
    void open(const QString &file);
    void noteDropped(const QStringList &files);

    MainWindow &m_window;
    ProjectLifecycle &m_lifecycle;
    QAction *m_separator;
    QList<QAction *> m_entries;
};

} // namespace vtm
