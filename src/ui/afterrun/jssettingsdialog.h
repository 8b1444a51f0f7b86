// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace vtm {

class ProjectDocument;
struct Project;

// The popup window settings (frmJSSettings): OK stores the values into the project's
// JavaScript fields and marks the project modified; Abbrechen changes nothing.
class JsSettingsDialog : public QDialog {
    Q_OBJECT
public:
    JsSettingsDialog(ProjectDocument &document, QWidget *parent = nullptr);

    void accept() override;

private:
    ProjectDocument &m_document;
    Project &m_project; // m_document's project
    QCheckBox *m_statusBar, *m_navBar, *m_addressBox, *m_scrollBars, *m_resizable;
    QLineEdit *m_posX, *m_posY;
};

} // namespace vtm
