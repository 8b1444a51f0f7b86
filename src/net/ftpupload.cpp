// SPDX-License-Identifier: GPL-3.0-or-later
#include "ftpupload.h"

#include "curl.h"
#include "paralleltransfer.h"
#include "project/settingkeys.h"
#include "remotefolder.h"
#include "uploadorder.h"
#include "uploadrecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace vtm {

ServerAddress parseServerAddress(const QString &server)
{
    ServerAddress address;
    QString rest = server.trimmed();
    const int schemeEnd = rest.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        const QString scheme = rest.left(schemeEnd).toLower();
        if (scheme == QLatin1String("ftp"))
            address.protocol = ServerAddress::Protocol::Ftp;
        else if (scheme == QLatin1String("ftps"))
            address.protocol = ServerAddress::Protocol::Ftps;
        else if (scheme == QLatin1String("sftp"))
            address.protocol = ServerAddress::Protocol::Sftp;
        else
            return address;
        rest = rest.mid(schemeEnd + 3);
    }
    // A path after the host is not ours to follow: the folder field says where files go.
    rest = rest.section(QLatin1Char('/'), 0, 0);
    if (rest.contains(QLatin1Char('@')) || rest.isEmpty())
        return address;
    if (rest.startsWith(QLatin1Char('['))) { // IPv6 literal
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return address;
        address.host = rest.mid(1, close - 1);
        rest = rest.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return address;
        rest = rest.mid(1);
    } else {
        const int colon = rest.indexOf(QLatin1Char(':'));
        address.host = colon < 0 ? rest : rest.left(colon);
        rest = colon < 0 ? QString() : rest.mid(colon + 1);
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        address.port = rest.toInt(&ok);
        if (!ok || address.port <= 0 || address.port > 65535)
            return address;
    }
    static const QString kForbidden = QStringLiteral(" \t\r\n/\\?#%");
    for (QChar c : std::as_const(address.host))
        if (kForbidden.contains(c))
            return address;
    address.valid = !address.host.isEmpty();
    return address;
}

int uploadConnections(const ProjectSettings &settings)
{
    const SettingKey &key = settingKey(&ProjectSettings::Connections);
    return std::clamp(settings.Connections, key.minimum, std::min(key.maximum, kMaxUploadConnections));
}

QString normaliseServerFolder(const QString &folder)
{
    QString result = folder;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (result.endsWith(QLatin1Char('/')) && result != QLatin1String("/"))
        result.chop(1);
    if (!result.startsWith(QLatin1Char('/')))
        result.prepend(QLatin1Char('/'));
    return result;
}

QString uploadFileName(const QString &path)
{
    // A backslash is part of a file's name here, and the pages link to it under that name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString uploadSubFolder(const QString &path, const QString &saveDir)
{
    QString folder = path.left(path.size() - uploadFileName(path).size());
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString base = saveDir;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString relative = QDir::cleanPath(QDir(base).relativeFilePath(folder));
    if (relative == QLatin1String(".") || relative.startsWith(QLatin1String("..")) ||
        QDir::isAbsolutePath(relative))
        return QString();
    return relative;
}

QString uploadRoot(const QStringList &files, const QString &saveDir)
{
    const auto folderOf = [](const QString &path) {
        QString folder = path.left(path.size() - uploadFileName(path).size());
        folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QDir::cleanPath(folder);
    };
    const auto inside = [](const QString &folder, const QString &root) {
        return folder == root ||
               folder.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    };
    QString base = saveDir;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = QDir::cleanPath(base);
    bool allInside = !base.isEmpty();
    for (const QString &file : files)
        allInside = allInside && inside(folderOf(file), base);
    if (allInside || files.isEmpty())
        return saveDir;
    QString common = folderOf(files.first());
    for (const QString &file : files) {
        const QString folder = folderOf(file);
        while (!inside(folder, common) && common.contains(QLatin1Char('/')) && common != QLatin1String("/"))
            common = QDir::cleanPath(common + QStringLiteral("/.."));
    }
    return common;
}

qint64 totalUploadSize(const QStringList &files)
{
    qint64 total = 0;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.isFile())
            total += info.size();
    }
    return total;
}

QString unknownHostKeyMessage(const QString &host)
{
    return QStringLiteral(
               "Der Schlüssel des Servers \"%1\" ist unbekannt: Die Verbindung wurde nicht aufgebaut. "
               "Prüfen Sie den Schlüssel und tragen Sie ihn in ~/.ssh/known_hosts ein (etwa mit "
               "\"ssh %1\").")
        .arg(host);
}

