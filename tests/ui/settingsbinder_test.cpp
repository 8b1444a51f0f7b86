// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table names the widget of every setting; the window binds by those names, so a
// name that finds no widget, or two, leaves a setting silently unbound.

#include "mainwindow_testkit.h"

#include "fakes.h"
#include "memorysecretstore.h"
#include "project/settingkeys.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/afterrun/jssettingsdialog.h"
#include "ui/mainwindow/desktopapp.h"

#include <QLineEdit>

using namespace vtm;
using namespace vtm::test;

namespace {

class SettingsBinderTest : public WindowTest {};

TEST_F(SettingsBinderTest, EveryNamedWidgetIsExactlyOneControlOfTheWindowOrItsDialogs)
{
    assembleMainWindow(*window);
    JsSettingsDialog popup(window->document(), window.get());
    ScriptedPrompter prompter;
    MemorySecretStore store;
    FtpAssistant ftp(window->document(), {}, prompter, store, window.get());
    for (const SettingKey &key : settingKeys()) {
        if (!key.widget)
            continue;
        SCOPED_TRACE(key.key);
        const QString name = QLatin1String(key.widget);
        // The dialogs are children of the window, so the window's search takes them in.
        EXPECT_EQ(window->findChildren<QObject *>(name).size(), 1);
    }
}

TEST_F(SettingsBinderTest, EachTextWidgetWritesItsOwnFieldAndMarksTheProject)
{
    for (const SettingKey &key : settingKeys()) {
        if (!key.text || !key.widget)
            continue;
        auto *field = window->findChild<QLineEdit *>(QLatin1String(key.widget));
        if (!field)
            continue; // shown in a dialog of its own
        SCOPED_TRACE(key.key);
        window->project().Modified = false;
        const ProjectSettings before = window->project().Settings;
        field->setText(QStringLiteral("42"));
        ProjectSettings expected = before;
        expected.*key.text = QStringLiteral("42");
        EXPECT_EQ(window->project().Settings, expected);
        EXPECT_TRUE(window->project().Modified);
    }
}

// The FTP assistant's access fields are settings of the table too: shown without an edit, and
// each edit written to its own field and counted at once, as a dialog's edits are.
TEST_F(SettingsBinderTest, TheFtpAssistantsFieldsAreBoundByTheTable)
{
    ProjectSettings &s = window->project().Settings;
    s.Server = QStringLiteral("ftp.example.org");
    s.User = QStringLiteral("anna");
    s.ServerDir = QStringLiteral("galerie");
    window->document().markSaved();
    ScriptedPrompter prompter;
    MemorySecretStore store;
    FtpAssistant ftp(window->document(), {}, prompter, store, window.get());
    EXPECT_EQ(ftp.findChild<QLineEdit *>(QStringLiteral("txtServer"))->text(), s.Server);
    EXPECT_EQ(ftp.findChild<QLineEdit *>(QStringLiteral("txtServerDir"))->text(), s.ServerDir);
    EXPECT_FALSE(window->project().Modified) << "showing the fields is no edit";
    int bound = 0;
    for (const SettingKey &key : settingKeys()) {
        if (QLatin1String(key.section) != QLatin1String("FTP"))
            continue;
        SCOPED_TRACE(key.key);
        auto *field = ftp.findChild<QLineEdit *>(QLatin1String(key.widget));
        ASSERT_NE(field, nullptr);
        window->project().Modified = false;
        ProjectSettings expected = s;
        const QString typed = key.text ? QStringLiteral("42") : QStringLiteral("7"); // a count: 1 to 8
        if (key.text)
            expected.*key.text = typed;
        else
            expected.*key.number = typed.toInt();
        field->setText(typed);
        EXPECT_EQ(s, expected);
        EXPECT_TRUE(window->project().Modified);
        ++bound;
    }
    EXPECT_EQ(bound, 5);

    // A count out of its range is no edit: the field shows the last value again on the next step.
    auto *connections = ftp.findChild<QLineEdit *>(QStringLiteral("txtConnections"));
    window->project().Modified = false;
    connections->setText(QStringLiteral("9"));
    EXPECT_EQ(s.Connections, 7);
    EXPECT_FALSE(window->project().Modified);
}

} // namespace
