// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Kept apart from fakes.h: only modules that may use the network can include SecretStore.

#include "net/secretstore.h"

#include <QMap>

namespace vtm::test {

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
