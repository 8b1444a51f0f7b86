#pragma once

namespace vtm {

class GenerationController;
class MainWindow;
class PictureListPanel;
class ProjectLifecycle;
class RecentProjectsMenu;

// The parts that make the bare main window a working program. They live as long as the window.
struct DesktopParts {
    PictureListPanel *pictures = nullptr;
    ProjectLifecycle *lifecycle = nullptr;
    GenerationController *generation = nullptr;
    RecentProjectsMenu *recent = nullptr;
};

// Fills the tab "Bildauswahl", connects the menu "&Projekt" and the generate button.
DesktopParts assembleMainWindow(MainWindow &window);

} // namespace vtm
