// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/passwordpolicy.h"

#include "net/secretstore.h"

namespace vtm {

QString findPassword(const QString &given, const QString &held, const QString &server, const QString &user,
                     SecretStore &store)
{
    if (!given.isEmpty())
        return given;
    if (!held.isEmpty())
        return held;
    // The store files passwords under user and server, so with either missing there is nothing to
    // look up, and a server of blanks counts as missing.
    if (server.trimmed().isEmpty() || user.isEmpty())
        return {};
    return store.readPassword(server, user);
}

} // namespace vtm
