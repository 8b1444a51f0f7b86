// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vtm {

class ContextHelp;
class MainWindow;

// Brings the menu "&?" of the main window to life: the assistant and its check mark (kept equal
// to the project's ShowWizard), the HTML help (F1), the version check and the information
// window. A build without the version check hides its entry. The returned assistant lives as
// long as the window.
ContextHelp *connectHelpMenu(MainWindow &window);

} // namespace vtm
