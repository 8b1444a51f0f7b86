#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Our first index page beside thumbsup's, on the same 30 photos, in the same sitting.

Makes a gallery of 30 photos of the benchmark corpus twice: with vignettarium-cli (a new
project's settings, the design "Standard") and with thumbsup from the npm registry (its default
theme; installed into bench/pages/peer by this script). Serves both from 127.0.0.1 and opens each
first index page in a fresh headless Chromium at phone (390x844) and laptop (1366x900) size:
the bytes that arrived and the requests until the network was quiet, and the largest
contentful paint (LCP) under DevTools' "Slow 4G" emulation (562.5 ms round trip, 1.44 Mbit/s
down). Prints ours, the peer's and the ratio; medians over REPEAT loads.

    bench/pages/run.py [--build build] [--repeat 3] [--shots DIR]
    CORPUS=dir   the photos (default: the corpus made by the corpus script)
"""

import argparse
import functools
import glob
import http.server
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import webdriver  # noqa: E402

PHOTOS = 30
SIZES = {"phone": (390, 844), "laptop": (1366, 900)}
# DevTools' "Slow 4G": 150 ms x 3.75 round trip, 1.6 Mbit/s x 0.9 down, 750 kbit/s x 0.9 up.
SLOW_4G = {"offline": False, "latency": 562.5, "download_throughput": 188743, "upload_throughput": 86400}
LCP = """
return new Promise(resolve => {
  const done = () => new PerformanceObserver(list => {
    const all = list.getEntries(); resolve(all.length ? all[all.length - 1].startTime : null);
  }).observe({type: 'largest-contentful-paint', buffered: true});
  if (document.readyState === 'complete') setTimeout(done, 500);
  else addEventListener('load', () => setTimeout(done, 500));
});
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def corpus_photos():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = os.environ.get("CORPUS") or os.path.join(cache, "vignettarium-bench", "corpus", "jpg")
    photos = sorted(glob.glob(os.path.join(folder, "*.jpg")))[:PHOTOS]
    if len(photos) < PHOTOS:
        sys.exit(f"need {PHOTOS} photos in {folder} (run the corpus script first)")
    return photos


def thumbsup():
    peer = os.path.join(HERE, "peer")
    program = os.path.join(peer, "node_modules", ".bin", "thumbsup")
    if not os.path.exists(program):
        subprocess.run(["npm", "install", "--no-audit", "--no-fund"], cwd=peer, check=True)
    sqlite = os.path.join(peer, "node_modules", "better-sqlite3")
    if not glob.glob(os.path.join(sqlite, "build", "Release", "*.node")):
        # npm leaves install scripts of dependencies to be approved; build the one native module.
        gyp = os.path.join(os.path.dirname(os.path.realpath(shutil.which("npm"))), "..", "node_modules",
                           "node-gyp", "bin", "node-gyp.js")
        subprocess.run(["node", gyp, "rebuild", "--release", "--nodedir=/usr"], cwd=sqlite, check=True)
    with open(os.path.join(peer, "node_modules", "thumbsup", "package.json")) as f:
        version = json.load(f)["version"]
    return program, version


def make_galleries(work, build, photos):
    folder = os.path.join(work, "fotos")
    os.makedirs(folder)
    for photo in photos:
        os.symlink(photo, os.path.join(folder, os.path.basename(photo)))
    cli = os.path.join(build, "bin", "vignettarium-cli")
    env = dict(os.environ, VIGNETTARIUM_HOME=os.path.join(build, "bin"), QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
               SOURCE_DATE_EPOCH="1700000000")
    project = os.path.join(work, "galerie.vtmini")
    ours = os.path.join(work, "ours")
    os.makedirs(ours)
    subprocess.run([cli, "new", project, folder, "--sort", "name"], check=True, env=env, stdout=subprocess.DEVNULL)
    subprocess.run([cli, "generate", project, "--save-dir", ours], check=True, env=env, stdout=subprocess.DEVNULL)
    program, version = thumbsup()
    peer = os.path.join(work, "peer")
    subprocess.run([program, "--input", folder, "--output", peer, "--log", "default"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3600)
    return version


def load(base, page, size, slow, shot=None):
    """Bytes and requests of one load (until the network is quiet), and its LCP."""
    with webdriver.Browser(width=size[0], height=size[1]) as b:
        b.get("about:blank")
        inner = b.run("return [window.innerWidth, window.innerHeight];")
        b.set_window_size(2 * size[0] - inner[0], 2 * size[1] - inner[1])
        if slow:
            b._cmd("POST", "/chromium/network_conditions", {"network_conditions": SLOW_4G})
        b.requests()
        b.get(base + page)
        lcp = b.run(LCP)
        quiet_since, seen = time.monotonic(), {}
        while time.monotonic() - quiet_since < 2.0:
            entries = b._cmd("POST", "/se/log", {"type": "performance"})
            for entry in entries:
                message = json.loads(entry["message"])["message"]
                params = message.get("params", {})
                if message["method"] == "Network.requestWillBeSent" and not params["request"]["url"].startswith("data:"):
                    seen.setdefault(params["requestId"], 0)
                    quiet_since = time.monotonic()
                elif message["method"] == "Network.loadingFinished" and params["requestId"] in seen:
                    seen[params["requestId"]] = params["encodedDataLength"]
            time.sleep(0.25)
        if shot:
            b.screenshot(shot)
        return sum(seen.values()), len(seen), lcp


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--shots", help="folder for screenshots of both first pages at both sizes")
    args = parser.parse_args()
    photos = corpus_photos()
    with tempfile.TemporaryDirectory(prefix="vtm-pages-") as work:
        version = make_galleries(work, os.path.abspath(args.build), photos)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=work))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        first = {"ours": "ours/index.html", "peer": "peer/index.html"}
        print(f"first index page of a {PHOTOS}-photo gallery: Vignettarium (design Standard, a new project's "
              f"settings) and thumbsup {version} (default theme); median of {args.repeat} loads each")
        print(f"{'screen':<8}{'':<6}{'bytes':>10}{'requests':>10}{'LCP slow 4G ms':>16}")
        try:
            for where, size in SIZES.items():
                figures = {}
                for who, page in first.items():
                    shot = os.path.join(args.shots, f"{who}-{where}.png") if args.shots else None
                    runs = [load(base, page, size, False, shot if n == 0 else None) for n in range(args.repeat)]
                    lcps = [load(base, page, size, True)[2] for _ in range(args.repeat)]
                    lcps = [x for x in lcps if x is not None]
                    figures[who] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
                                    statistics.median(lcps) if lcps else float("nan"))
                for who in ("ours", "peer"):
                    weight, requests, lcp = figures[who]
                    print(f"{where:<8}{who:<6}{weight:>10.0f}{requests:>10.0f}{lcp:>16.0f}")
                (ow, orq, ol), (pw, prq, pl) = figures["ours"], figures["peer"]
                print(f"{where:<8}{'ratio':<6}{ow / pw:>10.3f}{orq / prq:>10.3f}{ol / pl:>16.2f}")
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    main()
