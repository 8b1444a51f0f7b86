# SPDX-License-Identifier: GPL-3.0-or-later
"""Browser test of the designs' full-screen viewer and of picture pages that fit the screen.

Generates a gallery of the demo pictures (converted to 1024 pixels high, so that pictures are
larger than a phone and about as high as a laptop screen) with one shipped design, serves it
from 127.0.0.1 and drives headless Chromium at phone (390x844) and laptop (1366x900) size: a
thumbnail opens the viewer over the index page; arrow keys, a swipe and the buttons move through
all pictures across index pages; the address bar shows the picture's page and a reload shows
it; Escape and the back button close the viewer and give the focus back; the slideshow moves on
by itself; the picture and the controls lie inside the screen and nothing shifts; axe-core
finds no accessibility violation. Prints how long the next picture took to reach the screen
after the key press when it was preloaded (performance marks of the viewer), without a limit a
busy machine could break.

    python3 viewer_test.py --cli build/bin/vignettarium-cli --source . --design Standard \
        --axe-dir build/tests/e2e/axe [--screenshots docs]
"""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import webdriver  # noqa: E402

OPTIONS = None  # set from the command line
SIZES = {"Telefon": (390, 844), "Laptop": (1366, 900)}
KEY_LEFT, KEY_RIGHT, KEY_ESCAPE, KEY_TAB = "\ue012", "\ue014", "\ue00c", "\ue004"
PER_PAGE = 5

# The viewer's state as a visitor meets it.
VIEWER = """
const d = document.querySelector('dialog.vtm-v');
if (!d) return {open: false};
const img = d.querySelector('.vtm-buehne img');
const box = e => { if (!e || e.hidden) return null; const r = e.getBoundingClientRect();
  return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height}; };
const buttons = Array.from(d.querySelectorAll('button, a')).filter(e => e.getClientRects().length)
  .map(e => ({label: e.getAttribute('aria-label') || e.textContent, box: box(e)}));
return {
  open: d.open, counter: (d.querySelector('.vtm-zahl') || {}).textContent,
  src: img ? img.currentSrc || img.src : '', full: !!img && img.complete && img.naturalWidth > 0
    && !(img.src.indexOf('/tn_') >= 0), image: box(img), buttons: buttons,
  caption: (d.querySelector('.vtm-text') || {}).innerText || '',
  original: (() => { const o = d.querySelector('.vtm-orig'); return o && o.getClientRects().length ? o.href : ''; })(),
  focusInside: d.contains(document.activeElement), focused: document.activeElement.tagName,
  view: {width: document.documentElement.clientWidth, height: window.innerHeight},
};
"""
# Where the picture page's picture and navigation lie.
PICTURE_PAGE = """
const img = document.querySelector('.bild img'), nav = document.querySelector('.blaettern');
const box = e => { const r = e.getBoundingClientRect(); return {left: r.left, top: r.top, right: r.right, bottom: r.bottom}; };
const links = Array.from(nav.querySelectorAll('a')).map(box);
return {image: box(img), links: links, complete: img.complete && img.naturalWidth > 0,
        view: {width: document.documentElement.clientWidth, height: window.innerHeight},
        scroll: document.documentElement.scrollWidth};
"""
# The layout shifts of the page so far (Layout Instability API), outside user input, with the
# elements that moved.
SHIFTS = """
return new Promise(resolve => {
  // A busy machine may paint before the page is parsed whole; those rows moving are not the page's.
  const parsed = performance.getEntriesByType('navigation')[0].domInteractive;
  new PerformanceObserver(list => resolve(list.getEntries().filter(e => !e.hadRecentInput && e.startTime >= parsed).map(e =>
    ({value: e.value, at: e.startTime, moved: e.sources.map(s => s.node ? s.node.nodeName + '.' + s.node.className : '')})))
  ).observe({type: 'layout-shift', buffered: true});
  setTimeout(() => resolve([]), 300);
});
"""
# Milliseconds from each key press to the next picture on screen (marks of the viewer).
KEY_TO_SCREEN = """
const keys = performance.getEntriesByName('vtm-taste'), shown = performance.getEntriesByName('vtm-gezeigt');
return keys.map(k => { const s = shown.find(e => e.startTime >= k.startTime); return s ? s.startTime - k.startTime : null; });
"""
# Whether the picture at `arguments[0]` has arrived, with time to decode it.
PRELOADED = """
const arrived = performance.getEntriesByType('resource').find(e => e.name === arguments[0] && e.responseEnd > 0);
if (!arrived) return false;
return new Promise(r => setTimeout(() => r(true), 300));
"""
AXE = """
return new Promise(resolve => {
  axe.run(document, {resultTypes: ['violations']}).then(r => resolve(r.violations.map(v =>
    ({id: v.id, impact: v.impact, nodes: v.nodes.map(n => n.target.join(' ')).slice(0, 5)}))),
    e => resolve([{id: 'axe failed', impact: String(e), nodes: []}]));
});
"""


