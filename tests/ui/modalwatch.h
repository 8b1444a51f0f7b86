// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vtm::test {

// Runs `inspect` on the next modal window of type T as soon as it is up; `inspect` must close it.
// Call before the code that opens the window and blocks in its event loop.
template <class T = QWidget> void whenModalOpens(std::function<void(T *)> inspect)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        inspect(modal);
    });
    timer->start();
}

} // namespace vtm::test
