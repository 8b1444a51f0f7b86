// SPDX-License-Identifier: GPL-3.0-or-later
#include "updatesettings.h"

#include "releasesignature.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace vtm {

UpdateSettings UpdateSettings::load()
{
    UpdateSettings s;
    // Ini format in user scope keeps the overrides in a per-user file named after organisation and
    // application, not in the platform's native settings store.
    QSettings config(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vignettarium"),
                     QStringLiteral("Vignettarium"));
    config.beginGroup(QStringLiteral("Update"));
    // Each value falls back to the default already held in s when the key is absent.
    s.versionFileUrl = config.value(QStringLiteral("VersionUrl"), s.versionFileUrl).toString();
    s.supportEmail = config.value(QStringLiteral("SupportEmail"), s.supportEmail).toString();
    s.downloadFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // With no known download location, packages go to the home folder, so downloadFolder is not
    // left empty.
    if (s.downloadFolder.isEmpty())
        s.downloadFolder = QDir::homePath();
    s.releaseKey = releasePublicKey();
    s.allowLoopbackHttp = config.value(QStringLiteral("AllowLoopbackHttp"), false).toBool();
    s.versionTimeoutMs = config.value(QStringLiteral("VersionTimeoutMs"), s.versionTimeoutMs).toInt();
    s.installerStallMs = config.value(QStringLiteral("InstallerStallMs"), s.installerStallMs).toInt();
    s.connectTimeoutMs = config.value(QStringLiteral("ConnectTimeoutMs"), s.connectTimeoutMs).toInt();
    return s;
}

} // namespace vtm
