// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFrame>

namespace vtm {

// A plain colour area with a hand pointer; a click on it (while enabled) is reported.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);
    // The colour as a colour value (blue * 65536 + green * 256 + red).
    void setColorValue(int value);
    int colorValue() const { return m_value; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_value = 0;
};

// The colour of a colour value, and back.
QColor colorOfValue(int value);
int valueOfColor(const QColor &color);

} // namespace vtm
