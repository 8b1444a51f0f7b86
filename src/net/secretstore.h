// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectfile.h"

#include <QString>

namespace vtm {

struct ProjectSettings;

// Passwords kept by the desktop's secret store, filed under server and user. Without a running
// store nothing is kept and the password is asked for when it is needed.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Empty when none is stored or the store cannot be reached.
    virtual QString readPassword(const QString &server, const QString &user) = 0;
    // False when the store is not running or refused.
    virtual bool writePassword(const QString &server, const QString &user, const QString &password) = 0;
};

// The desktop's store (Secret Service or KWallet through QtKeychain); never a plain-text fallback.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Vignettarium FTP"));
    QString readPassword(const QString &server, const QString &user) override;
    bool writePassword(const QString &server, const QString &user, const QString &password) override;

private:
    QString m_service;
};

// Moves a password held in the settings (typed in, or read from an old project file) into
// the store; the settings' Pass is emptied only when the store took it. With an empty user or
// server nothing can be filed and the password stays in memory.
bool movePasswordToStore(ProjectSettings &settings, SecretStore &store);

// The keeper for project saves that files a password held in memory in `store`, which must
// outlive the saves; the project file's key is written empty either way.
PasswordKeeper passwordKeeperFor(SecretStore &store);

} // namespace vtm
