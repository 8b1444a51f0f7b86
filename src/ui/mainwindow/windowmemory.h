// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace vtm {

// The main window's size and place between sessions, in the user's settings (never in a project).
// True when a remembered geometry was put back; false leaves the window as it is.
bool restoreWindowGeometry(QWidget &window);
void storeWindowGeometry(const QWidget &window);

// The smallest size of the main window: what its content asks for, but never more than the screen
// offers, so that a small or scaled screen still shows the whole window.
QSize mainWindowMinimum(const QSize &content, const QRect &available);

} // namespace vtm
