// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/filedialog.h"

#include <QList>
#include <QStringList>

namespace vtm::test {

// Drives a file dialog from a script: each use takes the next list of chosen files (an empty
// list is a cancel) and is recorded.
class ScriptedFileDialog {
public:
    QList<QStringList> choices;
    QList<FileDialog::Request> requests;

    explicit ScriptedFileDialog(FileDialog &dialog) : m_dialog(dialog)
    {
        dialog.resetForTest();
        dialog.setBackend([this](const FileDialog::Request &r) {
            requests << r;
            return choices.isEmpty() ? QStringList() : choices.takeFirst();
        });
    }
    ~ScriptedFileDialog() { m_dialog.setBackend({}); }

private:
    FileDialog &m_dialog;
};

} // namespace vtm::test
