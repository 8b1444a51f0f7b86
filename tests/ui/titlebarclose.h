// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSpontaneKeyEvent>
#include <QWidget>
#include <QWindow>

namespace vtm::test {

// Closes `window` as the title bar's close button does: a spontaneous close event through its
// native window. QWidget::close() and QWindow::close() count as closes from code.
inline bool closeByTitleBarButton(QWidget *window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::sendEvent(window->windowHandle(), &event);
    return event.isAccepted();
}

} // namespace vtm::test
