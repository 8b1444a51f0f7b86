// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

namespace vtm {

#include <QStringList>

// What the version file on the update server names: the released version, the package's address
// and size, then optionally the package's Ed25519 signature by the release key (fourth line,
// Base64) and what changed (each further line one point).
struct VersionFile {
    QString version; // empty when the first line is no version number
    QString installerUrl;
    qint64 installerLength = 0;
    QByteArray signature; // 64 raw bytes, or empty
    QStringList changes;
};

// Lines end in CR LF or LF. Only a first line that reads like a version number ("2", "2.3",
// "2.3.4" ...; blanks around it ignored) counts, so an error page or a status text is no version.
VersionFile parseVersionFile(const QByteArray &content);

enum class VersionVerdict { Failed, Current, Newer };

// Compared by their numbers (2.10 is newer than 2.9); a released version older than ours is no
// update either.
VersionVerdict compareVersions(const QString &released, const QString &own);

// Addresses a package may be fetched from: HTTPS; plain HTTP only on the loopback address and only
// when allowed (for tests).
bool isTrustedDownloadAddress(const QString &url, bool allowLoopbackHttp);

// The name a downloaded package is saved under: the last part of its address when that is a plain
// file name, else one made of the version. Never a path, never a hidden file.
QString packageFileName(const QString &url, const QString &version);

} // namespace vtm
