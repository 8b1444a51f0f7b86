// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace vtm {

// A one-line label whose text is a long part, shortened in the middle ("tn_sonnen…karerpass.jpg")
// when the label is too narrow, and a tail that always shows whole (" wird geladen..."). The
// whole text stays in the tool tip. It never asks for more width than the tail needs.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setTextParts(const QString &elidable, const QString &tail);
    QString fullText() const { return m_elidable + m_tail; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();
    QString m_elidable;
    QString m_tail;
};

} // namespace vtm
