#include "ftpupload.h"

#include "remotefolder.h"
#include "uploadrecord.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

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
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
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

QString connectionFailureMessage(const QString &server)
{
    return QStringLiteral("Es konnte keine Verbindung zum Server \"") + server +
           QStringLiteral("\" hergestellt werden. Entweder ist der Server nicht erreichbar, oder die "
                          "angegebenen Benutzerdaten wurden nicht akzeptiert. Der Vorgang wird abgebrochen.");
}

namespace {

constexpr qint64 kRecordSaveMsecs = 3000;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurlGlobal()
{
    static CurlGlobal once;
}

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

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

struct Transfer {
    QFile *file = nullptr;
    UploadObserver *observer = nullptr;
    qint64 size = 0;
    qint64 reported = -1;
    // Of the bytes as they were sent, so that the record names what arrived.
    QCryptographicHash hash{QCryptographicHash::Sha256};
    qint64 read = 0;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const qint64 n = transfer->file->read(buffer, qint64(size * count));
    if (n < 0)
        return CURL_READFUNC_ABORT;
    transfer->hash.addData(QByteArrayView(buffer, n));
    transfer->read += n;
    return size_t(n);
}

int progress(void *userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    if (transfer->observer && ulnow != transfer->reported) {
        transfer->reported = ulnow;
        transfer->observer->fileProgress(qint64(ulnow), transfer->size);
    }
    return 0;
}

// Failures that concern one file only; everything else means the connection is unusable.
bool isFileFailure(CURLcode code)
{
    switch (code) {
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
    case CURLE_READ_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
        return true;
    default:
        return false;
    }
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

void setCommonOptions(CURL *curl, const UploadJob &job, const ServerAddress &address, char *errorBuffer,
                      curl_khmatch *hostKeyMatch)
{
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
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

// Files the record vouches for that the server does not hold in the recorded size (deleted or
// cut short there): each folder is listed once, or where it cannot be, each file asked for.
QStringList missingOnServer(CURL *curl, const QByteArray &base, const QString &root, const QStringList &files,
                            const UploadRecord &record, bool sftp)
{
    QStringList missing;
    QHash<QString, std::optional<QHash<QString, qint64>>> listings;
    for (const QString &path : files) {
        const QString remote = remotePathOf(path, root);
        const QByteArray folder = folderOfUrl(base, remote);
        const QString key = QString::fromLatin1(folder);
        if (!listings.contains(key))
            listings.insert(key, listRemoteFolder(curl, folder, sftp));
        const auto &listing = listings[key];
        const qint64 expected = record.files().value(remote).size;
        std::optional<qint64> size;
        if (listing)
            size = listing->contains(uploadFileName(remote))
                       ? std::optional(listing->value(uploadFileName(remote)))
                       : std::nullopt;
        else if (!sftp)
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
    ensureCurlGlobal();
    UploadResult result;
    const ServerAddress address = parseServerAddress(job.server);
    if (!address.valid) {
        result.status = UploadResult::Status::ConnectionFailed;
        result.detail = QStringLiteral("ungültige Serveradresse");
        return result;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        result.status = UploadResult::Status::ConnectionFailed;
        return result;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_khmatch hostKeyMatch = CURLKHMATCH_OK;
    setCommonOptions(curl.get(), job, address, errorBuffer, &hostKeyMatch);
    const QByteArray base = folderUrl(address, job.serverFolder);
    const QString root = uploadRoot(job.files, job.saveDir);

    const auto fail = [&](CURLcode code) {
        result.status = UploadResult::Status::ConnectionFailed;
        result.detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        result.hostKeyRefused = hostKeyMatch != CURLKHMATCH_OK;
        if (hostKeyMatch == CURLKHMATCH_MISSING)
            result.detail = unknownHostKeyMessage(address.host);
        else if (hostKeyMatch == CURLKHMATCH_MISMATCH)
            result.detail = changedHostKeyMessage(address.host);
        return result;
    };

    // Connect, log in, make and enter the target folder before any file is sent.
    curl_easy_setopt(curl.get(), CURLOPT_URL, base.constData());
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    if (const CURLcode code = curl_easy_perform(curl.get()); code != CURLE_OK)
        return fail(code);
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 0L);
    QString loginPath = QStringLiteral("/");
    if (const char *entry = nullptr;
        curl_easy_getinfo(curl.get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry && *entry)
        loginPath = QString::fromUtf8(entry);

    const bool sftp = address.protocol == ServerAddress::Protocol::Sftp;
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
    if (job.useRecord) {
        record = UploadRecord::load(job);
        const UploadPlan plan = planUpload(job, record);
        result.stale = plan.stale;
        if (job.onlyChanged && plan.recordExists) {
            const QStringList missing = missingOnServer(curl.get(), base, root, plan.unchanged, record, sftp);
            toSend.clear();
            for (const QString &path : job.files) {
                if (plan.changed.contains(path) || missing.contains(path))
                    toSend << path;
                else
                    result.skipped << path;
            }
        }
        // What is about to be sent is in doubt until it has arrived whole.
        for (const QString &path : std::as_const(toSend))
            keeper.dirty = record.remove(remotePathOf(path, root)) || keeper.dirty;
        if (keeper.dirty)
            keeper.save();
        keeper.saved.start();
    }
    observer.planned(toSend, result.skipped);

    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, progress);
    for (int i = 0; i < toSend.size(); ++i) {
        if (observer.cancelRequested()) {
            result.status = UploadResult::Status::Cancelled;
            return result;
        }
        const QString &path = toSend.at(i);
        QFile file(path);
        const bool opened = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
        const qint64 size = opened ? file.size() : 0;
        observer.fileStarted(i, path, size);
        if (!opened) {
            result.failedFiles << path;
            observer.fileFinished(i, path, false);
            continue;
        }
        const QByteArray url = fileUrl(base, remotePathOf(path, root));
        Transfer transfer{&file, &observer, size, -1};
        errorBuffer[0] = 0;
        curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        const CURLcode code = curl_easy_perform(curl.get());
        // The transfer's state ends with this file; later requests report no progress.
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, nullptr);
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, nullptr);
        if (code == CURLE_OK && transfer.read == size) {
            ++result.filesSent;
            result.sent << path;
            if (job.useRecord) {
                record.set(remotePathOf(path, root), {size, transfer.hash.result()});
                keeper.dirty = true;
                if (keeper.saved.hasExpired(kRecordSaveMsecs))
                    keeper.save();
            }
            observer.fileFinished(i, path, true);
        } else {
            result.failedFiles << path;
            observer.fileFinished(i, path, false);
            if (code != CURLE_OK && !isFileFailure(code))
                return fail(code);
        }
    }
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 0L);
    if (job.useRecord && job.deleteStale && !observer.cancelRequested()) {
        const bool loginFolder = job.serverFolder.isEmpty() || job.serverFolder == QLatin1String("/");
        QString folder = job.serverFolder;
        if (loginFolder && sftp)
            folder = QStringLiteral("/~");
        else if (loginFolder)
            folder = loginPath;
        result.deleted = deleteFromServer(curl.get(), base, folder, result.stale, sftp);
        for (const QString &remote : std::as_const(result.deleted))
            record.remove(remote);
        keeper.save();
    }
    return result;
}

} // namespace vtm
