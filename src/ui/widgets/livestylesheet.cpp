// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/livestylesheet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopedValueRollback>
#include <QWidget>

namespace vtm {

namespace {

class SheetRenewer : public QObject {
public:
    SheetRenewer(QWidget *widget, const QString &sheet) : QObject(widget), m_widget(widget), m_sheet(sheet)
    {
        // The sheet fixed the widget's colours, so the palette change reaches only the application.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
            !m_renewing && !m_pending) {
            // Not inside the palette's own round through the widgets: on the next turn.
            m_pending = true;
            QMetaObject::invokeMethod(this, &SheetRenewer::renew, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void renew()
    {
        // Setting a sheet changes the palette itself: once per change is enough.
        const QScopedValueRollback renewing(m_renewing, true);
        m_pending = false;
        m_widget->setStyleSheet(QString());
        m_widget->setStyleSheet(m_sheet);
    }

    QWidget *m_widget;
    QString m_sheet;
    bool m_renewing = false;
    bool m_pending = false;
};

} // namespace

void setLiveStyleSheet(QWidget *widget, const QString &sheet)
{
    widget->setStyleSheet(sheet);
    new SheetRenewer(widget, sheet);
}

} // namespace vtm
