#include "ui/afterrun/jssettingsdialog.h"

#include "project/project.h"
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

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, int value)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(value != 0);
    return box;
}

QLineEdit *positionField(QWidget *parent, const char *name, QString ProjectSettings::*setting,
                         const ProjectSettings &settings)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setMaxLength(settingKey(setting).maxLength);
    field->setText(settings.*setting);
    return field;
}

} // namespace

JsSettingsDialog::JsSettingsDialog(Project &project, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_project(project)
{
    setObjectName(QStringLiteral("frmJSSettings"));
    setWindowTitle(QStringLiteral("JavaScript-Einstellungen"));
    setModal(true);
    const ProjectSettings &s = project.Settings;

    auto *layout = new QVBoxLayout(this);
    auto *intro =
        new QLabel(QStringLiteral("Legen Sie hier die Eigenschaften der JavaScript-Fenster fest:"), this);
    intro->setObjectName(QStringLiteral("lblMain(0)"));
    layout->addWidget(intro);
    m_statusBar =
        checkBox(this, "chkStatusBar", QStringLiteral("Statusleiste des Browsers anzeigen"), s.chkStatusBar);
    m_navBar = checkBox(this, "chkNavBar", QStringLiteral("Navigationsschaltflächen des Browsers anzeigen"),
                        s.chkNavBar);
    m_addressBox = checkBox(this, "chkAddressBox", QStringLiteral("Adresseingabefeld des Browsers anzeigen"),
                            s.chkAddressBox);
    m_scrollBars = checkBox(this, "chkScrollBars", QStringLiteral("Scrollbalke(n) des Browsers zulassen"),
                            s.chkScrollBars);
    m_resizable =
        checkBox(this, "chkResizable", QStringLiteral("Fenster in Grösse veränderbar"), s.chkResizable);
    for (QCheckBox *box : {m_statusBar, m_navBar, m_addressBox, m_scrollBars, m_resizable})
        layout->addWidget(box);

    auto *positions = new QFormLayout;
    m_posX = positionField(this, "txtJSPos(0)", &ProjectSettings::PosX, s);
    m_posY = positionField(this, "txtJSPos(1)", &ProjectSettings::PosY, s);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void JsSettingsDialog::accept()
{
    // OK marks the project modified even while it is being loaded, and even without a change.
    m_project.Modified = true;
    ProjectSettings &s = m_project.Settings;
    s.chkStatusBar = m_statusBar->isChecked() ? 1 : 0;
    s.chkNavBar = m_navBar->isChecked() ? 1 : 0;
    s.chkAddressBox = m_addressBox->isChecked() ? 1 : 0;
    s.chkScrollBars = m_scrollBars->isChecked() ? 1 : 0;
    s.chkResizable = m_resizable->isChecked() ? 1 : 0;
    s.PosX = m_posX->text();
    s.PosY = m_posY->text();
    QDialog::accept();
}

} // namespace vtm
