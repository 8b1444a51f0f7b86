// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/prompter.h"

#include <functional>

class QWidget;

namespace vtm {

// Message boxes over the main window, titled with the program's name.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }
    void warning(const QString &text) override;
    void error(const QString &text) override;
    void information(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;

private:
    QWidget *m_parent;
};

// Opens files and addresses with the desktop's program for them.
class DesktopOpener : public DocumentOpener {
public:
    void openDocument(const QString &pathOrUrl) override;
};

// The warning beep of the desktop.
void beep();

} // namespace vtm
