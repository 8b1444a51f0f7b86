// SPDX-License-Identifier: GPL-3.0-or-later
// The settings table names the widget of every setting; the window binds by those names, so a
// name that finds no widget, or two, leaves a setting silently unbound.

#include "mainwindow_testkit.h"

#include "memorysecretstore.h"
#include "project/settingkeys.h"
#include "ui/afterrun/ftpassistant.h"
#include "ui/afterrun/jssettingsdialog.h"
#include "ui/mainwindow/desktopapp.h"

using namespace vtm;
using namespace vtm::test;

namespace {

class SettingsBinderTest : public WindowTest {};

TEST_F(SettingsBinderTest, EveryNamedWidgetIsExactlyOneControlOfTheWindowOrItsDialogs)
{
    assembleMainWindow(*window);
    JsSettingsDialog popup(window->document(), window.get());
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

} // namespace
