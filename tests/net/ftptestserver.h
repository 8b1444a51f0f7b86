// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A real FTP server (pyftpdlib) on 127.0.0.1 for one test, serving a temporary folder.
// Header only, so that the window tests can start one as well.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vtm::test {

inline const char *const kFtpServerScript = R"PY(
import os, sys, time
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

root, control, user, password = sys.argv[1:5]
options = dict(arg.split('=', 1) for arg in sys.argv[5:])
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm='elradfmwMT')
base = FTPHandler
if 'cert' in options:
    base = TLS_FTPHandler
    base.certfile = options['cert']
    base.tls_control_required = True
    base.tls_data_required = True
    # pyftpdlib 1.5.7 drops a data connection whose TLS handshake is still running (fixed upstream
    # in 1.5.8): let it read while the handshake runs.
    from pyftpdlib.handlers import TLS_DTPHandler
    _readable = TLS_DTPHandler.readable
    TLS_DTPHandler.readable = lambda self: self._ssl_accepting or _readable(self)
if options.get('implicit') == '1':
    # TLS from the first byte: the greeting comes only after the handshake.
    class ImplicitTls(base):
        def handle(self):
            self.secure_connection(self.ssl_context)

        def handle_ssl_established(self):
            FTPHandler.handle(self)
    base = ImplicitTls
die_after = int(options.get('die_after', '0'))
hold = options.get('hold', '')
drop_name = options.get('drop_name', '')
drop_at = int(options.get('drop_at', '0'))
fail421 = int(options.get('fail421', '0'))
no_rename = options.get('no_rename') == '1'
TEMP_SUFFIX = '.vtm-teil'

def relative(file):
    return os.path.relpath(file, root)

def final_name(file):
    # A file sent under its temporary name counts under the name it is renamed to.
    name = os.path.basename(file)
    if name.startswith('.') and name.endswith(TEMP_SUFFIX):
        return name[1:-len(TEMP_SUFFIX)]
    return name

def log(name, line):
    with open(os.path.join(control, name), 'a', encoding='utf-8') as out:
        out.write(line + '\n')

def placed(file):
    # What visitors can see now: a file under its own name.
    log('stor.log', relative(file))
    Handler.placed += 1
    if die_after and Handler.placed >= die_after:
        os._exit(0)

class DropDtp(base.dtp_handler):
    def handle_read_event(self):
        super().handle_read_event()
        marker = os.path.join(control, 'dropped')
        if (drop_at and self.receive and self.file_obj is not None and not os.path.exists(marker)
                and final_name(self.file_obj.name) == drop_name and self.tot_bytes_received >= drop_at):
            # The line goes dead in the middle of the file: what arrived stays, nothing is answered.
            open(marker, 'w').close()
            self.file_obj.flush()
            log('events.log', 'PART %s %d' % (relative(self.file_obj.name), os.path.getsize(self.file_obj.name)))
            self.cmd_channel.close()

class Handler(base):
    placed = 0
    stors = 0
    dtp_handler = DropDtp

    def ftp_STOR(self, file, mode='w'):
        Handler.stors += 1
        if fail421 and Handler.stors == fail421:
            self.respond('421 Zu viele Verbindungen, bitte spaeter.')
            self.close_when_done()
            return
        start = self._restart_position if mode != 'a' else (os.path.getsize(file) if os.path.exists(file) else 0)
        log('events.log', '%s %s %d' % ('APPE' if mode == 'a' else 'STOR', relative(file), start))
        held = hold
        if os.path.exists(os.path.join(control, 'hold-name')):
            with open(os.path.join(control, 'hold-name'), encoding='utf-8') as name:
                held = name.read()
        if held and final_name(file) == held:
            # Keeps the transfer of this file open until the test lets it go.
            open(os.path.join(control, 'holding'), 'w').close()
            deadline = time.time() + 60
            while not os.path.exists(os.path.join(control, 'release')) and time.time() < deadline:
                time.sleep(0.01)
        return super().ftp_STOR(file, mode)

    def ftp_RNFR(self, path):
        if no_rename:
            self.respond('502 RNFR nicht unterstuetzt.')
            return
        return super().ftp_RNFR(path)

    def ftp_RNTO(self, path):
        source = self._rnfr
        result = super().ftp_RNTO(path)
        if os.path.exists(path) and source and not os.path.exists(source):
            log('events.log', 'RNTO %s %s' % (relative(source), relative(path)))
            placed(path)
        return result

    def on_login(self, username):
        log('logins.log', username)

    def on_file_received(self, file):
        log('events.log', 'DONE %s %d' % (relative(file), os.path.getsize(file)))
        if not os.path.basename(file).endswith(TEMP_SUFFIX):
            placed(file)

    def on_incomplete_file_received(self, file):
        if os.path.exists(file):
            log('events.log', 'PART %s %d' % (relative(file), os.path.getsize(file)))

