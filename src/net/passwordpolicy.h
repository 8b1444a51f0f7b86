// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace vtm {

class SecretStore;

// Where the FTP password for an upload comes from, the same for the window and the command line,
// first found wins: the one given for this upload (the assistant's field, or
// VIGNETTARIUM_FTP_PASSWORD for vignettarium-cli), the one an old project file still holds, the
// desktop's secret store filed under server and user (asked only when both are named).
QString findPassword(const QString &given, const QString &held, const QString &server, const QString &user,
                     SecretStore &store);

} // namespace vtm
