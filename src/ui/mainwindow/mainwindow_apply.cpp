// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a full project into the window: the core places the values in the load order, the
// window takes the result.

#include "project/placing.h"
#include "project/programfolder.h"
#include "project/settingsrules.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/settingsbinder.h"
#include "ui/mainwindow/tabs.h"

#include <QAction>
#include <QComboBox>

namespace vtm {

void MainWindow::applyValues(const Project &values)
{
    // The core decides every placed value and enabled state; the window shows them.
    const PlacedSettings placed =
        placeSettings(values.Settings, programFolder(), m_create->cboPattern->currentText(), *m_rules);
    const ProjectSettings &v = placed.settings;

    project().LoadingFinished = false;
    project().ProjectFile = values.ProjectFile;
    project().Settings.chkGFX = v.chkGFX;
    project().Pictures = values.Pictures;
    Q_EMIT pictureListApplied();

    *m_rules = placed.rules;
    m_rules->setLoadingFinished(false);
    m_binder->mirrorRules();
    m_binder->place(v);

    // The assistant follows the menu entry's click, so it is switched exactly as the user would;
    // place() has set ShowWizard already.
    m_actions.ml_ShowWizard->setChecked(!v.ShowWizard);
    m_actions.ml_ShowWizard->trigger();

    m_binder->settingsFromWidgets();
    m_rules->setLoadingFinished(true);
    project().LoadingFinished = true;
    m_document.markSaved();
    Q_EMIT valuesApplied();
}

} // namespace vtm
