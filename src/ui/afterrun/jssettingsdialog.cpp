// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/afterrun/jssettingsdialog.h"

#include "project/project.h"
#include "project/projectdocument.h"
#include "project/settingkeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vtm {

namespace {

using PS = ProjectSettings;

QCheckBox *checkBox(QWidget *parent, int ProjectSettings::*setting, const QString &text,
                    const ProjectSettings &settings)
{
    // Any non-zero stored value counts as checked; e.g. a stored 2 shows a ticked box.
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(widgetName(setting));
    box->setChecked(settings.*setting != 0);
    return box;
}

QLineEdit *positionField(QWidget *parent, QString ProjectSettings::*setting, const ProjectSettings &settings)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(widgetName(setting));
    // The text length is limited to the setting row's maxLength. The text is not checked for being
    // a number, and it is stored as typed.
    field->setMaxLength(settingKey(setting).maxLength);
    field->setText(settings.*setting);
    return field;
}

} // namespace

// The dialog is a Tool window. It reads the settings once here, and nothing is written back before
// OK.
JsSettingsDialog::JsSettingsDialog(ProjectDocument &document, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_document(document), m_project(document.project())
{
    setObjectName(QStringLiteral("frmJSSettings"));
    setWindowTitle(QStringLiteral("JavaScript-Einstellungen"));
    setModal(true);
    const ProjectSettings &s = m_project.Settings;

    auto *layout = new QVBoxLayout(this);
    auto *intro =
        new QLabel(QStringLiteral("Legen Sie hier die Eigenschaften der JavaScript-Fenster fest:"), this);
    intro->setObjectName(QStringLiteral("lblMain(0)"));
    layout->addWidget(intro);
    m_statusBar = checkBox(this, &PS::chkStatusBar, QStringLiteral("Statusleiste des Browsers anzeigen"), s);
    m_navBar =
        checkBox(this, &PS::chkNavBar, QStringLiteral("Navigationsschaltflächen des Browsers anzeigen"), s);
    m_addressBox =
        checkBox(this, &PS::chkAddressBox, QStringLiteral("Adresseingabefeld des Browsers anzeigen"), s);
    m_scrollBars =
        checkBox(this, &PS::chkScrollBars, QStringLiteral("Scrollbalke(n) des Browsers zulassen"), s);
    m_resizable = checkBox(this, &PS::chkResizable, QStringLiteral("Fenster in Grösse veränderbar"), s);
    for (QCheckBox *box : {m_statusBar, m_navBar, m_addressBox, m_scrollBars, m_resizable})
        layout->addWidget(box);

    auto *positions = new QFormLayout;
    m_posX = positionField(this, &PS::PosX, s);
    m_posY = positionField(this, &PS::PosY, s);
    auto *labelX = new QLabel(QStringLiteral("X-Position:"), this);
    labelX->setObjectName(QStringLiteral("lblMain(1)"));
    labelX->setBuddy(m_posX);
    auto *labelY = new QLabel(QStringLiteral("Y-Position:"), this);
    labelY->setObjectName(QStringLiteral("lblMain(2)"));
    labelY->setBuddy(m_posY);
    positions->addRow(labelX, m_posX);
    positions->addRow(labelY, m_posY);
    layout->addLayout(positions);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog is fixed at its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void JsSettingsDialog::accept()
{
    // OK marks the project modified even while it is being loaded, and even without a change.
    m_document.markModified();
    // Every box is written back as 0 or 1, so a stored 2 becomes 1 after OK even when the box was
    // left as it was.
    ProjectSettings &s = m_project.Settings;
    s.chkStatusBar = m_statusBar->isChecked() ? 1 : 0;
    s.chkNavBar = m_navBar->isChecked() ? 1 : 0;
    s.chkAddressBox = m_addressBox->isChecked() ? 1 : 0;
    s.chkScrollBars = m_scrollBars->isChecked() ? 1 : 0;
    s.chkResizable = m_resizable->isChecked() ? 1 : 0;
    // The positions are stored as the raw field text, an empty one included.
    s.PosX = m_posX->text();
    s.PosY = m_posY->text();
    QDialog::accept();
}

} // namespace vtm
