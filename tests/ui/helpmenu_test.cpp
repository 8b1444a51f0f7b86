// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpmenu.h"

#include "../net/testhttpserver.h"
#include "fakes.h"
#include "testsupport.h"
#include "titlebarclose.h"
#include "ui/help/helpwindow.h"
#include "ui/help/versioncheck.h"
#include "ui/mainwindow/desktopapp.h"
#include "ui/mainwindow/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vtm;
using vtm::test::TempProgramFolder;

namespace {

// Writes a four-line help.dat into the program folder and wires the scripted prompter and the
// recording opener into the main window, so messages and opened paths are recorded rather than
// shown or launched. The ContextHelp child is looked up once; tests that need it assert it is not
// null.
class HelpMenuTest : public ::testing::Test {
protected:
    HelpMenuTest()
    {
        vtm::test::writeFile(folder.file(QStringLiteral("help.dat")),
                             "null\r\neins\r\nzwei\r\nGanze BilderCRLF\r\n");
        window.setPrompter(&prompter);
        window.setOpener(&opener);
        help = window.findChild<ContextHelp *>();
    }
    QAction *showWizard() const { return window.actions().ml_ShowWizard; }

    // Members are constructed in declaration order, so the temporary program folder already exists
    // when MainWindow is constructed and outlives it.
    TempProgramFolder folder;
    MainWindow window;
    vtm::test::ScriptedPrompter prompter;
    vtm::test::RecordingOpener opener;
    ContextHelp *help = nullptr;
};

// Runs `check` on the modal window that `open` opens, then closes that window.
QString modalOpenedBy(QAction *open)
{
    // Despite the comment above, no check is run: the function reports the object name of the
    // modal window and closes it. The zero-delay timer is queued before the action is triggered;
    // it fires inside the modal dialog's own event loop, records the active modal widget's object
    // name and rejects it, so trigger() returns. If no modal window is active when the timer
    // fires, the name stays empty.
    QString name;
    QTimer::singleShot(0, qApp, [&name] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            name = modal->objectName();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    open->trigger();
    return name;
}

} // namespace

// Applying the project's own values checks the menu entry and switches the assistant on without
// marking the project modified. Each trigger after that toggles both the assistant and the
// ShowWizard setting, and the first trigger marks the project modified.
TEST_F(HelpMenuTest, MenuEntrySwitchesTheAssistantAndMarksTheProject)
{
    ASSERT_NE(help, nullptr);
    window.applyValues(window.project());
    EXPECT_TRUE(showWizard()->isChecked());
    EXPECT_TRUE(help->isSwitchedOn());
    EXPECT_FALSE(window.project().Modified);

    showWizard()->trigger();
    EXPECT_FALSE(help->isSwitchedOn());
    EXPECT_FALSE(window.project().Settings.ShowWizard);
    EXPECT_TRUE(window.project().Modified);

    showWizard()->trigger();
    EXPECT_TRUE(help->isSwitchedOn());
    EXPECT_TRUE(window.project().Settings.ShowWizard);
}

TEST_F(HelpMenuTest, LoadingAProjectSetsTheAssistantFromItsSetting)
{
    // A help window is opened first, so the test can show that loading a project whose setting is
    // off closes it (the window becomes null), not just unchecks the entry.
    help->showEntry(3);
    ASSERT_NE(help->window(), nullptr);
    Project values = window.project();
    values.Settings.ShowWizard = false;
    window.applyValues(values);
    EXPECT_FALSE(showWizard()->isChecked());
    EXPECT_FALSE(help->isSwitchedOn());
    EXPECT_EQ(help->window(), nullptr);
    EXPECT_FALSE(window.project().Modified);

    values.Settings.ShowWizard = true;
    window.applyValues(values);
    EXPECT_TRUE(showWizard()->isChecked());
    EXPECT_TRUE(help->isSwitchedOn());
    // Loading values never asks or tells the user anything.
    EXPECT_TRUE(prompter.silent());
}

// Closing the assistant by its title-bar button shows exactly the closed message once, unchecks
// the entry and clears ShowWizard, yet leaves Modified false. Triggering the entry again switches
// it back on, and a new entry opens a window again.
TEST_F(HelpMenuTest, ClosingTheAssistantUnchecksTheEntryWithoutMarkingTheProject)
{
    window.applyValues(window.project());
    help->showEntry(3);
    ASSERT_NE(help->window(), nullptr);
    EXPECT_EQ(help->window()->text(), QStringLiteral("Ganze Bilder\n"));
    vtm::test::closeByTitleBarButton(help->window());
    EXPECT_EQ(prompter.texts(), QStringList{ContextHelp::closedMessage()});
    EXPECT_FALSE(showWizard()->isChecked());
    EXPECT_FALSE(window.project().Settings.ShowWizard);
    EXPECT_FALSE(window.project().Modified);

    showWizard()->trigger();
    EXPECT_TRUE(help->isSwitchedOn());
    help->showEntry(1);
    EXPECT_NE(help->window(), nullptr);
}

TEST_F(HelpMenuTest, F1OpensTheHtmlHelp)
{
    window.show();
    // The window must be exposed and active before the key click, otherwise F1 is not delivered to
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    EXPECT_EQ(opener.opened, QStringList{folder.path() + QStringLiteral("/help/index.html")});
}

TEST_F(HelpMenuTest, MenuOpensTheVersionCheckAndTheInformationWindow)
{
    // The version check asks a port on this machine where nobody listens, not the product's server.
    QSettings config(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
    // The INI file must lie under the temporary directory, so writing the version URL cannot
    // change the user's real configuration.
    ASSERT_TRUE(config.fileName().startsWith(QDir::tempPath())) << qPrintable(config.fileName());
    config.setValue(QStringLiteral("Update/VersionUrl"),
                    vtm::test::refusedUrl(QStringLiteral("/version.dat")));
    config.sync();
    // "frmInfo" is the object name of the dialog that the Info action opens.
    EXPECT_EQ(modalOpenedBy(window.actions().ml_Info), QStringLiteral("frmInfo"));
#if VTM_VERSION_CHECK
    EXPECT_TRUE(window.actions().ml_Update->isVisible());
    EXPECT_EQ(modalOpenedBy(window.actions().ml_Update), QStringLiteral("frmUpdate"));
#else
    // A build without the version check shows no entry that could reach the server.
    EXPECT_FALSE(window.actions().ml_Update->isVisible());
    // The entry is both hidden and disabled, so a shortcut cannot trigger it either.
    EXPECT_FALSE(window.actions().ml_Update->isEnabled());
#endif
    // Removing the Update group leaves the configuration as it was before the test.
    config.remove(QStringLiteral("Update"));
}

TEST_F(HelpMenuTest, PointerOverTheGenerateButtonExplainsIt)
{
    QByteArray lines;
    for (int i = 0; i < 55; ++i)
        lines += (i == 41 ? QByteArray("Erstellt die GalerieCRLFim Zielordner")
                          : "Eintrag " + QByteArray::number(i)) +
                 "\r\n";
    vtm::test::writeFile(folder.file(QStringLiteral("help.dat")), lines);
    window.applyValues(window.project());
    window.tabs()->setCurrentIndex(3);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QPushButton *button = window.createButton();
    // Moving the pointer to the spot where it already is produces no move event, so the pointer
    // first steps one pixel beside it.
    if (QCursor::pos() == button->mapToGlobal(button->rect().center()))
        QTest::mouseMove(button, button->rect().center() + QPoint(1, 0));
    QTest::mouseMove(button, button->rect().center());
    ASSERT_NE(help->window(), nullptr);
    EXPECT_EQ(help->window()->text(), QStringLiteral("Erstellt die Galerie\nim Zielordner"));
    const QRect mainFrame = window.frameGeometry();
    // x plus width is the first column to the right of the main frame, so the assistant's frame
    // must start immediately beside it, level with the main frame's top.
    EXPECT_EQ(help->window()->frameGeometry().topLeft(),
              QPoint(mainFrame.x() + mainFrame.width(), mainFrame.y()));
}

// For each control, the tab that contains it is made current so the control is visible and can be
// hovered. The assistant's text afterwards must be the control's entry or, where the control has
// none, its group's entry; for example, Frame15 and optLanguage(0) both show entry 26.
TEST_F(HelpMenuTest, ControlsOfTheSettingsTabsShowTheirEntries)
{
    QByteArray lines;
    for (int i = 0; i < 55; ++i)
        lines += "Eintrag " + QByteArray::number(i) + "\r\n";
    vtm::test::writeFile(folder.file(QStringLiteral("help.dat")), lines);
    // The helper adds the picture list's controls, such as lstGFX, chkGFX and cmdDir, which the
    // steps below hover.
    assembleMainWindow(window); // the picture list's controls
    window.applyValues(window.project());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Each step: the control (a frame means a spot of it where no child lies) and the text the
    // assistant shows afterwards; a control without an entry of its own shows its group's.
    struct Step {
        const char *control;
        bool frameSpot;
        const char *expected;
    } steps[] = {
        {"txtSize(0)", false, "Eintrag 6"},      {"lblChoose(4)", false, "Eintrag 7"},
        {"chkRelativity", false, "Eintrag 9"},   {"Frame3", true, "Eintrag 5"},
        {"txtOPicQuality", false, "Eintrag 14"}, {"picTextColor", false, "Eintrag 21"},
        {"optLanguage(0)", false, "Eintrag 26"}, {"Frame15", true, "Eintrag 26"},
        {"txtSize(3)", false, "Eintrag 44"},     {"txtSize(4)", false, "Eintrag 43"},
        {"Frame9", true, "Eintrag 49"},          {"optGFXConverter(1)", false, "Eintrag 51"},
        {"txtSaveDir", false, "Eintrag 40"},     {"cmdCreateGal", false, "Eintrag 41"},
        {"cmdDir", false, "Eintrag 0"},          {"lstGFX", false, "Eintrag 1"},
        {"chkGFX", false, "Eintrag 3"},          {"txtPicProp(1)", false, "Eintrag 47"},
    };
    for (const Step &step : steps) {
        QWidget *control = window.findChild<QWidget *>(QString::fromLatin1(step.control));
        ASSERT_NE(control, nullptr) << step.control;
        for (int tab = 0; tab < window.tabs()->count(); ++tab) {
            if (window.tabs()->widget(tab)->isAncestorOf(control))
                window.tabs()->setCurrentIndex(tab);
        }
        QPoint spot = control->rect().center();
        if (step.frameSpot) {
            spot = {};
            // The scan runs from three pixels above the bottom upwards in steps of 2, with x
            // running from 3 to width − 3, keeping clear of the frame's border. It stops at the
            // first point where the frame has no child. Since x starts at 3, a point that is found
            // is never the null point (0, 0), so isNull reliably means "not found yet".
            for (int y = control->height() - 3; y > 0 && spot.isNull(); y -= 2) {
                for (int x = 3; x < control->width() - 3 && spot.isNull(); x += 2) {
                    if (!control->childAt(x, y))
                        spot = {x, y};
                }
            }
            ASSERT_FALSE(spot.isNull()) << step.control;
        }
        if (QCursor::pos() == control->mapToGlobal(spot))
            QTest::mouseMove(control, spot + QPoint(1, 0));
        QTest::mouseMove(control, spot);
        ASSERT_NE(help->window(), nullptr) << step.control;
        EXPECT_EQ(help->window()->text(), QString::fromLatin1(step.expected)) << step.control;
    }
}