def ensure_axe(folder):
    """axe-core from the npm registry, installed once into the build folder."""
    script = os.path.join(folder, "node_modules", "axe-core", "axe.min.js")
    if not os.path.isfile(script):
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(HERE, "axe", "package.json"), os.path.join(folder, "package.json"))
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", folder], check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
    with open(script, encoding="utf-8") as f:
        return f.read()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class ViewerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, os.path.join(OPTIONS.source, "demo"))
        import vtmproject

        cls.vtmproject = vtmproject
        cls.names = [name for name, _, _ in vtmproject.PICTURES]
        cls.axe = ensure_axe(OPTIONS.axe_dir)
        cls.work = tempfile.mkdtemp(prefix="vtm-viewer-")
        cls.home = os.path.join(cls.work, "programm")
        shutil.copytree(os.path.join(OPTIONS.source, "assets"), cls.home)
        cls.gallery = cls.generate("galerie")
        cls.show = cls.generate("schau", chkMetaRef="1", txtMetaRef="1")
        handler = functools.partial(QuietHandler, directory=cls.work)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()
        cls.base = f"http://127.0.0.1:{cls.server.server_address[1]}/"
        cls.browser = webdriver.Browser(width=1366, height=900)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.shutdown()
        cls.server.server_close()
        shutil.rmtree(cls.work, ignore_errors=True)

    @classmethod
    def generate(cls, name, **settings):
        base = dict(cls.vtmproject.DEMO_SETTINGS)
        base.update(cboPattern=OPTIONS.design, txtMaxPicsPerPage=str(PER_PAGE), chkConvertOPics="1",
                    chkORelativity="1", txtSize4="1024", chkBtnPrev="0", chkBtnNext="0", chkBtnIdx="0",
                    txtTitle="Landschaften – eine Vignettarium-Demo mit einem langen Titel")
        base.update(settings)
        project = os.path.join(cls.work, name + ".vtmini")
        target = os.path.join(cls.work, name)
        os.makedirs(target)
        cls.vtmproject.write_project(project, os.path.join(OPTIONS.source, "demo", "pictures"), base)
        env = dict(os.environ, VIGNETTARIUM_HOME=cls.home, QT_QPA_PLATFORM="offscreen",
                   XDG_CONFIG_HOME=os.path.join(cls.work, "config"), XDG_DATA_HOME=os.path.join(cls.work, "data"))
        run = subprocess.run([OPTIONS.cli, "generate", project, "--save-dir", target], env=env,
                             capture_output=True, text=True, timeout=300)
        if run.returncode != 0:
            raise RuntimeError(f"generate failed:\n{run.stdout}\n{run.stderr}")
        return target

    # Helpers.
    def url(self, *parts):
        return self.base + "/".join(urllib.parse.quote(p) for p in parts)

    def page_of(self, gallery, i):
        return self.url(gallery, "index_img", self.names[i] + ".html")

    def resize(self, size):
        b = self.browser
        b.set_window_size(*size)
        b.get("about:blank")
        # The window's frame takes some of the size; what counts is the page's own.
        rect = b.run("return [window.innerWidth, window.innerHeight];")
        b.set_window_size(size[0] + size[0] - rect[0], size[1] + size[1] - rect[1])
        webdriver.wait_until(lambda: b.run("return [window.innerWidth, window.innerHeight];") == list(size),
                             f"a page of {size}")

    def viewer(self):
        return self.browser.run(VIEWER)

    def wait_viewer(self, counter, what):
        def ready():
            state = self.viewer()
            return state if state["open"] and state["counter"] == counter and state["full"] else None

        return webdriver.wait_until(ready, what, timeout=15)

    def assert_inside(self, box, view, what):
        self.assertIsNotNone(box, what)
        self.assertGreaterEqual(box["left"], -0.5, what)
        self.assertGreaterEqual(box["top"], -0.5, what)
        self.assertLessEqual(box["right"], view["width"] + 0.5, what)
        self.assertLessEqual(box["bottom"], view["height"] + 0.5, what)

    def check_viewer_fits(self, state, i, where):
        what = f"{self.names[i]} at {where}: {state}"
        self.assert_inside(state["image"], state["view"], "picture outside the screen, " + what)
        self.assertGreater(state["image"]["width"] * state["image"]["height"], 0.2 * state["view"]["width"] *
                           state["view"]["height"], "picture far smaller than the screen, " + what)
        for button in state["buttons"]:
            self.assert_inside(button["box"], state["view"], f"{button['label']} outside the screen, " + what)
            self.assertTrue(button["label"].strip(), what)

    def check_axe(self, where):
        self.browser.run(self.axe)
        violations = self.browser.run(AXE)
        self.assertEqual(violations, [], f"axe-core on {where}")

    def screenshot(self, name):
        if OPTIONS.screenshots:
            self.browser.screenshot(os.path.join(OPTIONS.screenshots, name))

    # Tests.
    def test_viewer_over_the_index_pages(self):
        b = self.browser
        count = len(self.names)
        timings = []
        for where, size in SIZES.items():
            with self.subTest(size=where):
                self.resize(size)
                index = self.url("galerie", "index1.html")
                b.get(index)
                b.click(f'a[href="index_img/{self.names[0]}.html"]')
                state = self.wait_viewer(f"1 / {count}", "the viewer with the first picture")
                self.assertEqual(b.url, self.page_of("galerie", 0))
                self.assertTrue(state["focusInside"], state)
                self.assertIn(self.names[0][:-4], state["caption"])
                self.assertEqual(state["original"], "", "converted copies have no original to offer")
                self.check_viewer_fits(state, 0, where)
                self.check_axe(f"the open viewer, {where}")
                self.screenshot(f"betrachter-{OPTIONS.design.lower()}-{where.lower()}.png")

                # Keys, across the end of the first index page and back; each next picture was
                # preloaded while the one before was shown.
                for i in range(1, PER_PAGE + 2):
                    webdriver.wait_until(lambda: b.run(PRELOADED, self.url("galerie", "index_img", self.names[i] + ".jpg")),
                                         "the next picture to be preloaded")
                    b.press(KEY_RIGHT)
                    state = self.wait_viewer(f"{i + 1} / {count}", f"picture {i + 1} after the right arrow")
                    self.assertEqual(b.url, self.page_of("galerie", i))
                    self.check_viewer_fits(state, i, where)
                timings += [t for t in b.run(KEY_TO_SCREEN) if t is not None]
                b.press(KEY_LEFT)
                self.wait_viewer(f"{PER_PAGE + 1} / {count}", "the left arrow")
                # Around the ends: the first picture's previous one is the last.
                b.run("document.querySelector('.vtm-nach').click();")
                self.wait_viewer(f"{PER_PAGE + 2} / {count}", "the next button")
                b.run("document.querySelector('.vtm-vor').click();")
                self.wait_viewer(f"{PER_PAGE + 1} / {count}", "the previous button")

                # A swipe to the left is the next picture, to the right the one before.
                w, h = size
                b.swipe(int(w * 0.8), h // 2, -int(w * 0.5))
                self.wait_viewer(f"{PER_PAGE + 2} / {count}", "a swipe to the left")
                b.swipe(int(w * 0.2), h // 2, int(w * 0.5))
                self.wait_viewer(f"{PER_PAGE + 1} / {count}", "a swipe to the right")

                # The focus stays inside while tabbing around.
                for _ in range(6):
                    b.press(KEY_TAB)
                    self.assertTrue(self.viewer()["focusInside"], "the focus left the viewer")

                # Escape closes, the address is the index page's again and the focus is back on
                # a link of the page.
                b.press(KEY_ESCAPE)
                webdriver.wait_until(lambda: not self.viewer()["open"], "the viewer to close")
                webdriver.wait_until(lambda: b.url == index, "the index page's address")
                self.assertEqual(self.viewer()["focused"], "A")
                self.assertEqual(b.run(SHIFTS), [], f"the index page shifted, {where}")
                self.check_axe(f"the index page, {where}")

                # The back button closes the viewer as well.
                b.click(f'a[href="index_img/{self.names[2]}.html"]')
                self.wait_viewer(f"3 / {count}", "the viewer with the third picture")
                b.press(KEY_RIGHT)
                self.wait_viewer(f"4 / {count}", "the fourth picture")
                b.back()
                webdriver.wait_until(lambda: not self.viewer()["open"], "the back button to close the viewer")
                self.assertEqual(b.url, index)

                # A picture's address reloaded shows its page, fitting the screen.
                b.click(f'a[href="index_img/{self.names[3]}.html"]')
                self.wait_viewer(f"4 / {count}", "the viewer with the fourth picture")
                b.press(KEY_RIGHT)
                self.wait_viewer(f"5 / {count}", "the fifth picture")
                b.refresh()
                webdriver.wait_until(lambda: b.run("return document.readyState;") == "complete", "the reload")
                self.assertEqual(b.url, self.page_of("galerie", 4))
                self.assertIsNone(b.run("return document.querySelector('dialog.vtm-v');"))
                self.assertTrue(b.run("return document.querySelector('.bild img').complete;"))
        print(f"\n{OPTIONS.design}: key press to the next picture on screen (preloaded), ms: "
              + ", ".join(f"{t:.0f}" for t in timings)
              + (f"; median {statistics.median(timings):.0f}, max {max(timings):.0f}" if timings else ""))
        self.assertTrue(timings, "the viewer set no performance marks")
        # Generous: a loaded two-core machine may take a frame or two more than a quiet one.
        self.assertLess(statistics.median(timings), 1000)

    def test_picture_pages_fit_the_screen(self):
        b = self.browser
        portrait = [i for i, n in enumerate(self.names) if n in ("herbstwald.jpg", "lavendel.jpg")]
        for where, size in SIZES.items():
            self.resize(size)
            for i in [0, len(self.names) - 1] + portrait:
                with self.subTest(size=where, picture=self.names[i]):
                    b.get(self.page_of("galerie", i))
                    webdriver.wait_until(lambda: b.run(PICTURE_PAGE)["complete"], "the picture")
                    found = b.run(PICTURE_PAGE)
                    what = f"{self.names[i]} at {where}: {found}"
                    self.assert_inside(found["image"], found["view"], "picture outside the screen, " + what)
                    self.assertTrue(found["links"], what)
                    for link in found["links"]:
                        self.assert_inside(link, found["view"], "navigation outside the screen, " + what)
                    self.assertLessEqual(found["scroll"], found["view"]["width"], what)
                    self.assertEqual(b.run(SHIFTS), [], f"the picture page shifted, {what}")
                    if i == portrait[0]:
                        self.screenshot(f"bildseite-{OPTIONS.design.lower()}-{where.lower()}.png")
            self.check_axe(f"a picture page, {where}")

    def test_slideshow(self):
        b = self.browser
        self.resize(SIZES["Laptop"])
        count = len(self.names)
        b.get(self.url("schau", "index1.html"))
        b.click(f'a[href="index_img/{self.names[0]}.html"]')
        self.wait_viewer(f"1 / {count}", "the viewer")
        b.run("document.querySelector('.vtm-schau').click();")
        self.assertEqual(b.run("return document.querySelector('.vtm-schau').getAttribute('aria-label');"),
                         "Diashow anhalten")
        # One second per picture, as the project says.
        self.wait_viewer(f"3 / {count}", "the slideshow to move on twice")
        b.run("document.querySelector('.vtm-schau').click();")
        held = self.viewer()["counter"]
        self.assertEqual(b.url, self.page_of("schau", int(held.split(" / ")[0]) - 1))
        b.run("return new Promise(r => setTimeout(r, 2500));")
        self.assertEqual(self.viewer()["counter"], held, "the slideshow went on after it was stopped")

    def test_viewer_takes_the_avif_where_there_is_one(self):
        b = self.browser
        gallery = self.generate("formate", optExtraFormats="1")
        name = os.path.basename(gallery)
        count = len(self.names)
        for where, size in SIZES.items():
            with self.subTest(size=where):
                self.resize(size)
                b.get(self.url(name, "index1.html"))
                b.click(f'a[href="index_img/{self.names[0]}.html"]')
                state = self.wait_viewer(f"1 / {count}", "the viewer with the first picture")
                self.assertTrue(state["src"].endswith(self.names[0] + ".avif"), state["src"])
                self.check_viewer_fits(state, 0, where)
                b.press(KEY_RIGHT)
                state = self.wait_viewer(f"2 / {count}", "the second picture")
                self.assertTrue(state["src"].endswith(self.names[1] + ".avif"), state["src"])
                self.check_viewer_fits(state, 1, where)
                b.press(KEY_ESCAPE)
                webdriver.wait_until(lambda: not self.viewer()["open"], "the viewer to close")

    def test_copies_for_every_screen(self):
        # Copies 192 px high and 1.5 and 2.5 times that (the demo pictures are 480 px high): the
        # picture page of a phone takes the copy that fills its width, a laptop's the largest,
        # which fits its height; the viewer on a laptop too.
        b = self.browser
        gallery = self.generate("bildschirme", chkScreenCopies="1", txtSize4="192", optExtraFormats="1")
        name = os.path.basename(gallery)
        chosen = "return (e => e.currentSrc || e.src)(document.querySelector(arguments[0]));"
        for where, size, expected in (("Telefon", SIZES["Telefon"], "@1.5x.avif"),
                                      ("Laptop", SIZES["Laptop"], "@2.5x.avif")):
            with self.subTest(size=where):
                self.resize(size)
                b.get(self.url(name, "index_img", self.names[0] + ".html"))
                webdriver.wait_until(lambda: b.run(PICTURE_PAGE)["complete"], "the picture")
                src = b.run(chosen, ".bild img")
                self.assertTrue(src.endswith(self.names[0] + expected), f"{where}: {src}")
                found = b.run(PICTURE_PAGE)
                self.assert_inside(found["image"], found["view"], f"picture outside the screen, {found}")
                self.assertEqual(b.run(SHIFTS), [], f"the picture page shifted, {where}")
        b.get(self.url(name, "index1.html"))
        b.click(f'a[href="index_img/{self.names[0]}.html"]')
        state = self.wait_viewer(f"1 / {len(self.names)}", "the viewer with the first picture")
        self.assertTrue(state["src"].endswith(self.names[0] + "@2.5x.avif"), state["src"])
        self.check_viewer_fits(state, 0, "Laptop")
        b.press(KEY_ESCAPE)
        webdriver.wait_until(lambda: not self.viewer()["open"], "the viewer to close")

    def test_file_addresses_keep_the_number(self):
        # Opened from a file, the page may not take another file's address: the number in the
        # fragment stands for it, and a reload opens that picture again.
        b = self.browser
        self.resize(SIZES["Laptop"])
        index = os.path.join(self.gallery, "index1.html")
        b.get("file://" + index)
        b.click(f'a[href="index_img/{self.names[1]}.html"]')
        count = len(self.names)
        self.wait_viewer(f"2 / {count}", "the viewer")
        b.press(KEY_RIGHT)
        self.wait_viewer(f"3 / {count}", "the next picture")
        self.assertTrue(b.url.endswith("/index1.html#bild-3"), b.url)
        b.refresh()
        self.wait_viewer(f"3 / {count}", "the picture after a reload")
        b.press(KEY_ESCAPE)
        webdriver.wait_until(lambda: not self.viewer()["open"], "the viewer to close")
        self.assertTrue(b.url.endswith("/index1.html"), b.url)

    def test_requests_and_weight(self):
        # Nothing outside the gallery, and the viewer's script and style within their budget.
        b = self.browser
        self.resize(SIZES["Laptop"])
        b.requests()
        b.get(self.url("galerie", "index1.html"))
        b.click(f'a[href="index_img/{self.names[0]}.html"]')
        self.wait_viewer(f"1 / {len(self.names)}", "the viewer")
        for address in b.requests():
            if address.startswith("data:") or address == "about:blank":
                continue
            self.assertTrue(address.startswith(self.url("galerie") + "/"), f"fetched {address}")
        with open(os.path.join(self.gallery, "index_img", "vtm-viewer.js"), "rb") as f:
            script = f.read()
        packed = subprocess.run(["gzip", "-9c"], input=script, capture_output=True, check=True).stdout
        print(f"\nviewer script {len(script)} bytes, {len(packed)} bytes with gzip")
        self.assertLessEqual(len(packed), 12 * 1024)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--axe-dir", required=True)
    parser.add_argument("--screenshots", help="folder for screenshots of the viewer and the picture pages")
    OPTIONS, argv = webdriver.design_test_options(parser)
    OPTIONS.axe_dir = os.path.abspath(OPTIONS.axe_dir)
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
