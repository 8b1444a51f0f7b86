// Placing a full project into the window: the core places the values in the load order, the
// window takes the result.

#include "project/colour.h"
#include "project/placing.h"
#include "project/programfolder.h"
#include "project/settingsrules.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/tabs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

namespace vtm {

static void placeQuality(QScrollBar *bar, int value)
{
    if (bar->value() == value)
        Q_EMIT bar->valueChanged(value); // the text beside it follows even when the bar stays
    else
        bar->setValue(value);
}

void MainWindow::applyValues(const Project &values)
{
    // The core decides every placed value and enabled state; the window shows them.
    const PlacedSettings placed =
        placeSettings(values.Settings, programFolder(), m_create->cboPattern->currentText(), *m_rules);
    const ProjectSettings &v = placed.settings;
    PresentationTab *p = m_presentation;
    DesignTab *d = m_design;
    CreateTab *c = m_create;

    m_project.LoadingFinished = false;
    m_project.ProjectFile = values.ProjectFile;
    m_project.Settings.chkGFX = v.chkGFX;
    m_project.Pictures = values.Pictures;
    Q_EMIT pictureListApplied();

    *m_rules = placed.rules;
    m_rules->setLoadingFinished(false);
    mirrorRules();
    for (const auto &[field, setting] : textSettings())
        field->setText(v.*setting);
    placeQuality(p->scrOPicQuality, v.OPicQuality);
    placeQuality(p->scrTNQuality, v.TNQuality);
    d->txtTextColor->setText(colourText(v.newTextColor));
    d->txtBGColor->setText(colourText(v.newBGColor));
    const int listed = c->cboPattern->findText(v.cboPattern);
    if (listed >= 0)
        c->cboPattern->setCurrentIndex(listed);
    p->chkThumbs2x->setChecked(v.chkThumbs2x == 1);
    m_project.Settings.chkThumbs2x = v.chkThumbs2x;
    for (const auto &[check, setting] : flagSettings())
        check->setChecked(v.*setting != 0);

    // The assistant follows the menu entry's click, so it is switched exactly as the user would.
    m_project.Settings.ShowWizard = v.ShowWizard;
    m_actions.ml_ShowWizard->setChecked(!v.ShowWizard);
    m_actions.ml_ShowWizard->trigger();

    ProjectSettings &s = m_project.Settings;
    s.chkAddressBox = v.chkAddressBox;
    s.chkNavBar = v.chkNavBar;
    s.chkResizable = v.chkResizable;
    s.chkScrollBars = v.chkScrollBars;
    s.chkStatusBar = v.chkStatusBar;
    s.PosX = v.PosX;
    s.PosY = v.PosY;
    s.Server = v.Server;
    s.User = v.User;
    s.Pass = v.Pass;
    s.ServerDir = v.ServerDir;
    s.optDialog = v.optDialog;

    settingsFromControls();
    m_rules->setLoadingFinished(true);
    m_project.LoadingFinished = true;
    m_project.Modified = false;
    Q_EMIT valuesApplied();
}

} // namespace vtm
