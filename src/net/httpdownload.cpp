// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpdownload.h"

#include "curl.h"
#include "project/programfolder.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

namespace vtm {

namespace {

using Clock = std::chrono::steady_clock;

// Shared between get() and receive(); it lives on get()'s stack for the whole transfer, and
// libcurl reaches it through CURLOPT_WRITEDATA. lastActivity is the time the stall check in
// get()'s loop measures from.
struct Transfer {
    QByteArray body;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    Clock::time_point lastActivity;
    const HttpDownload::Progress *progress = nullptr;
};

// libcurl's write callback: each piece is appended to the body, refreshes lastActivity and reports
// the running total. A refused piece sets tooLarge, which errorFor uses to tell its own refusal
// apart from other write errors.
size_t receive(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t length = size * count;
    // The check comes before the append, so the body never exceeds maxBytes. Example: maxBytes
    // 100, 90 held and a 20-byte piece gives 110 > 100, so nothing of that piece is kept. A body
    // of exactly 100 passes.
    if (transfer->body.size() + qint64(length) > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0; // anything short of `length` makes libcurl stop with a write error
    }
    transfer->body.append(data, qsizetype(length));
    transfer->lastActivity = Clock::now();
    // Progress defaults to an empty std::function, so it is tested before it is called.
    if (transfer->progress && *transfer->progress)
        (*transfer->progress)(transfer->body.size());
    return length;
}

HttpDownload::Error errorFor(CURLcode code, bool tooLarge)
{
    switch (code) {
    case CURLE_OK:
        return HttpDownload::Error::None;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpDownload::Error::TimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return HttpDownload::Error::BadAddress;
    case CURLE_WRITE_ERROR:
        return tooLarge ? HttpDownload::Error::TooLarge : HttpDownload::Error::Network;
    default:
        return HttpDownload::Error::Network;
    }
}

} // namespace

HttpDownload::HttpDownload() = default;

HttpDownload::~HttpDownload() = default;

// The flag is set before the lock, so the loop in get() sees it once woken. The mutex stops get()
// from clearing m_multi and destroying its Multi between the check and wakeup().
void HttpDownload::cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_multi)
        m_multi->wakeup();
}

HttpDownload::Result HttpDownload::get(const QString &url, const Options &options, const Progress &progress)
{
    Result result;
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        result.error = Error::BadAddress;
        return result;
    }

    Transfer transfer;
    transfer.maxBytes = options.maxBytes;
    transfer.progress = &progress;
    transfer.lastActivity = Clock::now();

    curl::Easy easy;
    curl::StringList headers;
    if (!easy.valid()) {
        result.error = Error::Network;
        return result;
    }
    const QByteArray encoded = parsed.toEncoded();
    const QByteArray agent = QByteArray("Vignettarium/") + kVersion;
    CURL *h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, encoded.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once on HTTPS, a redirect must not fall back to plain HTTP.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR,
                     scheme == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A cancelled transfer must not wait for a slow name lookup to end.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    // The connect timeout is kept at 1 ms or more, because libcurl reads 0 as its own default. A
    // negative total timeout becomes 0, which libcurl reads as no limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, options.connectTimeoutMs)));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(std::max(0, options.totalTimeoutMs)));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    // Always the server's current file, never a cached one.
    headers.append("Cache-Control: no-cache");
    headers.append("Pragma: no-cache");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

    curl::Multi multi;
    if (!multi.valid()) {
        result.error = Error::Network;
        return result;
    }
    {
        std::lock_guard lock(m_mutex);
        // Published before the loop starts, so a cancel() from another thread can cut a poll
        // short.
        m_multi = &multi;
    }
    multi.add(easy);

    int running = 1;
    bool stalled = false;
    // Each pass runs perform, then polls for at most 1000 ms or until the stall deadline. Example:
    // stallTimeoutMs 30000 and 29600 ms idle leave a 400 ms poll; if no byte comes, the next pass
    // finds no time left and sets stalled.
    while (!m_cancelled) {
        if (!multi.perform(&running) || running == 0)
            break;
        int waitMs = 1000;
        if (options.stallTimeoutMs > 0) {
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - transfer.lastActivity);
            const auto left = options.stallTimeoutMs - idle.count();
            if (left <= 0) {
                stalled = true;
                break;
            }
            waitMs = int(std::min<long long>(waitMs, left));
        }
        multi.poll(std::chrono::milliseconds(waitMs));
    }

    // FAILED_INIT stays when no done message names our handle, as after a cancel or stall. The
    // detail logging below skips it.
    CURLcode code = CURLE_FAILED_INIT;
    while (CURLMsg *message = multi.nextDone()) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            code = message->data.result;
    }
    {
        std::lock_guard lock(m_mutex);
        // Cleared before the Multi is removed and goes out of scope, so cancel() never wakes a
        // dead handle.
        m_multi = nullptr;
    }
    multi.remove(easy);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    result.httpStatus = int(status);

    // Cancel ranks above stall, and stall above a loop left while libcurl was still running. Only
    // after those does libcurl's result code decide.
    if (m_cancelled)
        result.error = Error::Cancelled;
    else if (stalled)
        result.error = Error::TimedOut;
    else if (running != 0)
        result.error = Error::Network;
    else
        result.error = errorFor(code, transfer.tooLarge);
    // A status of 400 or above only replaces None, so a transport error keeps its own kind. The
    // status stays 0 when no response came.
    if (result.error == Error::None && status >= 400)
        result.error = Error::HttpStatus;
    if (code != CURLE_OK && code != CURLE_FAILED_INIT) {
        result.detail = easy.errorText(code);
        qCInfo(vtmNet) << "download of" << parsed.toDisplayString(QUrl::RemoveUserInfo)
                       << "failed:" << result.detail;
    }
    // The body is handed out only on success; any error leaves it empty.
    if (result.ok())
        result.body = std::move(transfer.body);
    return result;
}

} // namespace vtm
