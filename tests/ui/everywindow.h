// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every window of the program as a user meets it, filled with long real-life texts, for the
// layout checks and the screenshots of the documentation.

#include <QString>
#include <QWidget>

#include <functional>

namespace vtm::test {

struct WindowView {
    QString name;    // the screenshot's file name without ".png"
    QWidget *window; // shown, its layout done
};

// Builds each window in turn (the main window once per tab, the FTP assistant once per step),
// shows it and hands it to `visit`. Needs a program folder with the shipped assets.
void visitEveryWindow(const std::function<void(const WindowView &)> &visit);

// Where the text of a label, check box, option or button of `window` does not fit into it:
// one line per control, empty when everything fits.
QStringList clippedTexts(const QWidget *window);

} // namespace vtm::test
