#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace vtm {

struct Project;

// The popup window settings (frmJSSettings): OK stores the values into the project's
// JavaScript fields and marks the project modified; Abbrechen changes nothing.
class JsSettingsDialog : public QDialog {
    Q_OBJECT
public:
    JsSettingsDialog(Project &project, QWidget *parent = nullptr);

    void accept() override;

private:
    Project &m_project;
    QCheckBox *m_statusBar, *m_navBar, *m_addressBox, *m_scrollBars, *m_resizable;
    QLineEdit *m_posX, *m_posY;
};

} // namespace vtm
