// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

// Message boxes asked for by code that knows no window. The desktop program answers with
// real dialogs, the command-line program and the tests with scripted answers.
class Prompter {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    virtual void information(const QString &text) = 0;
    // Question icon with Yes, No and Cancel.
    virtual Answer askYesNoCancel(const QString &text) = 0;
};

// Opens a file or web address with the desktop's program for it; failures are not reported.
class DocumentOpener {
public:
    virtual ~DocumentOpener() = default;
    virtual void openDocument(const QString &pathOrUrl) = 0;
};

} // namespace vtm
