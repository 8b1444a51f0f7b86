// SPDX-License-Identifier: GPL-3.0-or-later
#include "project/project.h"
#include "project/projectdocument.h"
#include "ui/afterrun/jssettingsdialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vtm;

namespace {

// Finds a child widget by object name. EXPECT rather than ASSERT, since gtest's fatal assertions
// need a void function; a missing widget is reported by name and null is returned.
template <typename T> T *child(QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Object names of the five check boxes, in the same order as the fields in fieldOf.
const char *const kBoxes[] = {"chkStatusBar", "chkNavBar", "chkAddressBox", "chkScrollBars", "chkResizable"};

// Maps box index 0 to 4 to its int field in ProjectSettings, as a reference, so the test can both
// set and read it.
int &fieldOf(ProjectSettings &s, int box)
{
    int *fields[] = {&s.chkStatusBar, &s.chkNavBar, &s.chkAddressBox, &s.chkScrollBars, &s.chkResizable};
    return *fields[box];
}

} // namespace

// For box 2, say: only chkAddressBox starts checked. The two clicks turn it off and turn box 3 on;
// with box 4 the second click wraps to box 0. So after OK exactly box (box + 1) % 5 holds 1.
TEST(JsSettingsDialog, ShowsTheFieldsAndOkStoresEveryChangeAndMarksModified)
{
    // Each box alone on, then off again, so that a box wired to the wrong field shows.
    for (int box = 0; box < 5; ++box) {
        SCOPED_TRACE(kBoxes[box]);
        ProjectDocument document;
        Project &project = document.project();
        for (int i = 0; i < 5; ++i)
            fieldOf(project.Settings, i) = i == box ? 1 : 0;
        project.Settings.PosX = QStringLiteral("12");
        project.Settings.PosY = QStringLiteral("345");
        project.LoadingFinished = false; // OK marks the project modified even then
        JsSettingsDialog dialog(document);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("JavaScript-Einstellungen"));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(child<QCheckBox>(dialog, kBoxes[i])->isChecked(), i == box) << kBoxes[i];
        EXPECT_EQ(child<QLineEdit>(dialog, "txtJSPos(0)")->text(), QStringLiteral("12"));
        EXPECT_EQ(child<QLineEdit>(dialog, "txtJSPos(1)")->text(), QStringLiteral("345"));

        // The dialog is shown before the clicks and key presses are sent to its widgets.
        dialog.show();
        QTest::mouseClick(child<QCheckBox>(dialog, kBoxes[box]), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>(dialog, kBoxes[(box + 1) % 5]), Qt::LeftButton);
        QLineEdit *x = child<QLineEdit>(dialog, "txtJSPos(0)");
        // Selecting all makes the typed text replace "12" instead of being appended to it.
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("abcdef")); // four characters at most, not checked otherwise
        QTest::mouseClick(child<QPushButton>(dialog, "cmdOK"), Qt::LeftButton);

        // The field that was typed into holds only "abcd", so four characters are kept; PosY,
        // which was never touched, must still read "345".
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(project.Modified);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(fieldOf(project.Settings, i), i == (box + 1) % 5 ? 1 : 0) << kBoxes[i];
        EXPECT_EQ(project.Settings.PosX, QStringLiteral("abcd"));
        EXPECT_EQ(project.Settings.PosY, QStringLiteral("345"));
    }
}

// Return triggers OK. Modified is set even though the settings compare equal to the copy taken
// before.
TEST(JsSettingsDialog, OkWithoutChangesStillMarksModified)
{
    ProjectDocument document;
    Project &project = document.project();
    const ProjectSettings before = project.Settings;
    JsSettingsDialog dialog(document);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(project.Modified);
    EXPECT_EQ(project.Settings, before);
}

// The first round closes with Cancel, the second with Escape. Every box is toggled and a "9" is
// appended to PosY, yet after a rejection the project's settings and its Modified flag are
// unchanged.
TEST(JsSettingsDialog, CancelAndEscapeChangeNothing)
{
    for (const bool escape : {false, true}) {
        ProjectDocument document;
        Project &project = document.project();
        const ProjectSettings before = project.Settings;
        JsSettingsDialog dialog(document);
        dialog.show();
        for (const char *name : kBoxes)
            QTest::mouseClick(child<QCheckBox>(dialog, name), Qt::LeftButton);
        QTest::keyClicks(child<QLineEdit>(dialog, "txtJSPos(1)"), QStringLiteral("9"));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(dialog, "cmdCancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(project.Modified);
        EXPECT_EQ(project.Settings, before);
    }
}
