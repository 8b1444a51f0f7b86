# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Debian package with cpack and checks it as a packager and a user would.

lintian must find no error, the dependencies must come from dpkg-shlibdeps, and the programs
unpacked into a temporary root must answer --version and make a small gallery from the files
the package brings.

    python3 deb_test.py --build build --source . --version 2.3.4
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTIONS = None
APP_ID = "org.vignettarium.vignettarium"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=600, **kwargs)


class DebianPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vtm-deb-")
        out = os.path.join(cls.work, "cpack")
        done = run(["cpack", "-G", "DEB", "--config", os.path.join(OPTIONS.build, "CPackConfig.cmake"), "-B", out])
        if done.returncode != 0:
            raise RuntimeError(f"cpack failed:\n{done.stdout}\n{done.stderr}")
        debs = glob.glob(os.path.join(out, "*.deb"))
        if len(debs) != 1:
            raise RuntimeError(f"cpack made {debs}")
        cls.deb = debs[0]
        cls.root = os.path.join(cls.work, "root")
        done = run(["dpkg-deb", "-x", cls.deb, cls.root])
        if done.returncode != 0:
            raise RuntimeError(done.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_name_version_and_dependencies(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"vignettarium_{OPTIONS.version}_{arch}.deb")
        self.assertEqual(self.field("Package"), "vignettarium")
        self.assertEqual(self.field("Version"), OPTIONS.version)
        depends = self.field("Depends")
        # Found by dpkg-shlibdeps in the programs, each with its version.
        for library in ("libqt6core6", "libqt6widgets6", "libturbojpeg0", "libexiv2", "libcurl4", "libssl3",
                        "libc6"):
            self.assertRegex(depends, rf"\b{library}[^,]*\(>= ", depends)
        self.assertIn("qt6-image-formats-plugins", self.field("Recommends"))

    def test_lintian_finds_no_error(self):
        done = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("E: ", done.stdout)

    def test_package_brings_the_desktop_integration(self):
        usr = os.path.join(self.root, "usr")
        for relative in (
            "bin/vignettarium",
            "bin/vignettarium-cli",
            f"share/applications/{APP_ID}.desktop",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            f"share/mime/packages/{APP_ID}.xml",
            "share/icons/hicolor/256x256/apps/vignettarium.png",
            "share/man/man1/vignettarium.1.gz",
            "share/man/man1/vignettarium-cli.1.gz",
            "share/man/de/man1/vignettarium.1.gz",
            "share/man/de/man1/vignettarium-cli.1.gz",
            "share/doc/vignettarium/copyright",
            "share/doc/vignettarium/changelog.gz",
            "share/vignettarium/vtmdesign/Standard.vtmdesign",
            "share/vignettarium/vtmini/Standard.vtmini",
        ):
            self.assertTrue(os.path.isfile(os.path.join(usr, relative)), relative)

    def test_unpacked_programs_answer_and_make_a_gallery(self):
        cli = os.path.join(self.root, "usr", "bin", "vignettarium-cli")
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env[name] = os.path.join(self.work, name.lower())
        env.pop("VIGNETTARIUM_HOME", None)
        for program in (cli, os.path.join(self.root, "usr", "bin", "vignettarium")):
            done = run([program, "--version"], env=env)
            self.assertEqual((done.returncode, done.stdout), (0, f"{os.path.basename(program)} {OPTIONS.version}\n"))

        pictures = os.path.join(self.work, "Bilder")
        os.makedirs(pictures)
        for name in sorted(os.listdir(os.path.join(OPTIONS.source, "demo", "pictures")))[:3]:
            shutil.copy(os.path.join(OPTIONS.source, "demo", "pictures", name), pictures)
        place = os.path.join(self.work, "galerien")
        os.makedirs(place)
        done = run([cli, "new", "g.vtmini", pictures, "--sort", "name"], cwd=place, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        done = run([cli, "generate", "g.vtmini"], cwd=place, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        written = done.stdout.splitlines()
        self.assertTrue(any(path.endswith(".html") for path in written), written)
        self.assertTrue(all(os.path.isfile(path) for path in written), written)
        self.assertTrue(all(path.startswith(os.path.join(place, "g") + "/") for path in written), written)
        # The design came from the package's share folder.
        with open(os.path.join(self.root, "usr", "share", "vignettarium", "vtmini", "Standard.vtmini"),
                  encoding="utf-8", errors="replace") as f:
            self.assertIn("cboPattern=Standard", f.read())


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--version", required=True)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    OPTIONS.source = os.path.abspath(OPTIONS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
