// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/mainwindow.h"

#include "testsupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vtm;

// Every caption of every tab gets at least the room it asks for: nothing is cut off.
TEST(MainWindowLayout, NoCaptionIsClippedOnAnyTab)
{
    test::TempProgramFolder folder;
    MainWindow w;
    Project defaults;
    defaults.Settings = defaultSettings(folder.path());
    w.applyValues(defaults);
    w.show();
    for (int tab = 0; tab < 4; ++tab) {
        w.tabs()->setCurrentIndex(tab);
        QWidget *page = w.tabs()->widget(tab);
        for (QLabel *label : page->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->objectName().toStdString();
        }
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            if (!button->isVisible())
                continue;
            // Push buttons ask for a style minimum wider than short captions need.
            const int needed = qobject_cast<QPushButton *>(button)
                                   ? button->fontMetrics().horizontalAdvance(button->text()) + 8
                                   : button->sizeHint().width();
            EXPECT_GE(button->width(), needed) << button->objectName().toStdString();
            EXPECT_GE(button->height(), button->minimumSizeHint().height())
                << button->objectName().toStdString();
        }
    }
}

// Writes one picture of each tab when VTM_SCREENSHOT_DIR names a folder (used for the docs).
TEST(MainWindowLayout, Screenshots)
{
    const QString target = qEnvironmentVariable("VTM_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "VTM_SCREENSHOT_DIR not set";
    test::TempProgramFolder folder;
    folder.copyAssets();
    MainWindow w;
    w.fillTemplateList();
    Project defaults;
    defaults.Settings = defaultSettings(QStringLiteral("/home/anna/Vignettarium"));
    defaults.Settings.cboPattern = QStringLiteral("Standard");
    w.applyValues(defaults);
    w.setWindowTitle(QStringLiteral("Vignettarium Professional - Neues Projekt"));
    w.show();
    // The tab "Bildauswahl" is filled by the picture list, which the started program adds.
    const char *names[] = {"bildauswahl", "praesentation", "design", "erstellen"};
    for (int tab = 1; tab < 4; ++tab) {
        w.tabs()->setCurrentIndex(tab);
        const QString file =
            QDir(target).filePath(QStringLiteral("tab-%1.png").arg(QLatin1String(names[tab])));
        ASSERT_TRUE(w.grab().save(file));
    }
}
