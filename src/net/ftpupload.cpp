#include "ftpupload.h"

#include <QDir>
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
};

size_t readChunk(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *transfer = static_cast<Transfer *>(userdata);
    const qint64 n = transfer->file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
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
// the connection.
int acceptKnownHostOnly(CURL *, const curl_khkey *, const curl_khkey *, curl_khmatch match, void *)
{
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

void setCommonOptions(CURL *curl, const UploadJob &job, const ServerAddress &address, char *errorBuffer)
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
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
    }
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
    setCommonOptions(curl.get(), job, address, errorBuffer);
    LoginWatch watch{&observer, job.server};
    if (address.protocol == ServerAddress::Protocol::Ftp) {
        curl_easy_setopt(curl.get(), CURLOPT_DEBUGFUNCTION, watchLogin);
        curl_easy_setopt(curl.get(), CURLOPT_DEBUGDATA, &watch);
        curl_easy_setopt(curl.get(), CURLOPT_VERBOSE, 1L);
    }
    const QByteArray base = folderUrl(address, job.serverFolder);
    const QString root = uploadRoot(job.files, job.saveDir);

    const auto fail = [&](CURLcode code) {
        result.status = UploadResult::Status::ConnectionFailed;
        result.detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
        return result;
    };

    // Connect, log in, make and enter the target folder before any file is sent.
    curl_easy_setopt(curl.get(), CURLOPT_URL, base.constData());
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    if (const CURLcode code = curl_easy_perform(curl.get()); code != CURLE_OK)
        return fail(code);
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);

    for (int i = 0; i < job.files.size(); ++i) {
        if (observer.cancelRequested()) {
            result.status = UploadResult::Status::Cancelled;
            return result;
        }
        const QString &path = job.files.at(i);
        QFile file(path);
        const bool opened = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
        const qint64 size = opened ? file.size() : 0;
        observer.fileStarted(i, path, size);
        if (!opened) {
            result.failedFiles << path;
            observer.fileFinished(i, path, false);
            continue;
        }
        const QString sub = uploadSubFolder(path, root);
        const QByteArray url = base + (sub.isEmpty() ? QByteArray() : encodedPath(sub).mid(1) + '/') +
                               QUrl::toPercentEncoding(uploadFileName(path));
        Transfer transfer{&file, &observer, size, -1};
        errorBuffer[0] = 0;
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
        curl_easy_setopt(curl.get(), CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
        const CURLcode code = curl_easy_perform(curl.get());
        if (code == CURLE_OK) {
            ++result.filesSent;
            observer.fileFinished(i, path, true);
        } else {
            result.failedFiles << path;
            observer.fileFinished(i, path, false);
            if (!isFileFailure(code))
                return fail(code);
        }
    }
    return result;
}

} // namespace vtm
