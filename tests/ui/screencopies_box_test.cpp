// SPDX-License-Identifier: GPL-3.0-or-later
// The switch for the larger copies beside the other settings of converted originals.
#include "mainwindow_testkit.h"
#include "ui/help/helpwindow.h"

#include <QCheckBox>
#include <QTabWidget>

using namespace vtm;
using namespace vtm::test;

TEST(ScreenCopiesBox, ShowsTheProjectFollowsConvertedOriginalsMarksChangesAndIsExplained)
{
    TempProgramFolder folder;
    folder.copyAssets();
    MainWindow w;
    auto *larger = w.findChild<QCheckBox *>(QStringLiteral("chkScreenCopies"));
    auto *convert = w.findChild<QCheckBox *>(QStringLiteral("chkConvertOPics"));
    ASSERT_TRUE(larger && convert);
    // Reads the box's own disabled attribute, so a disabled parent does not count.
    const auto enabled = [larger] { return !larger->testAttribute(Qt::WA_ForceDisabled); };

    Project p;
    p.Settings = defaultSettings(folder.path());
    EXPECT_EQ(p.Settings.chkScreenCopies, 0) << "a new project in the window makes one size";
    p.Settings.chkConvertOPics = 1;
    p.Settings.chkScreenCopies = 1;
    // Applying a project's values fills the box without marking the project modified. A user click
    // afterwards writes chkScreenCopies and marks it.
    w.applyValues(p);
    EXPECT_TRUE(larger->isChecked());
    EXPECT_TRUE(enabled());
    EXPECT_FALSE(w.project().Modified);

    w.findChild<QTabWidget *>()->setCurrentIndex(1);
    larger->click();
    EXPECT_EQ(w.project().Settings.chkScreenCopies, 0);
    EXPECT_TRUE(w.project().Modified);

    // Turning off conversion of the originals must disable the box, and turning it back on must
    // enable it again.
    convert->setChecked(false); // originals copied as they are have no sizes
    EXPECT_FALSE(enabled());
    convert->setChecked(true);
    EXPECT_TRUE(enabled());

    // The box's object name looks up its entry in the help file.
    const QString text = helpEntryText(helpFilePath(), helpEntryFor(larger->objectName()));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kopien für jede Bildschirmgrösse\n"))) << text.toStdString();
}
