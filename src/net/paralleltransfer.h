// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Sends many files over a few connections at once (libcurl's multi interface): each connection
// logs in once and takes file after file; each file the server may show already goes up under
// a temporary name and is renamed into place; a transient failure is tried again after a pause, a broken-off
// file resumes where the server's copy ends.

#include "curl.h"
#include "ftpupload.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace vtm {

struct ParallelFile {
    QString local;
    QString remote; // below the upload folder, '/'-separated
    // The server is known to hold a file of this name (an earlier upload recorded it). Where
    // this is not known, a rename that finds the name taken is followed by one that replaces.
    bool onServer = false;
    // Sent under its own name, without the rename: the server holds no file of this name, so
    // no page there can link to it before the pages that do go up after it.
    bool direct = false;
};

struct ParallelOptions {
    int connections = 4;
    bool sftp = false;
    QByteArray baseUrl; // the upload folder's address, ending in '/'
    // sftp commands take absolute paths: the upload folder as one ("/~" is the login folder).
    QString sftpFolder;
    // What every connection shares: login, timeouts, TLS, host keys.
    std::function<void(curl::Easy &)> configure;
    int maxAttempts = 5; // of one file, counting the first
    std::chrono::milliseconds firstPause{250};
};

struct ParallelOutcome {
    enum class Ending { Done, Cancelled, Broken };
    Ending ending = Ending::Done;
    QList<int> failed;  // indexes of files that could not be sent (missing here, refused there)
    QString detail;     // Broken: libcurl's reason
    QList<int> partial; // new files that lie on the server in part, under their own name
    bool renameRefused = false;
};

// Sends `files` stage by stage (each a list of indexes into `files`; a stage is sent whole
// before the next begins). The observer hears of the files in stage order, one after another,
// whatever order they arrive in; `arrived` is called for each file as soon as it is in place.
// `loggedIn`, a handle configured alike whose connection is open already, becomes the first
// connection instead of a new login.
ParallelOutcome
sendInParallel(const QList<ParallelFile> &files, const QList<QList<int>> &stages,
               const ParallelOptions &options, UploadObserver &observer,
               const std::function<void(int index, qint64 size, const QByteArray &sha256)> &arrived,
               std::unique_ptr<curl::Easy> loggedIn = nullptr);

} // namespace vtm
