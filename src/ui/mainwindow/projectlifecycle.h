// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectfile.h"
#include "ui/help/helpwindow.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>

namespace vtm {

class MainWindow;

// Width of the assistant window that stands to the right of the main window.
inline constexpr int kAssistantWidth = kHelpWindowSize.width();

// Where the main window goes: centred on `screen`, moved left when the assistant window would not
// fit between its right edge and the screen's.
QPoint mainWindowPlacement(const QRect &screen, const QSize &window, int assistantWidth = kAssistantWidth);

// The project named on the command line: the arguments after the program's name joined by
// spaces (a launcher may split a path at its spaces), double quotes removed, a relative path
// completed against `workingFolder`. "" without arguments.
QString projectFromCommandLine(const QStringList &arguments, const QString &workingFolder);

// The life of the open project: start-up, the menu "&Projekt", the save question, the title.
class ProjectLifecycle : public QObject {
    Q_OBJECT
public:
    explicit ProjectLifecycle(MainWindow &window);

    // Loads the project of the command line (the program's arguments), else the last project,
    // else the default project, and places the window. Call before the window is shown.
    void startUp(const QStringList &arguments, const QString &workingFolder);

    // The menu commands. Each returns false when the user stopped it (or a save failed).
    bool newProject();
    bool openProject();
    // Opens `file` as "Projekt &öffnen..." does once the file is chosen (a recent project).
    bool openProjectFile(const QString &file);
    bool saveProject();
    bool saveProjectAs();
    bool quit();
    // Asks whether to save a modified project; false when the command must not go on.
    bool askToSaveChanges();

    // Where saves put a password held in memory; without one it is only left out of the file.
    void setPasswordKeeper(PasswordKeeper keeper) { m_passwordKeeper = std::move(keeper); }

    // Ends the program once "B&eenden" has gone through; tests replace it.
    void setQuitter(std::function<void()> quitter) { m_quitter = std::move(quitter); }

    static QString question();

Q_SIGNALS:
    void projectLoaded();
    void projectSaved();

private:
    void load(const QString &requested);
    bool saveInPlace();
    void updateTitle();
    QString askProjectFile(bool save);

    MainWindow &m_window;
    std::function<void()> m_quitter;
    PasswordKeeper m_passwordKeeper;
};

} // namespace vtm