QString changedHostKeyMessage(const QString &host)
{
    return QStringLiteral("Der Schlüssel des Servers \"%1\" stimmt nicht mit dem in ~/.ssh/known_hosts "
                          "überein: Die Verbindung wurde nicht aufgebaut, denn jemand könnte sich als dieser "
                          "Server ausgeben.")
        .arg(host);
}

QString maskedServer(const QString &server)
{
    const qsizetype schemeEnd = server.indexOf(QLatin1String("://"));
    const qsizetype start = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype end = server.indexOf(QLatin1Char('/'), start);
    if (end < 0)
        end = server.size();
    const qsizetype at = server.lastIndexOf(QLatin1Char('@'), end - 1);
    if (at < start)
        return server;
    return server.left(start) + QStringLiteral("***") + server.mid(at);
}

QString plainLoginNotice(const QString &server)
{
    return QStringLiteral("Der Server \"%1\" bietet keine Verschlüsselung an: Benutzername und Passwort "
                          "werden unverschlüsselt übertragen.")
        .arg(maskedServer(server));
}

QString connectionFailureMessage(const QString &server)
{
    return QStringLiteral("Es konnte keine Verbindung zum Server \"") + maskedServer(server) +
           QStringLiteral("\" hergestellt werden. Entweder ist der Server nicht erreichbar, oder die "
                          "angegebenen Benutzerdaten wurden nicht akzeptiert. Der Vorgang wird abgebrochen.");
}

namespace {

constexpr qint64 kRecordSaveMsecs = 3000;

QByteArray encodedPath(const QString &path)
{
    QByteArray out;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out += '/' + QUrl::toPercentEncoding(segment);
    return out;
}

// Base address of the remote target folder, ending in '/'.
QByteArray folderUrl(const ServerAddress &address, const QString &serverFolder)
{
    QByteArray url;
    switch (address.protocol) {
    case ServerAddress::Protocol::Ftp:
        url = "ftp://";
        break;
    case ServerAddress::Protocol::Ftps:
        url = "ftps://";
        break;
    case ServerAddress::Protocol::Sftp:
        url = "sftp://";
        break;
    }
    url +=
        address.host.contains(QLatin1Char(':')) ? '[' + address.host.toUtf8() + ']' : address.host.toUtf8();
    if (address.port > 0)
        url += ':' + QByteArray::number(address.port);
    const bool loginFolder = serverFolder.isEmpty() || serverFolder == QLatin1String("/");
    if (address.protocol == ServerAddress::Protocol::Sftp) {
        // sftp paths are absolute; "~" is the login folder.
        url += loginFolder ? QByteArray("/~") : encodedPath(serverFolder);
    } else if (!loginFolder) {
        // "%2F" makes an ftp path absolute instead of relative to the login folder.
        url += "/%2F" + encodedPath(serverFolder).mid(1);
    }
    return url + '/';
}

// Watches the plain FTP login: when the server refused TLS, the user hears of it before the
// password goes out (it follows the server's answer to USER).
struct LoginWatch {
    UploadObserver *observer = nullptr;
    QString server;
    bool tls = false;
    bool told = false;
};

int watchLogin(CURL *, curl_infotype type, char *data, size_t size, void *userdata)
{
    auto *watch = static_cast<LoginWatch *>(userdata);
    const QByteArrayView line(data, qsizetype(size));
    if (type == CURLINFO_HEADER_IN && line.startsWith("234"))
        watch->tls = true;
    else if (type == CURLINFO_HEADER_OUT && line.startsWith("USER ") && !watch->tls && !watch->told) {
        watch->told = true;
        watch->observer->notice(plainLoginNotice(watch->server));
    }
    // The conversation with the server, for whoever asks for vtm.net's debug lines; never the password.
    if (vtmNet().isDebugEnabled() &&
        (type == CURLINFO_HEADER_OUT || type == CURLINFO_HEADER_IN || type == CURLINFO_TEXT))
        qCDebug(vtmNet).noquote() << (type == CURLINFO_HEADER_OUT  ? "> "
                                      : type == CURLINFO_HEADER_IN ? "< "
                                                                   : "* ")
                                  << (line.startsWith("PASS ") ? QByteArray("PASS ***")
                                                               : line.toByteArray().trimmed());
    return 0;
}

// Only a host key that the user's known_hosts holds is accepted; an unknown or changed key ends
// the connection, and `userdata` learns which it was.
int acceptKnownHostOnly(CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch match, void *userdata)
{
    *static_cast<curl_khmatch *>(userdata) = match;
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

// The user's own key, as ssh would take it; the public half is derived from it.
QByteArray userPrivateKey()
{
    for (const char *name : {"id_ed25519", "id_ecdsa", "id_rsa"}) {
        const QString path = QDir::homePath() + QStringLiteral("/.ssh/") + QLatin1String(name);
        if (QFileInfo(path).isFile())
            return QFile::encodeName(path);
    }
    return {};
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

void setCommonOptions(CURL *curl, const UploadJob &job, const ServerAddress &address,
                      curl_khmatch *hostKeyMatch, LoginWatch *watch)
{
    // What a size request says comes as text: nothing of it belongs on standard output.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps,sftp");
    const QByteArray user = job.user.toUtf8();
    const QByteArray password = job.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData()); // copied by libcurl
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(job.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(job.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(job.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     address.protocol == ServerAddress::Protocol::Ftp ? long(CURLUSESSL_TRY)
                                                                      : long(CURLUSESSL_ALL));
    // TLS 1.2: with 1.3 the server's late session tickets sit unread on the data connection, and
    // closing it then resets the connection, so that the server may drop the end of a file that
    // was reported as sent.
    if (address.protocol != ServerAddress::Protocol::Sftp)
        curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                         long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
    if (!job.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(job.caFile).constData());
    if (address.protocol == ServerAddress::Protocol::Sftp) {
        // Only a host whose key the user's known_hosts lists is trusted.
        const QByteArray knownHosts =
            QFile::encodeName(QDir::homePath() + QStringLiteral("/.ssh/known_hosts"));
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, knownHosts.constData());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, acceptKnownHostOnly);
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, hostKeyMatch);
        long auth = CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD;
        if (const QByteArray key = userPrivateKey(); !key.isEmpty()) {
            auth |= CURLSSH_AUTH_PUBLICKEY;
            curl_easy_setopt(curl, CURLOPT_SSH_PRIVATE_KEYFILE, key.constData());
            curl_easy_setopt(curl, CURLOPT_SSH_PUBLIC_KEYFILE, "");
        }
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, auth);
        // Without a time limit libcurl's ssh code polls the socket with no wait at all while it
        // waits for the server's answers (closing a file, renaming it): a busy loop that keeps a
        // core per connection. Any limit turns it into a wait; a week never ends a real transfer.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(7 * 24 * 3600));
    }
    if (address.protocol == ServerAddress::Protocol::Ftp) {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchLogin);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, watch);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    }
}

