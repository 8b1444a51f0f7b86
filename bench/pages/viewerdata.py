#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the viewer's data costs the index pages, for a small gallery and a large one.

Makes galleries of COUNTS pictures (photos of the corpus, or the demo pictures, named like a
camera names them, each with its file name as title) with the settings of the shipped default
project, without converting anything (the sizes come from the pictures' headers), and prints
for each: the first index page's bytes (as written and gzipped), all index pages together, and
the viewer's own files (script and, where there is one, the data file shared by all pages).

    bench/pages/viewerdata.py [--build build] [--counts 30,2000]
    CORPUS=dir   the photos (default: the corpus made by the corpus script, else demo/pictures)
"""

import argparse
import configparser
import glob
import gzip
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "demo"))
import vtmproject  # noqa: E402


def photos():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    folder = os.environ.get("CORPUS") or os.path.join(cache, "vignettarium-bench", "corpus", "jpg")
    found = sorted(glob.glob(os.path.join(folder, "*.jpg")))
    return found or sorted(glob.glob(os.path.join(ROOT, "demo", "pictures", "*.jpg")))


def shipped_settings():
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str
    with open(os.path.join(ROOT, "assets", "vtmini", "Standard.vtmini"), encoding="utf-8") as f:
        parser.read_string(f.read())
    return dict(parser["Settings"])


def gallery(cli, work, count, sources):
    folder = os.path.join(work, f"bilder{count}")
    os.makedirs(folder)
    pictures = []
    for n in range(count):
        name = f"IMG_{n + 1:04d}.jpg"
        os.symlink(sources[n % len(sources)], os.path.join(folder, name))
        pictures.append((name, name, ""))
    target = os.path.join(work, f"galerie{count}")
    os.makedirs(target)
    settings = dict(shipped_settings(), optGFXConverter="2", SaveDir=target)
    project = os.path.join(work, f"galerie{count}.vtmini")
    vtmproject.write_project(project, folder, settings, pictures=pictures)
    env = dict(os.environ, VIGNETTARIUM_HOME=os.path.dirname(cli), QT_QPA_PLATFORM="offscreen")
    subprocess.run([cli, "generate", project], check=True, env=env, stdout=subprocess.DEVNULL)
    return target


def size(path):
    with open(path, "rb") as f:
        data = f.read()
    return len(data), len(gzip.compress(data, 9))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--counts", default="30,2000")
    args = parser.parse_args()
    cli = os.path.join(os.path.abspath(args.build), "bin", "vignettarium-cli")
    sources = photos()
    print(f"{'pictures':>8} {'page 1':>9} {'gzip':>7} {'all index pages':>16} {'viewer files':>13} {'gzip':>7}")
    with tempfile.TemporaryDirectory(prefix="vtm-viewerdata-") as work:
        for count in (int(c) for c in args.counts.split(",")):
            target = gallery(cli, work, count, sources)
            first = os.path.join(target, "index1.html")
            if not os.path.exists(first):
                first = os.path.join(target, "index.html")
            pages = [p for p in glob.glob(os.path.join(target, "index*.html"))]
            page, page_gz = size(first)
            everything = sum(size(p)[0] for p in pages)
            viewer = [size(p) for p in glob.glob(os.path.join(target, "index_img", "vtm-*.js"))]
            print(f"{count:>8} {page:>9} {page_gz:>7} {everything:>16} {sum(v[0] for v in viewer):>13}"
                  f" {sum(v[1] for v in viewer):>7}")


if __name__ == "__main__":
    main()
