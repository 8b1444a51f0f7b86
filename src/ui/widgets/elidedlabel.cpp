// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/elidedlabel.h"

namespace vtm {

void ElidedLabel::setTextParts(const QString &elidable, const QString &tail)
{
    m_elidable = elidable;
    m_tail = tail;
    // The tool tip always carries the whole text, whatever is cut.
    setToolTip(fullText());
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    // The minimum width fits only the ellipsis, the tail and the margins, so the label can shrink
    // until just those remain.
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…") + m_tail) + m.left() + m.right() +
                     2 * margin(),
                 QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    // Returning the minimum means the label never asks for room to show the long part whole.
    return minimumSizeHint();
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    // Room for the long part is the content width minus twice the margin and the tail's width. If
    // it is negative, zero width is asked for, and the tail is still appended.
    const int room = contentsRect().width() - 2 * margin() - fontMetrics().horizontalAdvance(m_tail);
    setText(fontMetrics().elidedText(m_elidable, Qt::ElideMiddle, std::max(0, room)) + m_tail);
}

} // namespace vtm
