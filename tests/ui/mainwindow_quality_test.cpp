// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow_testkit.h"

#include <QScrollBar>
#include <QWheelEvent>

using namespace vtm;
using namespace vtm::test;

using QualityBars = WindowTest;

// The keys and the wheel over a quality's text move it: 100 to 50 in five page steps.
TEST_F(QualityBars, KeysAndWheelMoveTheQuality)
{
    // The quality fields sit on tab 1, and only the shown tab's frame is enabled, so the tab is
    // shown before any key reaches them.
    showTab(1);
    struct Bar {
        const char *text;
        // A pointer to member lets one loop body read whichever stored quality belongs to the
        // field under test.
        int ProjectSettings::*setting;
    };
    for (const Bar bar : {Bar{"txtTNQuality", &ProjectSettings::TNQuality},
                          Bar{"txtOPicQuality", &ProjectSettings::OPicQuality}}) {
        // Each pass starts from a fresh project, so the second field also begins at the default of
        // 100.
        Project project = newProject();
        project.Settings.chkGenThumbnails = 1; // the qualities are used
        project.Settings.chkConvertOPics = 1;
        window->applyValues(project);
        QLineEdit *text = edit(bar.text);
        ASSERT_TRUE(text->isEnabled()) << bar.text;
        text->setFocus();
        auto press = [text](Qt::Key key, int times = 1) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(text, key);
            return text->text();
        };
        // Five page steps from 100 land on 50, so one page step is 10; the project stores the
        // quality negated.
        EXPECT_EQ(press(Qt::Key_PageDown, 5), QStringLiteral("50")) << bar.text;
        EXPECT_EQ(window->project().Settings.*bar.setting, -50) << "stored negated";
        EXPECT_TRUE(window->project().Modified);
        // Up adds 1 (51), two Downs take 2 (49), PageUp adds 10 (59).
        EXPECT_EQ(press(Qt::Key_Up), QStringLiteral("51"));
        EXPECT_EQ(press(Qt::Key_Down, 2), QStringLiteral("49"));
        EXPECT_EQ(press(Qt::Key_PageUp), QStringLiteral("59"));
        EXPECT_EQ(press(Qt::Key_End), QStringLiteral("0"));
        EXPECT_EQ(press(Qt::Key_PageDown), QStringLiteral("0")) << "never below 0";
        EXPECT_EQ(press(Qt::Key_Home), QStringLiteral("100"));
        EXPECT_EQ(press(Qt::Key_PageUp), QStringLiteral("100")) << "never above 100";

        // The wheel turned towards the user lowers the quality, away from the user raises it.
        auto turn = [text](int notches) {
            const QPointF at = text->rect().center();
            // Each notch is an angle delta of 120; a negative y is a turn towards the user.
            QWheelEvent wheel(at, text->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(text, &wheel);
            return text->text().toInt();
        };
        // Only the direction is checked, not how far one notch moves the quality.
        const int lowered = turn(-2);
        EXPECT_LT(lowered, 100) << bar.text;
        EXPECT_GT(turn(1), lowered);
        EXPECT_EQ(window->project().Settings.*bar.setting, -text->text().toInt());
    }
}
