// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

namespace vtm {

namespace curl {
class Multi;
}

// One blocking HTTP(S) GET on libcurl. Meant for a worker thread: cancel() may be called from
// any other thread and ends a running transfer at once.
class HttpDownload {
public:
    struct Options {
        int connectTimeoutMs = 15000;
        int totalTimeoutMs = 0;     // 0: no limit on the whole transfer
        int stallTimeoutMs = 30000; // no byte for this long ends the transfer; 0: no limit
        qint64 maxBytes = qint64(1) << 30;
    };

    enum class Error { None, BadAddress, Network, TimedOut, HttpStatus, TooLarge, Cancelled };

    struct Result {
        Error error = Error::None;
        int httpStatus = 0;
        QByteArray body;
        QString detail; // libcurl's message, for diagnostics only
        bool ok() const { return error == Error::None; }
    };

    // Called on the downloading thread after each piece received.
    using Progress = std::function<void(qint64 received)>;

    HttpDownload();
    ~HttpDownload();
    HttpDownload(const HttpDownload &) = delete;
    HttpDownload &operator=(const HttpDownload &) = delete;

    // Only http:// and https:// addresses are fetched; redirects never leave HTTPS once on it.
    // Any HTTP status of 400 or above is an error, so an error page is never taken as content.
    Result get(const QString &url, const Options &options, const Progress &progress = {});

    void cancel();

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;             // guards m_multi against cancel() from another thread
    curl::Multi *m_multi = nullptr; // alive while get() runs
};

} // namespace vtm
