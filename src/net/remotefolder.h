// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the server holds, asked on the upload's own connection. Each call leaves the handle
// neither uploading nor without body, whatever it found.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <curl/curl.h>

#include <optional>

namespace vtm {

// Sizes of the regular files in a listing, by name: MLSD lines ("type=file;size=12; name") or
// the long listing an sftp server gives ("-rw-r--r-- 1 u g 12 Dec 13 15:07 name").
QHash<QString, qint64> parseMlsdListing(const QByteArray &listing);
QHash<QString, qint64> parseLongListing(const QByteArray &listing);

// The files of the folder at `folderUrl` (ending in '/'), none where it is not there yet;
// nullopt when it cannot be listed.
std::optional<QHash<QString, qint64>> listRemoteFolder(CURL *curl, const QByteArray &folderUrl, bool sftp);
// The size of one file by SIZE; nullopt when the server has no such file.
std::optional<qint64> remoteFileSize(CURL *curl, const QByteArray &fileUrl);
// Sends one command after entering `folderUrl`; false when the server refused it.
bool runRemoteCommand(CURL *curl, const QByteArray &folderUrl, const QByteArray &command);

} // namespace vtm