QByteArray fileUrl(const QByteArray &base, const QString &remotePath)
{
    return base + encodedPath(remotePath).mid(1);
}

QByteArray folderOfUrl(const QByteArray &base, const QString &remotePath)
{
    const QString sub = remotePath.section(QLatin1Char('/'), 0, -2);
    return sub.isEmpty() ? base : base + encodedPath(sub).mid(1) + '/';
}

// What the server holds in the folders of an upload, each listed once, before any file goes.
class ServerListings {
public:
    ServerListings(CURL *curl, const QByteArray &base, bool sftp) : m_curl(curl), m_base(base), m_sftp(sftp)
    {
    }

    // The size of the file the server holds under `remote`: nullopt where it holds none, or
    // where the folder could not be listed and `known` is not asked for.
    std::optional<qint64> size(const QString &remote, bool *known = nullptr)
    {
        const QByteArray folder = folderOfUrl(m_base, remote);
        auto it = m_listings.find(folder);
        if (it == m_listings.end())
            it = m_listings.insert(folder, listRemoteFolder(m_curl, folder, m_sftp));
        if (known)
            *known = it->has_value();
        if (!it->has_value() || !(*it)->contains(uploadFileName(remote)))
            return std::nullopt;
        return (*it)->value(uploadFileName(remote));
    }

private:
    CURL *m_curl;
    QByteArray m_base;
    bool m_sftp;
    QHash<QByteArray, std::optional<QHash<QString, qint64>>> m_listings;
};

