#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Weight and first render of the demo gallery's first index page.

Generates the demo gallery (nine thumbnails on the first page) with a shipped design, once with
thumbnails at 1x only and once with 2x thumbnails, and opens the first index page in headless
Chromium at device scale 1 and 2. Reports the bytes the browser asked for until the page had
loaded (the page with its images and buttons, sizes of the files on disk) and the first
contentful paint, median over REPEAT loads, each in a fresh browser.

    bench/pages/firstpage.py [--build build] [--design Standard] [--repeat 5]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "demo"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import vtmproject  # noqa: E402
import webdriver  # noqa: E402

MEASURE = """
return (async () => {
  const painted = () => performance.getEntriesByName('first-contentful-paint')[0];
  for (let i = 0; i < 100 && !(painted() && document.readyState === 'complete'); ++i)
    await new Promise(r => setTimeout(r, 20));
  return painted() ? painted().startTime : null;
})();
"""


def generate(cli, work, design, twice):
    name = "zweifach" if twice else "einfach"
    project = os.path.join(work, name + ".vtmini")
    target = os.path.join(work, name)
    os.makedirs(target)
    settings = dict(vtmproject.DEMO_SETTINGS, cboPattern=design, txtMaxPicsPerPage="9",
                    chkThumbs2x="1" if twice else "0")
    vtmproject.write_project(project, os.path.join(ROOT, "demo", "pictures"), settings)
    env = dict(os.environ, VIGNETTARIUM_HOME=os.path.join(os.path.dirname(cli)), QT_QPA_PLATFORM="offscreen")
    subprocess.run([cli, "generate", project, "--save-dir", target], check=True, env=env,
                   stdout=subprocess.DEVNULL)
    return os.path.join(target, "index1.html")


def measure(page, scale, repeat):
    paints, weights = [], []
    for _ in range(repeat):
        with webdriver.Browser(width=1280, height=900,
                               extra_args=[f"--force-device-scale-factor={scale}"]) as browser:
            browser.requests()  # the browser's own start page
            browser.get("file://" + page)
            paint = browser.run(MEASURE)
            requested = browser.requests()
        paths = {urllib.request.url2pathname(urllib.parse.urlsplit(u).path) for u in requested
                 if u.startswith("file:")}
        weights.append(sum(os.path.getsize(p) for p in paths if os.path.isfile(p)))
        if paint is not None:
            paints.append(paint)
    return statistics.median(weights), statistics.median(paints) if paints else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--design", default="Standard")
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    cli = os.path.join(os.path.abspath(args.build), "bin", "vignettarium-cli")
    with tempfile.TemporaryDirectory(prefix="vtm-bench-") as work:
        print(f"design {args.design}, first index page of the demo gallery (9 thumbnails), "
              f"median of {args.repeat} loads")
        print(f"{'thumbnails':<12}{'screen':<8}{'bytes':>10}{'first paint ms':>16}")
        for twice in (False, True):
            page = generate(cli, work, args.design, twice)
            for scale in (1, 2):
                weight, paint = measure(page, scale, args.repeat)
                print(f"{'1x + 2x' if twice else '1x':<12}{scale}x{'':<6}{weight:>10}{paint:>16.0f}")


if __name__ == "__main__":
    main()
