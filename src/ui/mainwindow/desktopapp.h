// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vtm {

class GenerationController;
class MainWindow;
class PictureListHistory;
class PictureListPanel;
class ProjectLifecycle;
class RecentProjectsMenu;

// The parts that make the bare main window a working program. They live as long as the window.
struct DesktopParts {
    PictureListPanel *pictures = nullptr;
    PictureListHistory *history = nullptr; // "Rückgängig" and "Wiederholen" of the picture list
    ProjectLifecycle *lifecycle = nullptr;
    GenerationController *generation = nullptr;
    RecentProjectsMenu *recent = nullptr;
};

// Fills the tab "Bildauswahl", connects the menus "&Projekt" and "&Bearbeiten" and the generate button.
DesktopParts assembleMainWindow(MainWindow &window);

} // namespace vtm
