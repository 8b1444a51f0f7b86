#include "versionfile.h"

#include "project/textdecode.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QList>
#include <QRegularExpression>
#include <QUrl>

namespace vtm {

namespace {

bool looksLikeVersion(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,3}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

VersionFile parseVersionFile(const QByteArray &content)
{
    VersionFile file;
    const QList<QByteArray> all = splitLines(content);
    const QString first = all.isEmpty() ? QString() : QString::fromUtf8(all.at(0)).trimmed();
    if (!looksLikeVersion(first))
        return file;
    file.version = first;
    if (all.size() > 1)
        file.installerUrl = QString::fromUtf8(all.at(1)).trimmed();
    if (all.size() > 2) {
        bool ok = false;
        const qint64 length = all.at(2).trimmed().toLongLong(&ok);
        if (ok && length > 0)
            file.installerLength = length;
    }
    if (all.size() > 3) {
        const QByteArray hex = all.at(3).trimmed();
        static const QRegularExpression sha(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        if (sha.match(QString::fromLatin1(hex)).hasMatch())
            file.installerSha256 = QByteArray::fromHex(hex);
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
    const QHostAddress host(parsed.host());
    return host.isLoopback() || parsed.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

bool matchesSha256(const QByteArray &bytes, const QByteArray &expectedSha256)
{
    if (expectedSha256.size() != 32)
        return false;
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) == expectedSha256;
}

} // namespace vtm
