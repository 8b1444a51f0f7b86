// SPDX-License-Identifier: GPL-3.0-or-later
#include "secretstore.h"

#include "project/projectfile.h"
#include "project/projectsettings.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace vtm {

namespace {

QString keyFor(const QString &server, const QString &user)
{
    // The server is trimmed so that stray spaces in the field still reach the same entry; user "u"
    // on server " host " files under "u@host".
    return user + QLatin1Char('@') + server.trimmed();
}

// QtKeychain answers asynchronously; the store's answer comes quickly or fails at once.
void runJob(QKeychain::Job &job)
{
    // The local loop waits for finished without handling user input, so the window takes no clicks
    // or keys meanwhile.
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

QString KeychainSecretStore::readPassword(const QString &server, const QString &user)
{
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    // Without a running store, the job fails instead of keeping the password in a plain file.
    job.setInsecureFallback(false);
    job.setKey(keyFor(server, user));
    runJob(job);
    // Any error, including a missing entry, reads as an empty password.
    return job.error() == QKeychain::NoError ? job.textData() : QString();
}

bool KeychainSecretStore::writePassword(const QString &server, const QString &user, const QString &password)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(keyFor(server, user));
    job.setTextData(password);
    runJob(job);
    return job.error() == QKeychain::NoError;
}

bool movePasswordToStore(ProjectSettings &settings, SecretStore &store)
{
    if (settings.Pass.isEmpty() || settings.Server.trimmed().isEmpty() || settings.User.isEmpty())
        return false;
    if (!store.writePassword(settings.Server, settings.User, settings.Pass))
        return false;
    // Cleared only after the store confirmed the write, so a refused write keeps the password in
    // memory.
    settings.Pass.clear();
    return true;
}

PasswordKeeper passwordKeeperFor(SecretStore &store)
{
    return [&store](const ProjectSettings &settings) {
        // With server and user named, whatever Pass holds is filed, even an empty one; the write's
        // result goes unreported.
        if (!settings.Server.trimmed().isEmpty() && !settings.User.isEmpty())
            store.writePassword(settings.Server, settings.User, settings.Pass);
    };
}

} // namespace vtm
