#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Upload speed over a line with latency: ours beside lftp, in the same sitting.

Makes a gallery of 500 files of 2-200 KB (pictures in index_img/, one page per picture, index
pages), starts this bench's own FTP server that answers like one 20 ms away (delayserver.py),
and uploads everything into an empty folder:
  - ours with 4 connections (the default) and with 1,
  - lftp -e "mirror -R -P 4 ..." (Debian's lftp) against the same server, as it comes (each
    file under its own name, half written while it goes up) and with xfer:use-temp-file (each
    file under a temporary name, renamed into place). Ours sends a file the server does not
    hold yet under its own name (no page there links to it before the pages go up after it) and
    renames the rest and the index page into place: into an empty folder, only the index page.
Then the same over FTPS (the same server with TLS) and over SFTP (a local sshd, behind this
bench's relay that adds 20 ms each way, delayproxy.py, and without it). Prints each time,
ours / lftp and ours(1) / ours(4).

    bench/upload/run.py [BUILD_DIR] [ftp|ftps|sftp|sftp-local ...]   (default: build, all four)
    ROUNDS=n   runs of each, the best counts (default 3)
"""

import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
BENCH = os.path.join(BUILD, "bin", "vtm_upload_bench")
ROUNDS = int(os.environ.get("ROUNDS", "3"))
USER, PASSWORD = "bench", "bench"


def make_gallery(folder, count=500):
    """`count` files of 2-200 KB: per picture a thumbnail, the picture and its page."""
    rng = random.Random(26)
    pictures = os.path.join(folder, "index_img")
    os.makedirs(pictures)
    files = []
    n = 0
    while len(files) < count - 3:
        n += 1
        for name, size in ((f"tn_bild{n:03}.jpg", rng.randint(2, 20)), (f"bild{n:03}.jpg", rng.randint(60, 200)),
                           (f"bild{n:03}.jpg.html", rng.randint(2, 4))):
            path = os.path.join(pictures, name)
            with open(path, "wb") as out:
                out.write(os.urandom(size * 1024))
            files.append(path)
    for extra in files[count - 3:]:
        os.remove(extra)
    files = files[: count - 3]
    for page in ("index.html", "index2.html", "index3.html"):
        path = os.path.join(folder, page)
        with open(path, "wb") as out:
            out.write(os.urandom(rng.randint(4, 12) * 1024))
        files.append(path)
    # The list as a run writes it: the entry page first.
    return [files[-3]] + files[:-3] + files[-2:]


def start(args, env=None):
    process = subprocess.Popen(args, stdout=subprocess.PIPE, text=True, env=env)
    port = int(process.stdout.readline())
    return process, port


def timed(args, env):
    begin = time.monotonic()
    subprocess.run(args, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - begin


def best(runs):
    return min(runs)


def check(local, remote, what):
    for base, _, names in os.walk(local):
        for name in names:
            path = os.path.join(base, name)
            other = os.path.join(remote, os.path.relpath(path, local))
            if not os.path.exists(other):
                sys.exit(f"{what}: missing on the server: {other}")
            with open(path, "rb") as a, open(other, "rb") as b:
                if a.read() != b.read():
                    sys.exit(f"{what}: differs on the server ({os.path.getsize(other)} of "
                             f"{os.path.getsize(path)} bytes): {other}")


def certificate(folder):
    key, cert, both = (os.path.join(folder, n) for n in ("key.pem", "cert.pem", "server.pem"))
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(both, "w") as out:
        out.write(open(key).read() + open(cert).read())
    return both, cert


def ftp_round(work, gallery, listing, tls):
    served = os.path.join(work, "served")
    cert = ca = None
    if tls:
        cert, ca = certificate(work)
    env = dict(os.environ, VIGNETTARIUM_FTP_PASSWORD=PASSWORD, HOME=work)
    times = {"ours 4": [], "ours 1": [], "lftp -P 4": [], "lftp -P 4 temp": []}
    for _ in range(ROUNDS):
        for what in times:
            shutil.rmtree(served, ignore_errors=True)
            os.makedirs(served)
            server, port = start(["/usr/bin/python3", os.path.join(HERE, "delayserver.py"), served, USER, PASSWORD]
                                 + ([cert] if cert else []))
            try:
                if what.startswith("ours"):
                    args = [BENCH, f"127.0.0.1:{port}", USER, "/web", gallery, what.split()[1], listing]
                    if ca:
                        args.append(ca)
                else:
                    # TLS 1.2, as ours speaks it: with 1.3, lftp closes a data connection while
                    # the server's session tickets lie unread on it, the server gets a reset and
                    # keeps a short file, and lftp reports success all the same.
                    settings = "set ftp:ssl-force true; set ftp:ssl-protect-data true; " \
                               "set ssl:verify-certificate no; set ssl:priority NORMAL:-VERS-TLS1.3; " \
                        if tls else "set ftp:ssl-allow false; "
                    if what.endswith("temp"):
                        settings += "set xfer:use-temp-file yes; "
                    args = ["lftp", "-u", f"{USER},{PASSWORD}", "-p", str(port), "-e",
                            settings + f"mirror -R -P 4 --no-perms {gallery} /web; quit", "127.0.0.1"]
                times[what].append(timed(args, env))
                check(gallery, os.path.join(served, "web"), what)
            finally:
                server.kill()
                server.wait()
    return {what: best(runs) for what, runs in times.items()}


def sftp_round(work, gallery, listing, delayed):
    ssh = os.path.join(work, "home", ".ssh")
    os.makedirs(ssh)
    for key in (os.path.join(work, "host_key"), os.path.join(ssh, "id_ed25519")):
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
    shutil.copy(os.path.join(ssh, "id_ed25519.pub"), os.path.join(work, "authorized_keys"))
    import socket
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    # The relay's port is the one clients reach, so the key is known under both.
    relay = None
    reach = port
    if delayed:
        relay, reach = start(["/usr/bin/python3", os.path.join(HERE, "delayproxy.py"), str(port)])
    with open(os.path.join(ssh, "known_hosts"), "w") as out:
        for known in {port, reach}:
            out.write(f"[127.0.0.1]:{known} " + open(os.path.join(work, "host_key.pub")).read())
    config = os.path.join(work, "sshd_config")
    with open(config, "w") as out:
        out.write(f"ListenAddress 127.0.0.1\nPort {port}\nHostKey {work}/host_key\n"
                  f"AuthorizedKeysFile {work}/authorized_keys\nPasswordAuthentication no\n"
                  "KbdInteractiveAuthentication no\nUsePAM no\nStrictModes no\nPidFile none\n"
                  "Subsystem sftp internal-sftp\nPermitRootLogin prohibit-password\nMaxSessions 20\n"
                  "MaxStartups 50\n")
    os.makedirs("/run/sshd", exist_ok=True)
    sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], stderr=subprocess.DEVNULL)
    time.sleep(1)
    env = dict(os.environ, HOME=os.path.join(work, "home"))
    user = os.environ.get("USER") or subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
    served = os.path.join(work, "served")
    times = {"ours 4": [], "ours 1": [], "lftp -P 4": [], "lftp -P 4 temp": []}
    try:
        for _ in range(ROUNDS):
            for what in times:
                shutil.rmtree(served, ignore_errors=True)
                os.makedirs(served)
                if what.startswith("ours"):
                    args = [BENCH, f"sftp://127.0.0.1:{reach}", user, served + "/web", gallery, what.split()[1],
                            listing]
                else:
                    connect = f"ssh -a -x -i {ssh}/id_ed25519 -o UserKnownHostsFile={ssh}/known_hosts"
                    temp = "set xfer:use-temp-file yes; " if what.endswith("temp") else ""
                    args = ["lftp", "-e", f"set sftp:connect-program '{connect}'; {temp}"
                            f"mirror -R -P 4 --no-perms {gallery} {served}/web; quit",
                            f"sftp://{user}:@127.0.0.1:{reach}"]
                times[what].append(timed(args, env))
                check(gallery, os.path.join(served, "web"), what)
    finally:
        for process in (sshd, relay):
            if process:
                process.kill()
                process.wait()
    return {what: best(runs) for what, runs in times.items()}


def report(title, t):
    print(f"{title}: ours (4 connections) {t['ours 4']:.2f} s, ours (1 connection) {t['ours 1']:.2f} s, "
          f"lftp mirror -R -P 4 {t['lftp -P 4']:.2f} s, the same with temporary names "
          f"{t['lftp -P 4 temp']:.2f} s")
    print(f"  ours / lftp = {t['ours 4'] / t['lftp -P 4']:.2f}x, "
          f"ours / lftp with temporary names = {t['ours 4'] / t['lftp -P 4 temp']:.2f}x, "
          f"ours(1) / ours(4) = {t['ours 1'] / t['ours 4']:.2f}x", flush=True)


def main():
    if not os.path.exists(BENCH):
        sys.exit(f"{BENCH} is missing: build with -DVTM_BUILD_BENCH=ON")
    with tempfile.TemporaryDirectory() as work:
        gallery = os.path.join(work, "gallery")
        files = make_gallery(gallery)
        listing = os.path.join(work, "list.txt")
        with open(listing, "w") as out:
            out.write("\n".join(files) + "\n")
        size = sum(os.path.getsize(f) for f in files)
        print(f"{len(files)} files, {size / 1e6:.1f} MB; best of {ROUNDS}; FTP server answering 20 ms each way")
        which = sys.argv[2:] or ["ftp", "ftps", "sftp", "sftp-local"]
        for kind in which:
            scratch = os.path.join(work, kind)
            os.makedirs(scratch)
            if kind == "sftp":
                report("SFTP (local sshd behind a relay that adds 20 ms each way)",
                       sftp_round(scratch, gallery, listing, True))
            elif kind == "sftp-local":
                report("SFTP (local sshd, no added latency)", sftp_round(scratch, gallery, listing, False))
            else:
                report(kind.upper(), ftp_round(scratch, gallery, listing, kind == "ftps"))


if __name__ == "__main__":
    main()
