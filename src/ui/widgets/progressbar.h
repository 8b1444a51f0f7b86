// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPointer>
#include <QProgressBar>

class QLabel;

namespace vtm {

// A progress bar on a 0..100 scale that shows Value between Min and Max. A value beyond Max
// leaves the bar where it was.
class ProgressBar {
public:
    ProgressBar() = default;

    // Creates the bar as a visible child of `container`; creating again replaces the old bar.
    void create(QWidget *container, const QRect &rect, int min, int max, int value);
    // The way every bar of the program is made: over a hidden placeholder label, taking its
    // place, size and colours (background and bar), range 0..100, smooth and horizontal.
    void createOver(QLabel *placeholder);

    int Min = 0;
    int Max = 100;
    int value() const { return m_value; }
    void setValue(int value);
    void setColors(const QColor &back, const QColor &bar);

    QProgressBar *widget() const { return m_bar; }
    // The position the bar shows, 0..100.
    int position() const { return m_bar ? m_bar->value() : 0; }

private:
    QPointer<QProgressBar> m_bar;
    int m_value = 0;
};

} // namespace vtm
