// SPDX-License-Identifier: GPL-3.0-or-later
// With the desktop in dark mode, the assistant, the information and the version windows stayed
// white: every window takes its colours from the palette.
#include "everywindow.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>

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
        QList<QWidget *> widgets = view.window->findChildren<QWidget *>();
        widgets.prepend(view.window);
        for (const QWidget *w : std::as_const(widgets)) {
            if (!w->isVisible() || showsAGalleryColour(w))
                continue;
            const std::string where = view.name.toStdString() + ": " + w->metaObject()->className() + " " +
                                      w->objectName().toStdString();
            if (w->autoFillBackground()) {
                EXPECT_LT(w->palette().color(w->backgroundRole()).lightness(), 128) << where;
            }
            if (const auto *label = qobject_cast<const QLabel *>(w); label && !label->text().isEmpty()) {
                const QColor text = label->palette().color(label->foregroundRole());
                EXPECT_GE(std::abs(text.lightness() - backgroundBehind(label).lightness()), 90) << where;
            }
        }
    });
    EXPECT_EQ(windows, 14);
    QApplication::setPalette(normal);
}
