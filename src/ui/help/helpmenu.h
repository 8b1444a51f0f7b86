#pragma once

#include <functional>

namespace vtm {

class ContextHelp;
class MainWindow;

// What the version check's "Start" calls in the main window. Left empty, they go through the
// menu entries "Projekt &speichern" and "B&eenden", so whatever serves those serves them.
struct HelpMenuHooks {
    std::function<bool()> save; // false when the user cancelled or saving failed
    std::function<void()> quit;
};

// Brings the menu "&?" of the main window to life: the assistant and its check mark (kept equal
// to the project's ShowWizard), the HTML help (F1), the version check and the information
// window. The returned assistant lives as long as the window.
ContextHelp *connectHelpMenu(MainWindow &window, HelpMenuHooks hooks = {});

} // namespace vtm
