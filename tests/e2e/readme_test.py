# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs the examples of the README's command-line section as written.

Every ```sh block of the section "Command line" runs in bash from a fresh folder that sees the
build as build/, with a home folder that holds a few holiday pictures in ~/Bilder/Urlaub. The
blocks that install packages (section "Installieren") need root and are covered by the package
test instead.

    python3 readme_test.py --build build --source .
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTIONS = None


def sh_blocks(readme, section):
    text = readme.split(f"\n## {section}\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```sh\n(.*?)```", text, re.S)


class ReadmeTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vtm-readme-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.home = os.path.join(self.work, "home")
        holiday = os.path.join(self.home, "Bilder", "Urlaub")
        os.makedirs(holiday)
        for name in sorted(os.listdir(os.path.join(OPTIONS.source, "demo", "pictures")))[:3]:
            shutil.copy(os.path.join(OPTIONS.source, "demo", "pictures", name), holiday)
        self.folder = os.path.join(self.work, "checkout")
        os.makedirs(self.folder)
        os.symlink(OPTIONS.build, os.path.join(self.folder, "build"))
        self.env = {k: v for k, v in os.environ.items() if k != "VIGNETTARIUM_HOME"}
        self.env.update(
            HOME=self.home,
            XDG_CONFIG_HOME=os.path.join(self.work, "config"),
            XDG_DATA_HOME=os.path.join(self.work, "data"),
            XDG_CACHE_HOME=os.path.join(self.work, "cache"),
            QT_QPA_PLATFORM="offscreen",
        )

    def test_command_line_examples_run_as_written(self):
        with open(os.path.join(OPTIONS.source, "README.md"), encoding="utf-8") as f:
            blocks = sh_blocks(f.read(), "Command line")
        self.assertTrue(blocks)
        for block in blocks:
            done = subprocess.run(["bash", "-euo", "pipefail", "-c", block], cwd=self.folder, env=self.env,
                                  capture_output=True, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, f"{block}\n{done.stdout}\n{done.stderr}")
        # The holiday gallery beside its project, and the copy in the folder --mkdir made.
        for gallery in (os.path.join(self.folder, "g"), os.path.join(self.home, "Urlaubsgalerie")):
            pages = [name for name in os.listdir(gallery) if name.endswith(".html")]
            self.assertTrue(pages, gallery)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    OPTIONS.source = os.path.abspath(OPTIONS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
