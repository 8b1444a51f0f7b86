// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/progressbar.h"

#include "imaging/sizes.h"

#include <QLabel>
#include <QLayout>

namespace vtm {

// The bar's own scale is always 0..100; Min and Max only map the caller's values onto it.
void ProgressBar::create(QWidget *container, const QRect &rect, int min, int max, int value)
{
    // The QPointer is null once the old bar is gone, so this deletes only a live bar and a second
    // create leaves a single one.
    delete m_bar;
    m_bar = new QProgressBar(container);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setGeometry(rect);
    Min = min;
    Max = max;
    // Starting at 0 means a value that setValue ignores as out of range still leaves an empty bar.
    m_bar->setValue(0);
    setValue(value);
    m_bar->show();
}

void ProgressBar::createOver(QLabel *placeholder)
{
    QWidget *container = placeholder->parentWidget();
    create(container, placeholder->geometry(), 0, 100, 0);
    m_bar->setObjectName(QStringLiteral("ProgressBar"));
    // Inside a layout the bar takes the label's place there, so it follows resizes.
    if (container && container->layout()) {
        // replaceWidget returns the layout item that held the label; only that item is deleted,
        // while the label itself stays and is hidden below.
        if (QLayoutItem *old =
                container->layout()->replaceWidget(placeholder, m_bar, Qt::FindChildrenRecursively))
            delete old;
    }
    m_bar->setSizePolicy(placeholder->sizePolicy());
    m_bar->setMinimumSize(placeholder->minimumSize());
    m_bar->setMaximumSize(placeholder->maximumSize());
    placeholder->hide();
    // The label's background colour becomes the bar's background and its text colour the fill.
    const QPalette labelPalette = placeholder->palette();
    setColors(labelPalette.color(placeholder->backgroundRole()),
              labelPalette.color(placeholder->foregroundRole()));
}

void ProgressBar::setValue(int value)
{
    // The value is kept even when the bar cannot show it, so value() returns what was last set.
    m_value = value;
    // Max equal to Min would divide by zero below.
    if (!m_bar || Max <= Min)
        return;
    // The first test is value > Max written as differences; out of range, the bar keeps its
    // position.
    if (value - Min > Max - Min || value < Min)
        return;
    // Example: Min 10, Max 30, value 15 gives 100 * 5 / 20 = 25.
    m_bar->setValue(roundHalfEven(100.0 * (value - Min) / (Max - Min)));
}

void ProgressBar::setColors(const QColor &back, const QColor &bar)
{
    if (!m_bar)
        return;
    QPalette palette = m_bar->palette();
    // Window and Base both get the background colour and Highlight the fill; auto fill makes the
    // Window colour paint the widget's area.
    palette.setColor(QPalette::Window, back);
    palette.setColor(QPalette::Base, back);
    palette.setColor(QPalette::Highlight, bar);
    m_bar->setPalette(palette);
    m_bar->setAutoFillBackground(true);
}

} // namespace vtm