Handler.authorizer = authorizer
Handler.passive_ports = None
import logging
from pyftpdlib.log import config_logging
config_logging(level=logging.WARNING)  # the test output shows failures, not every command
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

struct FtpServerOptions {
    QString user = QStringLiteral("galerie");
    QString password = QStringLiteral("geheim 1ä");
    bool tls = false;         // explicit TLS required
    bool implicitTls = false; // with tls: TLS from the first byte (ftps://)
    int dieAfterFiles = 0;    // the server process ends after this many files put in place
    QString holdFile;         // the transfer of this file waits for release()
    QString dropFile;         // the connection dies once in the middle of this file ...
    int dropAfterBytes = 0;   // ... after this many of its bytes arrived
    int fail421AtStore = 0;   // this store command (counted from 1) is answered 421, once
    bool refuseRename = false;
};

class FtpTestServer {
public:
    using Options = FtpServerOptions;

    explicit FtpTestServer(const Options &options = {}) : m_options(options)
    {
        QDir().mkpath(root());
        QDir().mkpath(control());
        QStringList args{control() + QStringLiteral("/server.py"), root(), control(), options.user,
                         options.password};
        QFile script(control() + QStringLiteral("/server.py"));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(kFtpServerScript);
        script.close();
        if (options.tls) {
            if (!makeCertificate())
                return;
            args << QStringLiteral("cert=") + certificate();
            if (options.implicitTls)
                args << QStringLiteral("implicit=1");
        }
        if (options.dieAfterFiles > 0)
            args << QStringLiteral("die_after=") + QString::number(options.dieAfterFiles);
        if (!options.holdFile.isEmpty())
            args << QStringLiteral("hold=") + options.holdFile;
        if (!options.dropFile.isEmpty())
            args << QStringLiteral("drop_name=") + options.dropFile
                 << QStringLiteral("drop_at=") + QString::number(options.dropAfterBytes);
        if (options.fail421AtStore > 0)
            args << QStringLiteral("fail421=") + QString::number(options.fail421AtStore);
        if (options.refuseRename)
            args << QStringLiteral("no_rename=1");
        m_process.setProgram(python());
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(20000))
            return;
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(20000);
        m_port = m_process.readLine().trimmed().toInt();
    }

    ~FtpTestServer()
    {
        release();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool running() const { return m_port > 0; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }
    const Options &options() const { return m_options; }
    // The folder the server serves: what arrived is checked here.
    QString root() const { return m_dir.path() + QStringLiteral("/root"); }
    QString certificate() const { return control() + QStringLiteral("/server.pem"); }
    // The server's own certificate, for a client that is to trust it.
    QString caCertificate() const { return control() + QStringLiteral("/cert.pem"); }
    bool holding() const { return QFile::exists(control() + QStringLiteral("/holding")); }
    void release()
    {
        QFile marker(control() + QStringLiteral("/release"));
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
    }
    bool waitForExit() { return m_process.waitForFinished(30000); }
    // Paths (below the served folder) of every file put in place so far (stored under its own
    // name, or renamed to it), in order.
    QStringList stored() const { return logLines(QStringLiteral("stor.log")); }
    // What the server did with files, in order: "STOR path start", "APPE path start",
    // "DONE path size", "PART path size" (a transfer that broke off), "RNTO from to".
    QStringList events() const { return logLines(QStringLiteral("events.log")); }
    // One line per login the server accepted.
    QStringList logins() const { return logLines(QStringLiteral("logins.log")); }
    QStringList logLines(const QString &name) const
    {
        QFile log(control() + QLatin1Char('/') + name);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        lines.removeAll(QString());
        return lines;
    }
    // From now on the transfer of a file of this name waits for release().
    void holdNext(const QString &name)
    {
        QFile::remove(control() + QStringLiteral("/release"));
        QFile::remove(control() + QStringLiteral("/holding"));
        QFile file(control() + QStringLiteral("/hold-name"));
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8());
    }

private:
    QString control() const { return m_dir.path() + QStringLiteral("/control"); }

    static QString python()
    {
        // The system's python carries the Debian pyftpdlib; a python of the user's own may not.
        return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
    }

    // A self-signed certificate for 127.0.0.1, key and certificate in one file.
    bool makeCertificate() const
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                       QStringLiteral("-keyout"), control() + QStringLiteral("/key.pem"),
                       QStringLiteral("-out"), control() + QStringLiteral("/cert.pem")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
        QFile out(certificate());
        QFile key(control() + QStringLiteral("/key.pem"));
        QFile cert(control() + QStringLiteral("/cert.pem"));
        if (!out.open(QIODevice::WriteOnly) || !key.open(QIODevice::ReadOnly) ||
            !cert.open(QIODevice::ReadOnly))
            return false;
        out.write(key.readAll() + cert.readAll());
        return true;
    }

    Options m_options;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace vtm::test
