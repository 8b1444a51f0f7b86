// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "project/projectsettings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace vtm {

// Where the files go: parsed from the server field ("host", "host:port", "ftp://host[:port]",
// "ftps://host[:port]" for implicit TLS, "sftp://host[:port]").
struct ServerAddress {
    enum class Protocol { Ftp, Ftps, Sftp };
    Protocol protocol = Protocol::Ftp;
    QString host;
    int port = 0; // 0: the protocol's own port
    bool valid = false;
};
ServerAddress parseServerAddress(const QString &server);

// The server folder as the assistant shows and stores it: '\' becomes '/', trailing slashes
// go, a leading slash is added; empty gives "/".
QString normaliseServerFolder(const QString &folder);

// The folder of `path` below the gallery's target folder ("" for files lying in it, "B_img" for
// the picture folder); "" as well for a file outside the target folder.
QString uploadSubFolder(const QString &path, const QString &saveDir);

// The folder that sub-folders are taken relative to: `saveDir` when every file lies inside it,
// else the deepest folder that holds them all (a gallery written to another folder).
QString uploadRoot(const QStringList &files, const QString &saveDir);

// The last part of a path, split at '/' (a backslash belongs to the name).
QString uploadFileName(const QString &path);

constexpr int kDefaultUploadConnections = 4;
constexpr int kMaxUploadConnections = 8;

// The project's connection count as the upload takes it, within the range of its setting.
int uploadConnections(const ProjectSettings &settings);

struct UploadJob {
    QString server; // as typed: host, host:port or an address
    QString user;
    QString password;     // held in memory only, never logged or put into a message
    QString serverFolder; // normalised; "/" keeps the login folder
    QString saveDir;      // the gallery's target folder: sub-folders are taken relative to it
    QStringList files;    // full local paths, in upload order
    // A CA bundle trusted in addition to the system's (a server with its own certificate).
    QString caFile;
    // Keeps a record of what arrived (UploadRecord) and, with one, sends only the files whose
    // content differs from it or that the server no longer holds in the recorded size.
    bool useRecord = false;
    bool onlyChanged = true;  // with useRecord: false sends every file (and records them)
    bool deleteStale = false; // with useRecord: removes files of earlier uploads no longer listed
    // How many connections send files at once (1 to 8).
    int connections = kDefaultUploadConnections;
    // The gallery's first index page, sent last of all, so that visitors come in only when
    // everything it leads to is there; empty: no file is held back for last.
    QString entryPage;
    int connectTimeoutSeconds = 20;
    int stallTimeoutSeconds = 30; // a transfer or answer that stalls this long fails
};

struct UploadResult {
    enum class Status {
        Completed,        // every file was tried; see failedFiles
        Cancelled,        // stopped after a file on request
        ConnectionFailed, // connect, login, TLS, the target or a sub-folder failed, or the server went away
    };
    Status status = Status::Completed;
    QStringList failedFiles; // local paths of files that were tried and did not arrive
    int filesSent = 0;
    QStringList sent;            // local paths that arrived whole, in order
    QStringList skipped;         // local paths not sent because the server holds them already
    QStringList stale;           // remote paths of earlier uploads that are no longer part of the gallery
    QStringList deleted;         // of those, the ones removed from the server
    bool hostKeyRefused = false; // sftp: the server's key is not the one known_hosts holds
    QString detail;              // the library's reason for a connection failure (never holds the password)
};

// Told about the upload as it goes; called on the thread that runs uploadFiles().
class UploadObserver {
public:
    virtual ~UploadObserver() = default;
    // Once, before the first file: what is sent (the index of fileStarted counts in it) and
    // what is left out because the server holds it already.
    virtual void planned(const QStringList &toSend, const QStringList &skipped)
    {
        (void)toSend;
        (void)skipped;
    }
    virtual void fileStarted(int index, const QString &path, qint64 size) = 0;
    // Bytes of the current file sent so far.
    virtual void fileProgress(qint64 done, qint64 size) = 0;
    virtual void fileFinished(int index, const QString &path, bool ok) = 0;
    // Checked often while files are sent: a request ends every transfer at once.
    virtual bool cancelRequested() = 0;
    // Something the user should know before it happens (a login sent without encryption).
    virtual void notice(const QString &text) { (void)text; }
};

// Why an sftp server was refused: its key is missing from, or differs from, ~/.ssh/known_hosts.
QString unknownHostKeyMessage(const QString &host);
QString changedHostKeyMessage(const QString &host);

// The failure message of the assistant, naming the server as typed (without credentials).
QString connectionFailureMessage(const QString &server);

// The server field as it may be shown or logged: "user:password@" in it becomes "***@".
QString maskedServer(const QString &server);

// Said before a login goes out in clear because the server offers no TLS.
QString plainLoginNotice(const QString &server);

// Sends the files synchronously (run it on a worker thread) over job.connections connections,
// binary, passive, in the order that keeps the site whole; each file the server holds already
// (and the entry page) goes up under a temporary name and is renamed into place, a new one under
// its own name. Plain ftp asks for TLS and stays plain only where the server offers none.
UploadResult uploadFiles(const UploadJob &job, UploadObserver &observer);

// Sum of the sizes of the files that can be measured.
qint64 totalUploadSize(const QStringList &files);

} // namespace vtm
