// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Stand-ins for the message boxes and the desktop opener that tests of every module share.

#include "project/prompter.h"

#include <QList>
#include <QStringList>

#include <ostream>

namespace vtm::test {

// Records every document or address the program would open.
struct RecordingOpener : DocumentOpener {
    QStringList opened;
    void openDocument(const QString &pathOrUrl) override { opened << pathOrUrl; }
};

// Stands in for the message boxes: records every one in the order shown and answers the
// questions from a script.
class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Warning, Error, Information, Question };
    struct Message {
        Kind kind;
        QString text;
        bool operator==(const Message &) const = default;
    };

    QList<Message> shown;
    QList<Answer> answers;                 // taken in order
    Answer defaultAnswer = Answer::Cancel; // once the script has run out

    void warning(const QString &text) override { shown.append({Kind::Warning, text}); }
    void error(const QString &text) override { shown.append({Kind::Error, text}); }
    void information(const QString &text) override { shown.append({Kind::Information, text}); }
    Answer askYesNoCancel(const QString &text) override
    {
        shown.append({Kind::Question, text});
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Message &m : shown)
            all << m.text;
        return all;
    }
    QStringList texts(Kind kind) const
    {
        QStringList ofKind;
        for (const Message &m : shown)
            if (m.kind == kind)
                ofKind << m.text;
        return ofKind;
    }
    QStringList questions() const { return texts(Kind::Question); }
    bool silent() const { return shown.isEmpty(); }
};

// What a test expects in `shown`.
inline ScriptedPrompter::Message warningShown(const QString &text)
{
    return {ScriptedPrompter::Kind::Warning, text};
}
inline ScriptedPrompter::Message errorShown(const QString &text)
{
    return {ScriptedPrompter::Kind::Error, text};
}
inline ScriptedPrompter::Message informationShown(const QString &text)
{
    return {ScriptedPrompter::Kind::Information, text};
}
inline ScriptedPrompter::Message questionAsked(const QString &text)
{
    return {ScriptedPrompter::Kind::Question, text};
}

// Readable messages when a check of `shown` fails.
inline void PrintTo(const ScriptedPrompter::Message &message, std::ostream *os)
{
    static const char *const kinds[] = {"warning", "error", "information", "question"};
    *os << kinds[int(message.kind)] << ": \"" << message.text.toStdString() << '"';
}

} // namespace vtm::test
