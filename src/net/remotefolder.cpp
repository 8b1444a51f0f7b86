// SPDX-License-Identifier: GPL-3.0-or-later
#include "remotefolder.h"

#include "curl.h"

#include "project/textdecode.h"

#include <QList>

namespace vtm {

namespace {

// This is libcurl's write callback. It appends each chunk to the QByteArray set as WRITEDATA and
// returns the full count, because a smaller return makes libcurl abort the transfer.
size_t appendBody(char *data, size_t size, size_t count, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(data, qsizetype(size * count));
    return size * count;
}

size_t discardBody(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// Undoes every option the helpers below set per call, so the shared handle's next request sends no
// MLSD or quote command and keeps no pointer to a helper's local body buffer.
void resetToPlain(CURL *curl)
{
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
}

} // namespace

QHash<QString, qint64> parseMlsdListing(const QByteArray &listing)
{
    QHash<QString, qint64> files;
    for (const QByteArray &line : splitLines(listing)) {
        // An MLSD line holds facts, one space, then the name, so a line without a space is
        // skipped.
        const qsizetype space = line.indexOf(' ');
        if (space < 0)
            continue;
        bool isFile = false;
        qint64 size = -1;
        for (const QByteArray &fact : line.left(space).split(';')) {
            const qsizetype eq = fact.indexOf('=');
            const QByteArray name = fact.left(eq).toLower();
            const QByteArray value = fact.mid(eq + 1);
            if (name == "type")
                isFile = value.toLower() == "file";
            else if (name == "size")
                size = value.toLongLong();
        }
        // Folders and entries without a size fact are left out. For example, "type=file;size=12; a
        // b.jpg" maps "a b.jpg" to 12, with the space in the name kept.
        if (isFile && size >= 0)
            files.insert(QString::fromUtf8(line.mid(space + 1)), size);
    }
    return files;
}

QHash<QString, qint64> parseLongListing(const QByteArray &listing)
{
    QHash<QString, qint64> files;
    for (const QByteArray &line : splitLines(listing)) {
        // Only lines whose mode starts with '-' (regular files) count; folders and links are
        // skipped.
        if (!line.startsWith('-'))
            continue;
        // Eight fields of whitespace, then the name as it is.
        qsizetype pos = 0;
        QList<QByteArray> fields;
        while (fields.size() < 8 && pos < line.size()) {
            while (pos < line.size() && line[pos] == ' ')
                ++pos;
            const qsizetype end = line.indexOf(' ', pos);
            if (end < 0)
                break;
            fields << line.mid(pos, end - pos);
            pos = end;
        }
        // Each round takes one field and leaves pos on the space after it. For "-rw-r--r-- 1 u g
        // 12 Dec 13 15:07 name" that gives fields[4] "12" and the name "name"; fewer fields, or
        // nothing after them, is no file.
        if (fields.size() < 8 || pos + 1 >= line.size())
            continue;
        bool ok = false;
        const qint64 size = fields[4].toLongLong(&ok);
        if (ok)
            files.insert(QString::fromUtf8(line.mid(pos + 1)), size);
    }
    return files;
}

std::optional<QHash<QString, qint64>> listRemoteFolder(CURL *curl, const QByteArray &folderUrl, bool sftp)
{
    QByteArray body;
    // A URL ending in '/' makes libcurl list the folder rather than fetch a file; for ftp the
    // listing command becomes MLSD.
    curl_easy_setopt(curl, CURLOPT_URL, folderUrl.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    if (!sftp)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "MLSD");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode code = curl_easy_perform(curl);
    // Reset before any return so that WRITEDATA no longer points at the local body.
    resetToPlain(curl);
    // A folder that is not there holds nothing (an ftp one is made on the way, as for uploads).
    if (sftp && code == CURLE_REMOTE_FILE_NOT_FOUND)
        return QHash<QString, qint64>();
    if (code != CURLE_OK)
        return std::nullopt;
    return sftp ? parseLongListing(body) : parseMlsdListing(body);
}

std::optional<qint64> remoteFileSize(CURL *curl, const QByteArray &fileUrl)
{
    curl_easy_setopt(curl, CURLOPT_URL, fileUrl.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    // With NOBODY, libcurl asks only for the file's size. length stays -1 when the request fails
    // or no size comes back.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode code = curl_easy_perform(curl);
    curl_off_t length = -1;
    if (code == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    resetToPlain(curl);
    if (length < 0)
        return std::nullopt;
    return qint64(length);
}

bool runRemoteCommand(CURL *curl, const QByteArray &folderUrl, const QByteArray &command)
{
    // commands outlives the perform and is destroyed only after resetToPlain has cleared
    // CURLOPT_QUOTE, so the handle is not left pointing at a freed list.
    curl::StringList commands;
    commands.append(command);
    curl_easy_setopt(curl, CURLOPT_URL, folderUrl.constData());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, commands.get());
    const CURLcode code = curl_easy_perform(curl);
    resetToPlain(curl);
    // A quote command the server rejects makes the whole perform fail, so the code tells whether
    // it was accepted.
    return code == CURLE_OK;
}

} // namespace vtm