// Pages a visitor reaches by a folder's address rather than by a link: they always go up under a
// temporary name, even where they are new.
bool reachedByAddress(const QString &remote, const QString &entryPage)
{
    const QString name = remote.section(QLatin1Char('/'), -1);
    return remote == entryPage || name.compare(QLatin1String("index.html"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("index.htm"), Qt::CaseInsensitive) == 0;
}

// Files the record vouches for that the server does not hold in the recorded size (deleted or
// cut short there): each folder is listed once, or where it cannot be, each file asked for.
QStringList missingOnServer(ServerListings &listings, CURL *curl, const QByteArray &base, const QString &root,
                            const QStringList &files, const UploadRecord &record, bool sftp)
{
    QStringList missing;
    for (const QString &path : files) {
        const QString remote = remotePathOf(path, root);
        const qint64 expected = record.files().value(remote).size;
        bool listed = false;
        std::optional<qint64> size = listings.size(remote, &listed);
        if (!listed && !sftp)
            size = remoteFileSize(curl, fileUrl(base, remote));
        if (size != expected)
            missing << path;
    }
    return missing;
}

// Removes files of earlier uploads from `folder` (an absolute server path: commands do not
// follow the folder the transfers went to); gives the remote paths that are gone now.
QStringList deleteFromServer(CURL *curl, const QByteArray &base, const QString &folder,
                             const QStringList &stale, bool sftp)
{
    QStringList deleted;
    for (const QString &remote : stale) {
        // A name that could end the command early is not sent as one.
        if (remote.contains(QLatin1Char('\r')) || remote.contains(QLatin1Char('\n')) ||
            remote.contains(QLatin1Char('"')))
            continue;
        const QByteArray absolute =
            (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')).toUtf8() +
            remote.toUtf8();
        const QByteArray command = sftp ? "*rm \"" + absolute + '"' : "*DELE " + absolute;
        runRemoteCommand(curl, base, command);
        const auto listing = listRemoteFolder(curl, folderOfUrl(base, remote), sftp);
        const bool gone = listing ? !listing->contains(uploadFileName(remote))
                                  : !sftp && !remoteFileSize(curl, fileUrl(base, remote));
        if (gone)
            deleted << remote;
    }
    return deleted;
}

} // namespace

UploadResult uploadFiles(const UploadJob &job, UploadObserver &observer)
{
    UploadResult result;
    const ServerAddress address = parseServerAddress(job.server);
    if (!address.valid) {
        result.status = UploadResult::Status::ConnectionFailed;
        result.detail = QStringLiteral("ungültige Serveradresse");
        return result;
    }
    const bool sftp = address.protocol == ServerAddress::Protocol::Sftp;
    curl_khmatch hostKeyMatch = CURLKHMATCH_OK;
    LoginWatch watch{&observer, job.server};
    const auto configure = [&](curl::Easy &easy) {
        setCommonOptions(easy.get(), job, address, &hostKeyMatch, &watch);
    };
    const auto fail = [&](const QString &detail) {
        result.status = UploadResult::Status::ConnectionFailed;
        result.detail = detail;
        qCInfo(vtmNet) << "upload to" << maskedServer(job.server) << "failed:" << detail;
        result.hostKeyRefused = hostKeyMatch != CURLKHMATCH_OK;
        if (hostKeyMatch == CURLKHMATCH_MISSING)
            result.detail = unknownHostKeyMessage(address.host);
        else if (hostKeyMatch == CURLKHMATCH_MISMATCH)
            result.detail = changedHostKeyMessage(address.host);
        return result;
    };
    const QByteArray base = folderUrl(address, job.serverFolder);
    const QString root = uploadRoot(job.files, job.saveDir);

    // Connect, log in, make and enter the target folder before any file is sent; this
    // connection also asks the server what it holds, and closes before the files go.
    auto probe = std::make_unique<curl::Easy>();
    if (!probe->valid()) {
        result.status = UploadResult::Status::ConnectionFailed;
        return result;
    }
    configure(*probe);
    probe->set(CURLOPT_URL, base.constData());
    probe->set(CURLOPT_NOBODY, 1L);
    if (const CURLcode code = probe->perform(); code != CURLE_OK)
        return fail(probe->errorText(code));
    probe->set(CURLOPT_NOBODY, 0L);
    QString loginPath = sftp ? QStringLiteral("/~") : QStringLiteral("/");
    if (const char *entry = nullptr;
        curl_easy_getinfo(probe->get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry)
        loginPath = QString::fromUtf8(entry);
    // Commands do not follow the folder the transfers went to: they name absolute paths.
    const bool loginFolder = job.serverFolder.isEmpty() || job.serverFolder == QLatin1String("/");
    const QString commandFolder = loginFolder ? loginPath : job.serverFolder;

    QStringList toSend = job.files;
    // Written once before the first file, then at most every few seconds and at the end, however
    // the upload ends: a record that lags behind only costs files sent again.
    struct Keeper {
        UploadRecord record;
        bool dirty = false;
        QElapsedTimer saved;
        void save()
        {
            record.save();
            dirty = false;
            saved.start();
        }
        ~Keeper()
        {
            if (dirty)
                record.save();
        }
    } keeper;
    UploadRecord &record = keeper.record;
    QSet<QString> recorded; // remote paths an earlier upload put on the server
    ServerListings listings(probe->get(), base, sftp);
    if (job.useRecord) {
        record = UploadRecord::load(job);
        const UploadPlan plan = planUpload(job, record);
        result.stale = plan.stale;
        if (job.onlyChanged && plan.recordExists) {
            const QStringList missing =
                missingOnServer(listings, probe->get(), base, root, plan.unchanged, record, sftp);
            toSend.clear();
            for (const QString &path : job.files) {
                if (plan.changed.contains(path) || missing.contains(path))
                    toSend << path;
                else
                    result.skipped << path;
            }
        }
        // What is about to be sent is in doubt until it has arrived whole.
        for (const QString &path : std::as_const(toSend)) {
            const QString remote = remotePathOf(path, root);
            if (record.files().contains(remote))
                recorded.insert(remote);
            keeper.dirty = record.remove(remote) || keeper.dirty;
        }
        if (keeper.dirty)
            keeper.save();
        keeper.saved.start();
    }

    QList<ParallelFile> files;
    QStringList remotes;
    const QString entryPage = job.entryPage.isEmpty() ? QString() : remotePathOf(job.entryPage, root);
    for (const QString &path : std::as_const(toSend)) {
        const QString remote = remotePathOf(path, root);
        bool listed = false;
        const bool held = listings.size(remote, &listed).has_value();
        files << ParallelFile{path, remote, recorded.contains(remote) || held,
                              listed && !held && !reachedByAddress(remote, entryPage)};
        remotes << files.last().remote;
    }
    const QList<QList<int>> stages = sendStages(remotes, entryPage);
    QStringList inSendOrder;
    for (const QList<int> &stage : stages)
        for (const int index : stage)
            inSendOrder << toSend.at(index);
    observer.planned(inSendOrder, result.skipped);

    ParallelOptions options;
    options.connections = std::clamp(job.connections, 1, kMaxUploadConnections);
    options.sftp = sftp;
    options.baseUrl = base;
    options.sftpFolder = commandFolder;
    options.configure = configure;
    QList<bool> arrived(files.size(), false);
    const auto onArrived = [&](int index, qint64 size, const QByteArray &sha256) {
        arrived[index] = true;
        if (!job.useRecord)
            return;
        record.set(files.at(index).remote, {size, sha256});
        keeper.dirty = true;
        if (keeper.saved.hasExpired(kRecordSaveMsecs))
            keeper.save();
    };
    // The connection that asked goes on as the first of those that send, so that a server that
    // allows a user only a few connections never sees more than asked for.
    const ParallelOutcome outcome =
        sendInParallel(files, stages, options, observer, onArrived, std::move(probe));
    // Told in the list's order, as one connection would have sent them.
    for (int i = 0; i < files.size(); ++i) {
        if (arrived.at(i))
            result.sent << files.at(i).local;
        else if (outcome.failed.contains(i))
            result.failedFiles << files.at(i).local;
    }
    result.filesSent = int(result.sent.size());
    if (outcome.ending == ParallelOutcome::Ending::Broken)
        return fail(outcome.detail);
    if (outcome.ending == ParallelOutcome::Ending::Cancelled) {
        // Nothing links to a new file yet; one that was cut short by the cancel goes again.
        if (!outcome.partial.isEmpty()) {
            QStringList partial;
            for (const int index : outcome.partial)
                partial << files.at(index).remote;
            curl::Easy remover;
            configure(remover);
            deleteFromServer(remover.get(), base, commandFolder, partial, sftp);
        }
        result.status = UploadResult::Status::Cancelled;
        return result;
    }

    // Only now that the new pages are up do the old files go.
    if (job.useRecord && job.deleteStale && !result.stale.isEmpty() && !observer.cancelRequested()) {
        curl::Easy remover;
        configure(remover);
        result.deleted = deleteFromServer(remover.get(), base, commandFolder, result.stale, sftp);
        for (const QString &remote : std::as_const(result.deleted))
            record.remove(remote);
        keeper.save();
    }
    return result;
}

} // namespace vtm
