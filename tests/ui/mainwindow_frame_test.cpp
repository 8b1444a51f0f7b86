// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/mainwindow.h"

#include "testsupport.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vtm;

TEST(MainWindowFrame, TabsMenusAndHeaderCarryTheirNames)
{
    // The program folder is created before the window.
    test::TempProgramFolder folder;
    MainWindow w;
    ASSERT_EQ(w.objectName(), QStringLiteral("frmMain"));
    QTabWidget *tabs = w.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    ASSERT_NE(tabs, nullptr);
    const QStringList captions{QStringLiteral("Bildauswahl"), QStringLiteral("Präsentation"),
                               QStringLiteral("Design"), QStringLiteral("Erstellen")};
    ASSERT_EQ(tabs->count(), 4);
    // Each page carries the name fraMain(i) with its tab index.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        EXPECT_EQ(tabs->widget(i)->objectName(), QStringLiteral("fraMain(%1)").arg(i));
    }
    EXPECT_EQ(w.pictureTab(), tabs->widget(0));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblMain(0)"))->text(),
              QStringLiteral("Vignettarium Professional"));
    EXPECT_EQ(w.createButton()->objectName(), QStringLiteral("cmdCreateGal"));
    // The progress placeholder starts hidden.
    EXPECT_TRUE(w.progressPlaceholder()->isHidden());

    const QList<std::pair<QAction *, QString>> entries{
        {w.actions().ml_New, QStringLiteral("&Neues Projekt")},
        {w.actions().ml_Open, QStringLiteral("Projekt &öffnen...")},
        {w.actions().ml_Save, QStringLiteral("Projekt &speichern")},
        {w.actions().ml_SaveAs, QStringLiteral("Projekt speichern &unter...")},
        {w.actions().ml_Quit, QStringLiteral("B&eenden")},
        {w.actions().ml_ShowHelp, QStringLiteral("Hilfedatei anzeigen...")},
        {w.actions().ml_ShowWizard, QStringLiteral("Vignettarium-Assistent anzeigen")},
        {w.actions().ml_Update, QStringLiteral("Auf neue &Version prüfen...")},
        {w.actions().ml_Info, QStringLiteral("&Informationen...")},
    };
    for (const auto &[action, caption] : entries) {
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), caption);
        // The window owns each action under a unique object name, so a lookup by name finds the
        // same action.
        EXPECT_EQ(w.findChild<QAction *>(action->objectName()), action);
    }
    EXPECT_EQ(w.actions().ml_ShowHelp->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(w.actions().ml_ShowWizard->isCheckable());
}

// The desktop's standard keys where the desktop has one, F5 for the run; on this platform they are
// the keys a user of any other program expects.
TEST(MainWindowFrame, CommandsAnswerTheDesktopsKeys)
{
    test::TempProgramFolder folder;
    MainWindow w;
    const struct {
        QAction *action;
        QKeySequence::StandardKey standard;
        const char *keys;
    } cases[] = {
        {w.actions().ml_New, QKeySequence::New, "Ctrl+N"},
        {w.actions().ml_Open, QKeySequence::Open, "Ctrl+O"},
        {w.actions().ml_Save, QKeySequence::Save, "Ctrl+S"},
        {w.actions().ml_SaveAs, QKeySequence::SaveAs, "Ctrl+Shift+S"},
        {w.actions().ml_Quit, QKeySequence::Quit, "Ctrl+Q"},
    };
    for (const auto &c : cases) {
        // Every binding the platform lists for the standard key must be present.
        for (const QKeySequence &desktop : QKeySequence::keyBindings(c.standard))
            EXPECT_TRUE(c.action->shortcuts().contains(desktop)) << c.keys;
        // The fixed keys must be present as well, so each action holds both sets.
        EXPECT_TRUE(c.action->shortcuts().contains(QKeySequence(QLatin1String(c.keys))))
            << c.keys << " on " << c.action->objectName().toStdString();
    }
    // The run command uses F5 and is enabled on a new window.
    EXPECT_EQ(w.actions().ml_Generate->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(w.actions().ml_Generate->isEnabled());
}
