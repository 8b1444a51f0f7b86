// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of extra picture formats on the tab "Präsentation": shown, edited, explained.
#include "mainwindow_testkit.h"
#include "ui/help/helpwindow.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTabWidget>

using namespace vtm;
using namespace vtm::test;

TEST(ExtraFormatsChoice, ShowsTheProjectMarksChangesAndExplainsEachOption)
{
    TempProgramFolder folder;
    folder.copyAssets();
    MainWindow w;
    QRadioButton *option[4] = {};
    for (int i = 0; i < 4; ++i) {
        option[i] = w.findChild<QRadioButton *>(QStringLiteral("optExtraFormats(%1)").arg(i));
        ASSERT_TRUE(option[i]) << i;
    }
    EXPECT_EQ(option[3]->text(), QStringLiteral("AVIF und WebP"));

    Project p;
    p.Settings = defaultSettings(folder.path());
    EXPECT_EQ(p.Settings.optExtraFormats, 0) << "a new project in the window makes none";
    p.Settings.optExtraFormats = 1;
    w.applyValues(p);
    EXPECT_TRUE(option[1]->isChecked());
    EXPECT_FALSE(w.project().Modified);

    // Only the tab shown takes input.
    w.findChild<QTabWidget *>()->setCurrentIndex(1);
    option[3]->click();
    EXPECT_EQ(w.project().Settings.optExtraFormats, 3);
    EXPECT_TRUE(w.project().Modified);

    // Each option has its own help entry, the first line naming it.
    const char *titles[] = {"Keine zusätzlichen Bildformate", "AVIF", "WebP", "AVIF und WebP"};
    for (int i = 0; i < 4; ++i) {
        const QString text = helpEntryText(helpFilePath(), helpEntryFor(option[i]->objectName()));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(titles[i]) + QLatin1Char('\n'))) << text.toStdString();
    }
}
