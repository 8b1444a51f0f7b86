#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The first index page with and without AVIF beside the JPEGs, in the same sitting.

Makes a gallery of 30 photos of the benchmark corpus twice with vignettarium-cli (a new
project's settings, the design "Standard"): once with `--formats none`, once with `--formats
avif`. Serves both from 127.0.0.1 and opens each first index page in a fresh headless Chromium
at phone (390x844) and laptop (1366x900) size: the bytes that arrived (all, and those of the
pictures alone), the requests and how many of them were AVIF files, and the largest contentful
paint (LCP) under DevTools' "Slow 4G" emulation. Prints both and the ratio; medians over REPEAT
loads.

    bench/pages/formats.py [--build build] [--repeat 3]
    CORPUS=dir   the photos (default: the corpus made by the corpus script)
"""

import argparse
import functools
import http.server
import json
import os
import statistics
import subprocess
import tempfile
import threading
import time

import run
import webdriver


def make_gallery(work, build, folder, formats):
    cli = os.path.join(build, "bin", "vignettarium-cli")
    env = dict(os.environ, VIGNETTARIUM_HOME=os.path.join(build, "bin"), QT_QPA_PLATFORM="offscreen",
               XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_DATA_HOME=os.path.join(work, "data"),
               SOURCE_DATE_EPOCH="1700000000")
    project = os.path.join(work, formats + ".vtmini")
    target = os.path.join(work, formats)
    os.makedirs(target)
    subprocess.run([cli, "new", project, folder, "--sort", "name", "--formats", formats], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    subprocess.run([cli, "generate", project, "--save-dir", target], check=True, env=env, stdout=subprocess.DEVNULL)


def load(base, page, size, slow):
    """Bytes, picture bytes, requests and AVIF requests of one load (until the network is quiet),
    and its LCP."""
    with webdriver.Browser(width=size[0], height=size[1]) as b:
        b.get("about:blank")
        inner = b.run("return [window.innerWidth, window.innerHeight];")
        b.set_window_size(2 * size[0] - inner[0], 2 * size[1] - inner[1])
        if slow:
            b._cmd("POST", "/chromium/network_conditions", {"network_conditions": run.SLOW_4G})
        b.requests()
        b.get(base + page)
        lcp = b.run(run.LCP)
        quiet_since, seen, urls = time.monotonic(), {}, {}
        while time.monotonic() - quiet_since < 2.0:
            for entry in b._cmd("POST", "/se/log", {"type": "performance"}):
                message = json.loads(entry["message"])["message"]
                params = message.get("params", {})
                if message["method"] == "Network.requestWillBeSent" and not params["request"]["url"].startswith("data:"):
                    seen.setdefault(params["requestId"], 0)
                    urls[params["requestId"]] = params["request"]["url"]
                    quiet_since = time.monotonic()
                elif message["method"] == "Network.loadingFinished" and params["requestId"] in seen:
                    seen[params["requestId"]] = params["encodedDataLength"]
            time.sleep(0.25)
        avif = sum(1 for url in urls.values() if url.endswith(".avif"))
        pictures = sum(n for r, n in seen.items() if urls[r].endswith((".jpg", ".avif", ".webp", ".png")))
        return sum(seen.values()), pictures, len(seen), avif, lcp


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(run.ROOT, "build"))
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    photos = run.corpus_photos()
    with tempfile.TemporaryDirectory(prefix="vtm-formats-") as work:
        folder = os.path.join(work, "fotos")
        os.makedirs(folder)
        for photo in photos:
            os.symlink(photo, os.path.join(folder, os.path.basename(photo)))
        for formats in ("none", "avif"):
            make_gallery(work, os.path.abspath(args.build), folder, formats)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                                 functools.partial(run.QuietHandler, directory=work))
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        print(f"first index page of a {run.PHOTOS}-photo gallery (design Standard, a new project's settings), "
              f"JPEG alone and with AVIF; median of {args.repeat} loads each")
        print(f"{'screen':<8}{'':<6}{'bytes':>10}{'pictures':>10}{'requests':>10}{'AVIF':>6}{'LCP slow 4G ms':>16}")
        try:
            for where, size in run.SIZES.items():
                figures = {}
                for formats in ("none", "avif"):
                    page = formats + "/index.html"
                    loads = [load(base, page, size, False) for _ in range(args.repeat)]
                    lcps = [x for x in (load(base, page, size, True)[4] for _ in range(args.repeat)) if x is not None]
                    figures[formats] = [statistics.median(r[k] for r in loads) for k in range(4)] + [
                        statistics.median(lcps) if lcps else float("nan")]
                for formats in ("none", "avif"):
                    weight, pictures, requests, avif, lcp = figures[formats]
                    print(f"{where:<8}{formats:<6}{weight:>10.0f}{pictures:>10.0f}{requests:>10.0f}{avif:>6.0f}"
                          f"{lcp:>16.0f}")
                (nw, np_, nr, _, nl), (aw, ap, ar, _, al) = figures["none"], figures["avif"]
                print(f"{where:<8}{'ratio':<6}{aw / nw:>10.3f}{ap / np_:>10.3f}{ar / nr:>10.3f}{'':>6}{al / nl:>16.2f}")
        finally:
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    main()
