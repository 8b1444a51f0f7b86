#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""An FTP server of this bench's own (pyftpdlib) that behaves like one 20 ms away.

Every reply leaves 40 ms after its command came in (20 ms for the command to arrive, 20 ms
for the answer to travel back), and the first reply after a data connection opened waits 40 ms
more, for that connection's own handshake. Replies keep their order. TLS handshakes are not
slowed, so FTPS figures understate what TLS costs on a real line.

    delayserver.py ROOT USER PASSWORD [CERT_FILE]     prints its port, then serves
    DELAY_LOG=FILE   writes every command (the password left out) with its connection and time,
                     to count the round trips a client spends per file
"""

import logging
import os
import sys
import time
from collections import deque

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer

ONE_WAY = 0.020
root, user, password = sys.argv[1:4]
commands = open(os.environ["DELAY_LOG"], "a") if os.environ.get("DELAY_LOG") else None
cert = sys.argv[4] if len(sys.argv) > 4 else None

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
base = FTPHandler
if cert:
    base = TLS_FTPHandler
    base.certfile = cert
    base.tls_control_required = True
    base.tls_data_required = True
    # pyftpdlib 1.5.7 drops a data connection whose TLS handshake is still running (fixed in
    # 1.5.8): let it read while the handshake runs.
    from pyftpdlib.handlers import TLS_DTPHandler

    _readable = TLS_DTPHandler.readable
    TLS_DTPHandler.readable = lambda self: self._ssl_accepting or _readable(self)


class Slow(base):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._due = 0.0
        self._extra = 0.0
        self._in_clear = False
        # Replies wait here in their order: the loop's timers do not keep the order of replies
        # due at nearly the same moment.
        self._late = deque()

    def push(self, data):
        if self._in_clear:
            return base.push(self, data)
        now = time.monotonic()
        due = max(now + 2 * ONE_WAY + self._extra, self._due)
        self._extra = 0.0
        self._due = due
        self._late.append((due, data))
        self.ioloop.call_later(due - now, self._send_due)

    def _send_due(self):
        now = time.monotonic()
        while self._late and self._late[0][0] <= now:
            data = self._late.popleft()[1]
            if self.connected:
                base.push(self, data)
        if self._late:
            self.ioloop.call_later(max(0.0, self._late[0][0] - now), self._send_due)

    def pre_process_command(self, line, cmd, arg):
        if commands:
            shown = "PASS ***" if cmd == "PASS" else line
            commands.write(f"{time.monotonic():.3f} {id(self):x} {shown}\n")
            commands.flush()
        return super().pre_process_command(line, cmd, arg)

    def ftp_AUTH(self, line):
        # The answer has to leave in clear before the handshake begins, so both wait together.
        now = time.monotonic()
        due = max(now + 2 * ONE_WAY, self._due)
        self._due = due
        self.ioloop.call_later(due - now, self._auth_late, line)

    def _auth_late(self, line):
        if not self.connected:
            return
        self._in_clear = True
        try:
            base.ftp_AUTH(self, line)
        finally:
            self._in_clear = False

    def _on_dtp_connection(self):
        self._extra = 2 * ONE_WAY
        return super()._on_dtp_connection()


Slow.authorizer = authorizer
Slow.passive_ports = None
config_logging(level=logging.WARNING)
server = FTPServer(("127.0.0.1", 0), Slow)
server.max_cons = 256
print(server.address[1], flush=True)
# A short poll, so that the delayed replies go out on time.
server.serve_forever(timeout=0.002)
