// SPDX-License-Identifier: GPL-3.0-or-later
#include "versionfile.h"

#include "project/textdecode.h"

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>
#include <QUrl>

namespace vtm {

namespace {

bool looksLikeVersion(const QString &text)
{
    // One to four dot-separated parts of one to nine digits, e.g. "2.10.3"; nine digits keep each
    // part within int range.
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

VersionFile parseVersionFile(const QByteArray &content)
{
    VersionFile file;
    const QList<QByteArray> all = splitLines(content);
    const QString first = all.isEmpty() ? QString() : QString::fromUtf8(all.at(0)).trimmed();
    // Without a version on the first line, the file is rejected and every field stays empty.
    if (!looksLikeVersion(first))
        return file;
    file.version = first;
    // Lines are version, installer URL, length, base64 signature, then change notes; each later
    // line may be missing.
    if (all.size() > 1)
        file.installerUrl = QString::fromUtf8(all.at(1)).trimmed();
    if (all.size() > 2) {
        bool ok = false;
        const qint64 length = all.at(2).trimmed().toLongLong(&ok);
        // A length that is not a positive number stays unset without failing the file.
        if (ok && length > 0)
            file.installerLength = length;
    }
    if (all.size() > 3) {
        // Strict decoding rejects stray characters, and only a 64-byte result, the size of an
        // Ed25519 signature, is kept.
        const auto decoded =
            QByteArray::fromBase64Encoding(all.at(3).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && decoded.decoded.size() == 64)
            file.signature = decoded.decoded;
    }
    // The notes are shown as plain text; a runaway file cannot flood the window.
    constexpr int kMaxChanges = 12;
    constexpr int kMaxChangeLength = 200;
    // Notes start on the fifth line; blank lines are skipped and do not count toward the twelve.
    for (qsizetype i = 4; i < all.size() && file.changes.size() < kMaxChanges; ++i) {
        const QString line = QString::fromUtf8(all.at(i)).simplified();
        if (!line.isEmpty())
            file.changes << line.left(kMaxChangeLength);
    }
    return file;
}

VersionVerdict compareVersions(const QString &released, const QString &own)
{
    if (released.isEmpty())
        return VersionVerdict::Failed;
    const QVersionNumber theirs = QVersionNumber::fromString(released);
    const QVersionNumber ours = QVersionNumber::fromString(own);
    if (theirs.isNull())
        return VersionVerdict::Failed;
    // normalized() drops trailing zeros, so "1.2.0" equals "1.2", and an own version that does not
    // parse is older than any release.
    return QVersionNumber::compare(theirs.normalized(), ours.normalized()) > 0 ? VersionVerdict::Newer
                                                                               : VersionVerdict::Current;
}

bool isTrustedDownloadAddress(const QString &url, bool allowLoopbackHttp)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http") || !allowLoopbackHttp)
        return false;
    // A host name that is not an IP address gives a null QHostAddress, which is not loopback;
    // hence the separate localhost test.
    const QHostAddress host(parsed.host());
    return host.isLoopback() || parsed.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

QString packageFileName(const QString &url, const QString &version)
{
    // A plain name of letters, digits and ._+~- up to 121 characters is kept; an empty name or one
    // with spaces or a leading dot falls back to one built from the version.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]{0,120}$"));
    const QString name = QUrl(url).fileName();
    if (plain.match(name).hasMatch())
        return name;
    return QStringLiteral("vignettarium-%1").arg(version);
}

} // namespace vtm
