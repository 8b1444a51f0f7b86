#pragma once

// Scripted stand-ins for what the follow-up dialog and the FTP assistant ask of the desktop.

#include "net/secretstore.h"
#include "project/prompter.h"

#include <QMap>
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

struct RecordingOpener : DocumentOpener {
    QStringList opened;
    void openDocument(const QString &pathOrUrl) override { opened << pathOrUrl; }
};

// A desktop secret store held in memory; `running` false behaves like a desktop without one.
struct MemorySecretStore : SecretStore {
    bool running = true;
    QMap<QString, QString> passwords;
    QString readPassword(const QString &server, const QString &user) override
    {
        return running ? passwords.value(user + QLatin1Char('@') + server) : QString();
    }
    bool writePassword(const QString &server, const QString &user, const QString &password) override
    {
        if (running)
            passwords[user + QLatin1Char('@') + server] = password;
        return running;
    }
};

} // namespace vtm::test
