#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Incremental galleries on the benchmark corpus, with the real command-line program.

Generates a gallery of the corpus (200-px thumbnails, 1024-px copies, every page), then again
with nothing changed, then after one picture changed (turned by jpegtran), and prints each time
beside the first run's. Then uploads the gallery to a local FTP server (pyftpdlib) three times:
everything, nothing changed, one picture changed; prints the time and the STOR count of each.

    bench/incremental/run.py [BUILD_DIR]       (default: build)
    CORPUS=dir   the photos (default: the corpus made by the corpus script)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "demo"))
from vtmproject import write_project  # noqa: E402

FTP_SERVER = r"""
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, log = sys.argv[1:3]
auth = DummyAuthorizer()
auth.add_user('bench', 'bench', root, perm='elradfmwMT')
class Handler(FTPHandler):
    def ftp_STOR(self, file, mode='w'):
        with open(log, 'a') as f:
            f.write(file + '\n')
        return super().ftp_STOR(file, mode)
Handler.authorizer = auth
import logging
from pyftpdlib.log import config_logging
config_logging(level=logging.WARNING)
server = FTPServer(('127.0.0.1', 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
"""


def timed(args, env):
    start = time.monotonic()
    done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}):\n{done.stderr}")
    return seconds, done.stdout


def stor_count(log):
    if not os.path.exists(log):
        return 0
    with open(log) as f:
        return sum(1 for _ in f)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    cli = os.path.join(build, "bin", "vignettarium-cli")
    cache = os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache"))
    corpus = os.environ.get("CORPUS", os.path.join(cache, "vignettarium-bench", "corpus", "jpg"))
    names = sorted(n for n in os.listdir(corpus) if n.lower().endswith(".jpg"))
    if not names:
        sys.exit(f"no photos in {corpus} (run the corpus script first)")

    with tempfile.TemporaryDirectory() as tmp:
        src, out, served = (os.path.join(tmp, d) for d in ("src", "out", "served"))
        for d in (src, out, served):
            os.makedirs(d)
        for n in names:
            shutil.copy2(os.path.join(corpus, n), src)
        stor_log = os.path.join(tmp, "stor.log")
        python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable  # pyftpdlib from Debian
        ftp = subprocess.Popen([python, "-c", FTP_SERVER, served, stor_log],
                               stdout=subprocess.PIPE, text=True)
        port = int(ftp.stdout.readline())
        project = os.path.join(tmp, "bench.vtmini")
        settings = {
            "SaveDir": out, "optPattern": "0", "cboPattern": "Standard", "txtBaseName": "index",
            "chkGenThumbnails": "1", "chkRelativity": "1", "txtSize0": "200", "TNQuality": "-85",
            "chkConvertOPics": "1", "chkORelativity": "1", "txtSize4": "1024", "OPicQuality": "-85",
            "chkPicInSite": "1", "txtMaxPicsPerPage": "20",
        }
        write_project(project, src, settings, pictures=[(n, n, "") for n in names])
        with open(project, "ab") as f:
            f.write(f"[FTP]\r\nServer=127.0.0.1:{port}\r\nUser=bench\r\nServerDir=/galerie\r\n".encode())
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(tmp, "data"), VIGNETTARIUM_FTP_PASSWORD="bench")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        listing = os.path.join(tmp, "list.txt")

        def generate(*extra):
            seconds, files = timed([cli, "generate", project, *extra], env)
            with open(listing, "w") as f:
                f.write(files)
            return seconds

        def upload(*extra):
            before = stor_count(stor_log)
            seconds, _ = timed([cli, "upload", project, "--list", listing, *extra], env)
            return seconds, stor_count(stor_log) - before

        first = generate()
        unchanged = generate()
        changed = os.path.join(src, names[len(names) // 2])
        subprocess.run(["jpegtran", "-rotate", "180", "-outfile", changed + ".tmp", changed], check=True)
        os.replace(changed + ".tmp", changed)
        one = generate()
        full = generate("--full")
        share = first / len(names)
        print(f"{len(names)} photos, {os.cpu_count()} cores")
        print(f"{'run':34} {'wall_s':>8} {'of first':>9}")
        for label, s in (("first run (empty folder)", first), ("nothing changed", unchanged),
                         ("one picture changed", one), ("--full over the gallery", full)):
            print(f"{label:34} {s:8.2f} {100 * s / first:8.1f}%")
        print(f"limit for one changed picture: 3 % + its share = {100 * (0.03 * first + share) / first:.1f}%")

        print(f"{'upload':34} {'wall_s':>8} {'STOR':>9}")
        rows = [("everything (no record)", *upload()), ("nothing changed", *upload())]
        shutil.copy2(changed, changed + ".orig")
        subprocess.run(["jpegtran", "-flip", "horizontal", "-outfile", changed, changed + ".orig"], check=True)
        os.remove(changed + ".orig")
        generate()
        rows.append(("one picture changed", *upload()))
        for label, s, count in rows:
            print(f"{label:34} {s:8.2f} {count:9d}")
        ftp.terminate()
        ftp.wait()


if __name__ == "__main__":
    main()
