// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real sshd on 127.0.0.1 for one test, with its own configuration, host key, user key and
// known_hosts in a temporary folder. The upload finds the user key and known_hosts below HOME,
// so the server points HOME there while it lives.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace vtm::test {

// Stands between sshd and the sftp server of OpenSSH: logs what the server does with files
// (sftp.log) and, once, ends the session after the client has sent `limit` bytes, as a line that
// dies in the middle of a file. What the server had received it still writes.
inline const char *const kSftpProxyScript = R"PY(
import os, select, subprocess, sys
control, limit = sys.argv[1], int(sys.argv[2])
log = open(os.path.join(control, 'sftp.log'), 'ab')
server = subprocess.Popen(['/usr/lib/openssh/sftp-server', '-e', '-l', 'DEBUG'],
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log)
marker = os.path.join(control, 'dropped')
armed = limit > 0 and not os.path.exists(marker)
passed = 0
client_in, client_out = sys.stdin.fileno(), sys.stdout.fileno()
server_in, server_out = server.stdin.fileno(), server.stdout.fileno()

def write_all(fd, data):
    while data:
        data = data[os.write(fd, data):]

while True:
    ready = select.select([client_in, server_out], [], [])[0]
    if client_in in ready:
        data = os.read(client_in, 65536)
        if not data:
            break
        write_all(server_in, data)
        passed += len(data)
        if armed and passed >= limit:
            open(marker, 'w').close()
            server.stdin.close()
            server.wait()
            os._exit(0)
    if server_out in ready:
        data = os.read(server_out, 65536)
        if not data:
            break
        write_all(client_out, data)
server.stdin.close()
server.wait()
)PY";

class SftpTestServer {
public:
    // dropAfterBytes > 0: the first session that gets that many bytes from the client ends there.
    explicit SftpTestServer(bool knownHost = true, qint64 dropAfterBytes = 0) : m_oldHome(qgetenv("HOME"))
    {
        const QString ssh = home() + QStringLiteral("/.ssh");
        QDir().mkpath(ssh);
        QDir().mkpath(root());
        if (!keygen(dir(QStringLiteral("host_key"))) || !keygen(ssh + QStringLiteral("/id_ed25519")))
            return;
        QFile::copy(ssh + QStringLiteral("/id_ed25519.pub"), dir(QStringLiteral("authorized_keys")));
        m_port = freePort();
        if (knownHost) {
            QFile known(ssh + QStringLiteral("/known_hosts"));
            if (!known.open(QIODevice::WriteOnly))
                return;
            known.write("[127.0.0.1]:" + QByteArray::number(m_port) + ' ' +
                        readAll(dir(QStringLiteral("host_key.pub"))));
        }
        QString subsystem = QStringLiteral("internal-sftp");
        if (dropAfterBytes > 0) {
            QFile proxy(dir(QStringLiteral("sftpproxy.py")));
            if (!proxy.open(QIODevice::WriteOnly))
                return;
            proxy.write(kSftpProxyScript);
            subsystem = QStringLiteral("/usr/bin/python3 %1 %2 %3")
                            .arg(dir(QStringLiteral("sftpproxy.py")), m_dir.path())
                            .arg(dropAfterBytes);
        }
        QFile config(dir(QStringLiteral("sshd_config")));
        if (!config.open(QIODevice::WriteOnly))
            return;
        config.write(
            QStringLiteral("ListenAddress 127.0.0.1\nPort %1\nHostKey %2\nAuthorizedKeysFile %3\n"
                           "PasswordAuthentication no\nKbdInteractiveAuthentication no\nUsePAM no\n"
                           "StrictModes no\nPidFile none\nSubsystem sftp %4\n"
                           "PermitRootLogin prohibit-password\n")
                .arg(m_port)
                .arg(dir(QStringLiteral("host_key")), dir(QStringLiteral("authorized_keys")), subsystem)
                .toUtf8());
        config.close();
        if (geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd")); // sshd run by root insists on it
        m_process.setProgram(QStringLiteral("/usr/sbin/sshd"));
        m_process.setArguments({QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                                dir(QStringLiteral("sshd_config"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(20000))
            return;
        while (m_process.state() == QProcess::Running && !m_log.contains("Server listening")) {
            m_process.waitForReadyRead(20000);
            m_log += m_process.readAll();
        }
        m_running = m_process.state() == QProcess::Running;
        qputenv("HOME", QFile::encodeName(home()));
    }

    ~SftpTestServer()
    {
        qputenv("HOME", m_oldHome);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }

    bool running() const { return m_running; }
    QString address() const { return QStringLiteral("sftp://127.0.0.1:") + QString::number(m_port); }
    // The user the server lets in: the one running the test, by key.
    QString user() const
    {
        return QString::fromLocal8Bit(qgetenv("USER").isEmpty() ? userName() : qgetenv("USER"));
    }
    // An absolute folder to upload into: files that arrived are checked here.
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    // With dropAfterBytes: what the sftp server did with files, its own log lines.
    QStringList serverLog() const
    {
        return QString::fromUtf8(readAll(dir(QStringLiteral("sftp.log")))).split(QLatin1Char('\n'));
    }

private:
    QString dir(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray userName()
    {
        QProcess id;
        id.start(QStringLiteral("id"), {QStringLiteral("-un")});
        id.waitForFinished(10000);
        return id.readAllStandardOutput().trimmed();
    }
    static bool keygen(const QString &path)
    {
        return QProcess::execute(QStringLiteral("ssh-keygen"),
                                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                  QStringLiteral("-N"), QString(), QStringLiteral("-f"), path}) == 0;
    }
    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QProcess m_process;
    QByteArray m_log;
    int m_port = 0;
    bool m_running = false;
};

} // namespace vtm::test
