#pragma once

// Stand-ins for the desktop services that tests of every module share.

#include "net/secretstore.h"
#include "project/prompter.h"

#include <QMap>
#include <QStringList>

namespace vtm::test {

// Records every document or address the program would open.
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
