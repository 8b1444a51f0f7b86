# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks what `cmake --install` lays into a prefix.

The installed program must find its shared files in <prefix>/share/vignettarium (designs,
buttons, help, the default project), the default project must hold exactly the values of a new
project, and the desktop entry, AppStream metainfo and MIME type must pass their validators.

    python3 install_test.py --build build --source .
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

OPTIONS = None
APP_ID = "org.vignettarium.vignettarium"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vtm-install-")
        cls.prefix = os.path.join(cls.work, "prefix")
        done = run(["cmake", "--install", OPTIONS.build, "--prefix", cls.prefix])
        if done.returncode != 0:
            raise RuntimeError(f"cmake --install failed:\n{done.stdout}\n{done.stderr}")
        cls.share = os.path.join(cls.prefix, "share")
        cls.cli = os.path.join(cls.prefix, "bin", "vignettarium-cli")
        cls.env = {k: v for k, v in os.environ.items() if k != "VIGNETTARIUM_HOME"}
        cls.env.update(
            XDG_CONFIG_HOME=os.path.join(cls.work, "config"),
            XDG_DATA_HOME=os.path.join(cls.work, "data"),
            XDG_CACHE_HOME=os.path.join(cls.work, "cache"),
            QT_QPA_PLATFORM="offscreen",
        )

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work, ignore_errors=True)

    def show(self, project):
        done = run([self.cli, "show", project], env=self.env)
        self.assertEqual(done.returncode, 0, done.stderr)
        return dict(line.split("=", 1) for line in done.stdout.splitlines() if "=" in line)

    def test_shipped_files_lie_in_the_share_folder(self):
        folder = os.path.join(self.share, "vignettarium")
        for relative in (
            "vtmdesign/Standard.vtmdesign",
            "buttons/grau_vorheriges.png",
            "buttons/grau_naechstes.png",
            "buttons/grau_uebersicht.png",
            "help/index.html",
            "help.dat",
            "vtmini/Standard.vtmini",
        ):
            self.assertTrue(os.path.isfile(os.path.join(folder, relative)), relative)
        # Entry N of the context help is line N: a stray or missing line break shifts every entry.
        with open(os.path.join(folder, "help.dat"), "rb") as f:
            entries = f.read().split(b"\r\n")
        self.assertEqual(entries[-1], b"")
        self.assertEqual(len(entries) - 1, 95)
        self.assertTrue(all(entry.strip() and b"\n" not in entry for entry in entries[:-1]))
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            icon = os.path.join(self.share, "icons", "hicolor", f"{size}x{size}", "apps", "vignettarium.png")
            self.assertTrue(os.path.isfile(icon), icon)

    def test_default_project_makes_a_gallery_of_today(self):
        # An existing project file without any key loads with every default; the shipped default
        # project differs only where it makes better pages, and writes below the pictures folder.
        empty = os.path.join(self.work, "leer.vtmini")
        open(empty, "w").close()
        defaults = self.show(empty)
        shipped = self.show(os.path.join(self.share, "vignettarium", "vtmini", "Standard.vtmini"))
        better = {
            "Settings.chkGenThumbnails": "1",
            "Settings.chkThumbs2x": "1",
            "Settings.chkConvertOPics": "1",
            "Settings.chkRelativity": "1",
            "Settings.txtSize0": "160",
            "Settings.txtSize3": "1024",
            "Settings.txtSize4": "768",
            "Settings.TNQuality": "-85",
            "Settings.OPicQuality": "-85",
            "Settings.TextFont": "",
            # New galleries leave GPS data out; older projects keep giving the same output.
            "Settings.chkRemoveGPS": "1",
            # AVIF beside every JPEG for browsers that show it; older projects make none.
            "Settings.optExtraFormats": "1",
            # Larger copies for large screens; older projects make the one size.
            "Settings.chkScreenCopies": "1",
        }
        for key, value in better.items():
            self.assertEqual(shipped.pop(key), value, key)
            defaults.pop(key)
        save_dir = shipped.pop("Settings.SaveDir")
        defaults.pop("Settings.SaveDir")
        self.assertTrue(save_dir.endswith("/Vignettarium") and not save_dir.startswith("$"), save_dir)
        self.assertEqual(shipped, defaults)
        folder = os.path.realpath(os.path.join(self.share, "vignettarium"))
        self.assertEqual(
            os.path.realpath(shipped["Settings.txtBtnPrev"]),
            os.path.join(folder, "buttons", "grau_vorheriges.png"),
        )
        self.assertEqual(shipped["Settings.cboPattern"], "Standard")

    def test_man_pages_in_english_and_german(self):
        pages = {}
        for folder, language in (("man1", "en"), (os.path.join("de", "man1"), "de")):
            for program in ("vignettarium", "vignettarium-cli"):
                page = os.path.join(self.share, "man", folder, program + ".1.gz")
                self.assertTrue(os.path.isfile(page), page)
                with gzip.open(page, "rt", encoding="utf-8") as f:
                    pages[language, program] = f.read()
                if shutil.which("groff"):
                    done = subprocess.run(["groff", "-man", "-ww", "-z", "-K", "utf8"], input=pages[language, program],
                                          capture_output=True, text=True, timeout=60)
                    self.assertEqual((done.returncode, done.stderr), (0, ""), page)
        self.assertIn(".SH DESCRIPTION", pages["en", "vignettarium-cli"])
        self.assertIn(".SH BESCHREIBUNG", pages["de", "vignettarium-cli"])
        for language in ("en", "de"):
            text = pages[language, "vignettarium-cli"]
            for word in ("new", "add", "show", "generate", "upload", "--mkdir", "--version", "VIGNETTARIUM_FTP_PASSWORD",
                         "SOURCE_DATE_EPOCH"):
                self.assertIn(word.replace("-", "\\-"), text, (language, word))

    def test_installed_program_generates_with_the_shared_design(self):
        sys.path.insert(0, os.path.join(OPTIONS.source, "demo"))
        import vtmproject

        project = os.path.join(self.work, "demo.vtmini")
        settings = dict(vtmproject.DEMO_SETTINGS, chkBtnPrev="1", chkBtnNext="1", chkBtnIdx="1")
        vtmproject.write_project(project, os.path.join(OPTIONS.source, "demo", "pictures"), settings)
        target = os.path.join(self.work, "galerie")
        os.makedirs(target)
        done = run([self.cli, "generate", project, "--save-dir", target], env=self.env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertTrue(os.path.isfile(os.path.join(target, "index1.html")))
        # The default buttons came from the share folder.
        self.assertTrue(os.path.isfile(os.path.join(target, "index_img", "grau_naechstes.png")))

    def test_desktop_files_pass_their_validators(self):
        desktop = os.path.join(self.share, "applications", APP_ID + ".desktop")
        done = run(["desktop-file-validate", desktop])
        self.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""))
        with open(desktop, encoding="utf-8") as f:
            self.assertIn("Exec=vignettarium %f\n", f.read())
        metainfo = os.path.join(self.share, "metainfo", APP_ID + ".metainfo.xml")
        done = run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("Validation was successful", done.stdout)
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        for part in ("<project_license>GPL-3.0-or-later</project_license>", '<url type="homepage">',
                     "<screenshots>", "<developer_name>", "<release version="):
            self.assertIn(part, text)
        # The MIME type is known once the database of the prefix is built.
        done = run(["update-mime-database", os.path.join(self.share, "mime")])
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(self.share, "mime", "globs2"), encoding="utf-8") as f:
            self.assertIn("application/x-vignettarium-project:*.vtmini", f.read())

    def test_mime_magic_knows_our_projects_and_nothing_else(self):
        # Files without a name ending, so that only their content speaks.
        folder = os.path.join(self.work, "magic")
        os.makedirs(folder)
        pictures = os.path.join(OPTIONS.source, "demo", "pictures")
        made_by_cli = os.path.join(folder, "cli.vtmini")
        done = run([self.cli, "new", made_by_cli, os.path.join(pictures, sorted(os.listdir(pictures))[0])], env=self.env)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(made_by_cli, "rb") as f:
            cli_bytes = f.read()
        with open(os.path.join(self.share, "vignettarium", "vtmini", "Standard.vtmini"), "rb") as f:
            shipped = f.read()
        cases = {
            "cli-project": (cli_bytes, True),
            "shipped-project": (shipped, True),
            "lf-project": (cli_bytes.replace(b"\r\n", b"\n"), True),
            "other-settings-ini": (b"[Settings]\r\nTheme=dark\r\nSize=3\r\n", False),
            "other-gfx-ini": (b"[GfxFiles]\r\nPath=/tmp\r\n", False),
            "desktop-entry": (b"[Desktop Entry]\nType=Application\nName=x\n", False),
            "plain-text": (b"Settings\ncboPattern=Standard\n", False),
        }
        paths = []
        for name, (content, _) in cases.items():
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(content)
            paths.append(path)
        done = run(["update-mime-database", os.path.join(self.share, "mime")])
        self.assertEqual(done.returncode, 0, done.stderr)
        env = dict(self.env, XDG_DATA_DIRS=self.share + ":/usr/share")
        done = run([OPTIONS.mimetype] + paths, env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        for (name, (_, ours)), found in zip(cases.items(), done.stdout.splitlines()):
            self.assertEqual(found == "application/x-vignettarium-project", ours, (name, found))


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--mimetype", required=True)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    OPTIONS.source = os.path.abspath(OPTIONS.source)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
