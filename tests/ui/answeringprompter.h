#pragma once

#include "project/prompter.h"
#include "ui/widgets/filedialog.h"

#include <QList>
#include <QStringList>

namespace vtm::test {

// Answers questions from a script and records every message, as the user would see them.
class AnsweringPrompter : public Prompter {
public:
    QList<Answer> answers; // taken in order; Cancel when the script has run out
    QStringList shown;     // "warning: ...", "error: ...", "information: ...", "question: ..."

    void warning(const QString &text) override { shown << QStringLiteral("warning: ") + text; }
    void error(const QString &text) override { shown << QStringLiteral("error: ") + text; }
    void information(const QString &text) override { shown << QStringLiteral("information: ") + text; }
    Answer askYesNoCancel(const QString &text) override
    {
        shown << QStringLiteral("question: ") + text;
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
};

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
