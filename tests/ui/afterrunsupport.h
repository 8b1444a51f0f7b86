#pragma once

// Scripted stand-ins for what the follow-up dialog and the FTP assistant ask of the desktop.

#include "fakes.h"
#include "project/prompter.h"

#include <QStringList>

namespace vtm::test {

struct RecordingPrompter : Prompter {
    QStringList warnings, errors, infos;
    void warning(const QString &text) override { warnings << text; }
    void error(const QString &text) override { errors << text; }
    void information(const QString &text) override { infos << text; }
    Answer askYesNoCancel(const QString &) override { return Answer::Cancel; }
    bool silent() const { return warnings.isEmpty() && errors.isEmpty() && infos.isEmpty(); }
};

} // namespace vtm::test
