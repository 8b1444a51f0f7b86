// SPDX-License-Identifier: GPL-3.0-or-later
// With the desktop in dark mode, the assistant, the information and the version windows stayed
// white: every window takes its colours from the palette.
#include "everywindow.h"
#include "testsupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vtm;

namespace {

QPalette darkPalette()
{
    QPalette dark(QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Link, QColor(120, 170, 255));
    return dark;
}

// The colour a widget's text stands on: the nearest filled background, else the window's.
QColor backgroundBehind(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return {};
}

// Controls that show a colour of the gallery, not of the desktop.
bool showsAGalleryColour(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->inherits("vtm::ColorSwatch") || w->objectName() == QLatin1String("lblProgBarPos") ||
            w->objectName() == QLatin1String("ProgressBar") || w->objectName() == QLatin1String("picPreview"))
            return true;
    return false;
}

// Every control of the shown window reads on the dark palette: filled backgrounds and text boxes
// are dark, label texts stand out from what they stand on.
void expectDark(const test::WindowView &view)
{
    QList<QWidget *> widgets = view.window->findChildren<QWidget *>();
    widgets.prepend(view.window);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || showsAGalleryColour(w))
            continue;
        const std::string where = view.name.toStdString() + ": " + w->metaObject()->className() + " " +
                                  w->objectName().toStdString();
        if (w->autoFillBackground()) {
            EXPECT_LT(w->palette().color(w->backgroundRole()).lightness(), 128) << where;
        }
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractScrollArea *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w)) {
            EXPECT_LT(w->palette().color(QPalette::Base).lightness(), 128) << where << " (text box)";
        }
        if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty()) {
            const QColor text = label->palette().color(label->foregroundRole());
            EXPECT_GE(std::abs(text.lightness() - backgroundBehind(label).lightness()), 90) << where;
        }
        // A style sheet's colours are not in the palette: look at the bar as drawn.
        if (auto *bar = qobject_cast<QProgressBar *>(w); bar && bar->value() <= bar->minimum()) {
            const QImage drawn = bar->grab().toImage();
            const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
            EXPECT_LT(middle.lightness(), 128) << where << " (drawn)";
        }
    }
}

} // namespace

TEST(EveryWindow, FollowsADarkPalette)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    const QPalette normal = QApplication::palette();
    QApplication::setPalette(darkPalette());
    int windows = 0;
    test::visitEveryWindow([&](const test::WindowView &view) {
        ++windows;
        expectDark(view);
    });
    EXPECT_EQ(windows, 14);
    QApplication::setPalette(normal);
}

// The desktop switched to dark while the program ran: the open windows kept their light fields
// (the picture fields' colours were taken once) until the program was started again.
TEST(EveryWindow, FollowsAPaletteSwitchWhileOpen)
{
    test::TempProgramFolder folder;
    folder.copyAssets();
    const QPalette normal = QApplication::palette();
    int windows = 0;
    test::visitEveryWindow([&](const test::WindowView &view) {
        ++windows;
        QApplication::setPalette(darkPalette());
        QCoreApplication::processEvents();
        expectDark(view);
        QApplication::setPalette(normal);
        QCoreApplication::processEvents();
        // And back to light: nothing stays dark.
        QList<QWidget *> widgets = view.window->findChildren<QWidget *>();
        for (const QWidget *w : std::as_const(widgets)) {
            if (w->isVisible() && w->isEnabled() && !showsAGalleryColour(w) &&
                (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractScrollArea *>(w))) {
                EXPECT_GE(w->palette().color(QPalette::Base).lightness(), 128)
                    << view.name.toStdString() << ": " << w->objectName().toStdString();
            }
        }
    });
    EXPECT_EQ(windows, 14);
}
