// SPDX-License-Identifier: GPL-3.0-or-later
#include "net/httpdownload.h"

#include "testhttpserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

using vtm::HttpDownload;
using vtm::test::SilentListener;
using vtm::test::TestHttpServer;

namespace {

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

HttpDownload::Options quick()
{
    HttpDownload::Options options;
    options.connectTimeoutMs = 2000;
    options.totalTimeoutMs = 20000;
    options.stallTimeoutMs = 20000;
    return options;
}

// Collects progress reports made on the downloading thread and lets the test wait for one.
class ProgressLog {
public:
    HttpDownload::Progress callback()
    {
        return [this](qint64 received) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(received);
            m_changed.notify_all();
        };
    }
    bool waitFor(qint64 received)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return !m_reports.empty() && m_reports.back() == received; });
    }
    std::vector<qint64> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<qint64> m_reports;
};

} // namespace

TEST(HttpDownload, ServedFileArrivesWhole)
{
    TestHttpServer server;
    const QByteArray body = pattern(200000);
    server.serve(QStringLiteral("/big.bin"), body);
    HttpDownload download;
    const auto result = download.get(server.url(QStringLiteral("/big.bin")), quick());
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.httpStatus, 200);
    EXPECT_EQ(result.body, body);
}

TEST(HttpDownload, FailuresGiveNoContentAndNoHang)
{
    TestHttpServer server;
    server.serve(QStringLiteral("/gone"), "Service temporarily unavailable", 503);
    server.serve(QStringLiteral("/large"), pattern(5000));
    SilentListener silent;

    auto hangingTotal = quick();
    hangingTotal.totalTimeoutMs = 300;
    auto hangingStall = quick();
    hangingStall.stallTimeoutMs = 300;
    auto small = quick();
    small.maxBytes = 1000;

    struct Case {
        const char *name;
        QString url;
        HttpDownload::Options options;
        HttpDownload::Error error;
    } cases[] = {
        {"missing file", server.url(QStringLiteral("/nothing.dat")), quick(),
         HttpDownload::Error::HttpStatus},
        {"server error page", server.url(QStringLiteral("/gone")), quick(), HttpDownload::Error::HttpStatus},
        {"nobody listening", vtm::test::refusedUrl(QStringLiteral("/v.dat")), quick(),
         HttpDownload::Error::Network},
        {"silent server, whole limit", silent.url(QStringLiteral("/v.dat")), hangingTotal,
         HttpDownload::Error::TimedOut},
        {"silent server, stall limit", silent.url(QStringLiteral("/v.dat")), hangingStall,
         HttpDownload::Error::TimedOut},
        {"more than allowed", server.url(QStringLiteral("/large")), small, HttpDownload::Error::TooLarge},
        {"local file", QStringLiteral("file:///etc/passwd"), quick(), HttpDownload::Error::BadAddress},
        {"other protocol", QStringLiteral("ftp://127.0.0.1/v.dat"), quick(), HttpDownload::Error::BadAddress},
        {"no address", QStringLiteral("kein Link"), quick(), HttpDownload::Error::BadAddress},
        {"empty", QString(), quick(), HttpDownload::Error::BadAddress},
    };
    for (const Case &c : cases) {
        HttpDownload download;
        const auto result = download.get(c.url, c.options);
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_TRUE(result.body.isEmpty()) << c.name;
    }
}

TEST(HttpDownload, ReportsBytesAsTheyArrive)
{
    TestHttpServer server;
    const QByteArray body = pattern(5000);
    server.serveGated(QStringLiteral("/setup.bin"), body);
    HttpDownload download;
    ProgressLog log;
    auto running = std::async(std::launch::async, [&] {
        return download.get(server.url(QStringLiteral("/setup.bin")), quick(), log.callback());
    });
    for (qint64 step : {1000, 2048, 4999, 5000}) {
        server.allow(QStringLiteral("/setup.bin"), step);
        ASSERT_TRUE(log.waitFor(step)) << step;
    }
    const auto result = running.get();
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.body, body);
    const auto reports = log.reports();
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

TEST(HttpDownload, CancelEndsAWaitingTransfer)
{
    TestHttpServer server;
    server.serveGated(QStringLiteral("/setup.bin"), pattern(5000));
    HttpDownload download;
    ProgressLog log;
    auto options = quick();
    options.totalTimeoutMs = 0;
    options.stallTimeoutMs = 0; // only the cancel can end it
    auto running = std::async(std::launch::async, [&] {
        return download.get(server.url(QStringLiteral("/setup.bin")), options, log.callback());
    });
    server.allow(QStringLiteral("/setup.bin"), 100);
    ASSERT_TRUE(log.waitFor(100));
    download.cancel();
    const auto result = running.get();
    EXPECT_EQ(result.error, HttpDownload::Error::Cancelled);
    EXPECT_TRUE(result.body.isEmpty());
}
