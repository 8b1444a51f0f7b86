// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests, on a thread of its own, so that both blocking
// downloads and windows waiting in their event loop can talk to it. One connection at a time.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vtm::test {

// Serves one accepted connection at a time on a loopback port the kernel picks. The test thread
// fills the route table through serve(), serveGated() and allow(), while run() reads it on
// m_thread; m_mutex guards both maps. A byte written to the m_wake pipe by the destructor breaks
// every poll in waitFor(), and m_stopping with m_changed releases a gated answer that is waiting
// for allow().
class TestHttpServer {
public:
    TestHttpServer()
    {
        // Binding to port 0 lets the kernel choose a free port, and getsockname then reads the
        // chosen number back into address.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listen, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // poll skips entries whose descriptor is negative, so with no pipe the wake entry in
        // waitFor() is never reported.
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            m_wake[0] = m_wake[1] = -1;
        // Started last, because run() uses m_listen and m_wake, which must be set before the
        // thread reads them.
        m_thread = std::thread([this] { run(); });
    }

    // Both signals are needed before join: m_stopping with notify_all frees an answer blocked on
    // m_changed, and the pipe byte frees a thread blocked in poll.
    ~TestHttpServer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        [[maybe_unused]] auto written = ::write(m_wake[1], "x", 1);
        // Joined before the descriptors are closed, so the thread never polls or accepts on a
        // closed socket.
        m_thread.join();
        ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
    }

    quint16 port() const { return m_port; }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

    // Answers GET `path` with the body; any other path gets a 404 error page.
    void serve(const QString &path, const QByteArray &body, int status = 200)
    {
        std::lock_guard lock(m_mutex);
        // Replaces any earlier route for the path and sets released back to 0.
        m_routes[path.toStdString()] = Route{body, status, false, 0};
    }

    // Like serve(), but the body goes out only as far as allow() has released it.
    void serveGated(const QString &path, const QByteArray &body)
    {
        std::lock_guard lock(m_mutex);
        // A gated route starts with nothing released, so the headers go out and the body waits.
        // Call allow() after this, not before, because this assignment resets released to 0.
        m_routes[path.toStdString()] = Route{body, 200, true, 0};
    }
    // Sets the total number of body bytes that may be sent, not an increment. On a path with no
    // route, operator[] first creates a default route: 200, empty body, not gated.
    void allow(const QString &path, qint64 bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            m_routes[path.toStdString()].released = bytes;
        }
        m_changed.notify_all();
    }

    // Counts every request line for the path, including those that got the 404 page.
    int requestCount(const QString &path) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_requests.find(path.toStdString());
        return it == m_requests.end() ? 0 : it->second;
    }

private:
    struct Route {
        QByteArray body;
        int status = 200;
        bool gated = false;
        qint64 released = 0;
    };

    // Waits for the socket or the stop signal; false when stopping.
    bool waitFor(int fd, short events)
    {
        pollfd fds[2] = {{fd, events, 0}, {m_wake[0], POLLIN, 0}};
        // With an infinite timeout, poll only returns early on an error such as EINTR, and the
        // call is then simply repeated.
        while (::poll(fds, 2, -1) < 0) {
        }
        // The pipe is never drained, so once the stop byte is written every later poll returns at
        // once and this stays false. A stop wins even when fd is ready too.
        return !(fds[1].revents & POLLIN);
    }

    bool sendAll(int fd, const char *data, qint64 size)
    {
        while (size > 0) {
            if (!waitFor(fd, POLLOUT))
                return false;
            // MSG_NOSIGNAL turns a client that has gone away into an error return instead of
            // SIGPIPE, which would end the test process.
            const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= sent;
        }
        return true;
    }

    void run()
    {
        while (waitFor(m_listen, POLLIN)) {
            // A failed accept just goes back to waiting.
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[4096];
        // Only the header block is read, up to the first blank line; any request body is ignored.
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitFor(client, POLLIN))
                return;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, size_t(got));
        }
        // Takes the text between the first and second space. For "GET /a.bin HTTP/1.1", start is 4
        // and path is "/a.bin". A query string stays part of the path.
        const size_t start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);

        Route route;
        {
            std::lock_guard lock(m_mutex);
            // Counted before the lookup, so requests for unknown paths show up in requestCount()
            // too.
            ++m_requests[path];
            const auto it = m_routes.find(path);
            if (it == m_routes.end())
                route = Route{"<html><body><h1>404 Not Found</h1></body></html>", 404, false, 0};
            else
                route = it->second;
        }
        // Content-Length is the full body size even for a gated route, so a client stopped early
        // sees a body shorter than announced.
        const QByteArray head = QByteArray("HTTP/1.1 ") + QByteArray::number(route.status) +
                                (route.status == 200 ? " OK" : " Error") +
                                "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (!sendAll(client, head.constData(), head.size()))
            return;
        if (!route.gated) {
            sendAll(client, route.body.constData(), route.body.size());
            return;
        }
        qint64 sent = 0;
        while (sent < route.body.size()) {
            qint64 released = 0;
            {
                std::unique_lock lock(m_mutex);
                // Reads m_routes[path] live, not the copy in route, because allow() changes only
                // the table. Example: a 1000-byte body with allow(300) sends bytes 0 to 300; a
                // later allow(1200) is clamped to 1000 below and sends the remaining 700.
                m_changed.wait(lock, [&] { return m_stopping || m_routes[path].released > sent; });
                if (m_stopping)
                    return;
                released = std::min<qint64>(m_routes[path].released, route.body.size());
            }
            if (!sendAll(client, route.body.constData() + sent, released - sent))
                return;
            sent = released;
        }
    }

    int m_listen = -1;
    // Read end used in waitFor(), write end written once by the destructor.
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    std::thread m_thread;
    // Mutable so that the const requestCount() can lock it.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::map<std::string, Route> m_routes;
    std::map<std::string, int> m_requests;
};

// A port that takes connections but never answers them: a server that hangs.
class SilentListener {
public:
    // Listens but never accepts. The kernel still completes handshakes up to the backlog, so
    // clients connect and then wait for an answer that never comes.
    SilentListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_fd); }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// A port on which nothing listens: connections are refused at once.
inline QString refusedUrl(const QString &path)
{
    // The socket is bound only to learn a free port number, then closed without ever listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return QStringLiteral("http://127.0.0.1:%1%2").arg(ntohs(address.sin_port)).arg(path);
}

} // namespace vtm::test
