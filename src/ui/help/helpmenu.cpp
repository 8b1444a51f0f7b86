// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/help/helpmenu.h"

#include "ui/help/helpwindow.h"
#include "ui/help/infodialog.h"
#include "ui/help/versioncheck.h"
#include "ui/mainwindow/mainwindow.h"
#if VTM_VERSION_CHECK
#include "ui/help/updatedialog.h"
#endif

#include <QAction>

namespace vtm {

ContextHelp *connectHelpMenu(MainWindow &window)
{
    const MainWindow::Actions &actions = window.actions();
    auto *help = new ContextHelp(
        &window, [&window]() -> Prompter & { return window.prompter(); }, &window);
    help->setSwitchedOn(actions.ml_ShowWizard->isChecked());

    // A project load sets the check mark to the opposite of ShowWizard and triggers the entry,
    // so the user's clicks and the loads both arrive here.
    QObject::connect(actions.ml_ShowWizard, &QAction::triggered, help, [&window, help](bool checked) {
        help->setSwitchedOn(checked);
        window.project().Settings.ShowWizard = checked;
        window.markModified();
    });
    // Closing the assistant switches it off without making the project modified.
    QObject::connect(help, &ContextHelp::switchedOffByUser, &window, [&window] {
        window.actions().ml_ShowWizard->setChecked(false);
        window.project().Settings.ShowWizard = false;
    });
    QObject::connect(actions.ml_ShowHelp, &QAction::triggered, &window,
                     [&window] { openHtmlHelp(window.opener()); });

#if VTM_VERSION_CHECK
    QObject::connect(actions.ml_Update, &QAction::triggered, &window, [&window] {
        UpdateDialog dialog(UpdateSettings::load(), UpdateHooks{[&window](const QString &address) {
                                window.opener().openDocument(address);
                            }},
                            window.prompter(), &window);
        dialog.exec();
    });
#else
    actions.ml_Update->setVisible(false);
    actions.ml_Update->setEnabled(false);
#endif
    QObject::connect(actions.ml_Info, &QAction::triggered, &window, [&window] {
        InfoDialog dialog(window.opener(), InfoLinks::defaults(), &window);
        dialog.exec();
    });
    return help;
}

} // namespace vtm
