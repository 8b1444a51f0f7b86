// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/colorswatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace vtm {

QColor colorOfValue(int value)
{
    // Red is the low byte and blue the third; higher bits are ignored. For example, 0x0080FF gives
    // red 255, green 128, blue 0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int valueOfColor(const QColor &color)
{
    return color.blue() * 65536 + color.green() * 256 + color.red();
}

ColorSwatch::ColorSwatch(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ColorSwatch::setColorValue(int value)
{
    m_value = value;
    update();
}

QSize ColorSwatch::sizeHint() const
{
    // Twice as wide as tall; a font height of 16 gives 48x24.
    const int h = fontMetrics().height() + 8;
    return QSize(h * 2, h);
}

void ColorSwatch::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before `QFrame::paintEvent` paints its frame over the
        // fill on the same widget.
        QPainter painter(this);
        QColor fill = colorOfValue(m_value);
        // A disabled swatch shows the palette's disabled window colour instead of its value.
        if (!isEnabled())
            fill = palette().color(QPalette::Disabled, QPalette::Window);
        painter.fillRect(contentsRect(), fill);
    }
    QFrame::paintEvent(event);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // Reported only on a left release inside the swatch, so pressing and dragging out cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace vtm
