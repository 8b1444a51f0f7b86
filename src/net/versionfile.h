#pragma once

#include <QByteArray>
#include <QString>
#include <QVersionNumber>

namespace vtm {

// What the version file on the update server names: the released version, the installer's
// address and size, and optionally the installer's SHA-256 (fourth line, hexadecimal).
struct VersionFile {
    QString version; // empty when the first line is no version number
    QString installerUrl;
    qint64 installerLength = 0;
    QByteArray installerSha256; // 32 raw bytes, or empty
};

// Lines end in CR LF or LF. Only a first line that reads like a version number ("2", "2.3",
// "2.3.4" ...; blanks around it ignored) counts, so an error page or a status text is no version.
VersionFile parseVersionFile(const QByteArray &content);

enum class VersionVerdict { Failed, Current, Newer };

// Compared by their numbers (2.10 is newer than 2.9); a released version older than ours is no
// update either.
VersionVerdict compareVersions(const QString &released, const QString &own);

// Addresses whose downloads may be run: HTTPS; plain HTTP only on the loopback address and only
// when allowed (for tests).
bool isTrustedDownloadAddress(const QString &url, bool allowLoopbackHttp);

// True when the bytes hash to the expected SHA-256; an empty expectation never matches.
bool matchesSha256(const QByteArray &bytes, const QByteArray &expectedSha256);

} // namespace vtm
