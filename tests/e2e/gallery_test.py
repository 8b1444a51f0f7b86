# SPDX-License-Identifier: GPL-3.0-or-later
"""Browser test of generated galleries.

Generates galleries of the demo pictures with the real vignettarium-cli and one shipped design,
checks every page with HTML Tidy, then walks through them in headless Chromium: index pages,
a thumbnail to its picture page, next, previous and back, every image loaded and every local
link pointing at a file that exists; at phone width nothing may stick out sideways; with popup
windows a click opens a window of the picture's size plus the fixed margins.

    python3 gallery_test.py --cli build/bin/vignettarium-cli --source . --design Standard

The design "Hilfebeispiel" is the example template of the help's guide to own designs.
"""

import html
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import webdriver  # noqa: E402

OPTIONS = None  # set from the command line

# Warnings that come from the engine's fixed, old-style markup (font elements, align attributes,
# popup window names as link targets), from empty values (no previous link on the first
# picture page leaves an empty font element and so an empty element around it) and from
# tidy 5.6 not knowing the `loading` attribute yet. Anything else that tidy reports points at
# the design and fails the test.
ENGINE_MARKUP = re.compile(
    r"<font> element removed from HTML5"
    r"|<img> proprietary attribute \"loading\""
    r"|<(div|td)> attribute \"align\" not allowed for HTML5"
    r"|trimming empty <\w+>"
    r"|<a> attribute \"target\" has invalid value \"\d+id\""
)

# Every image of the page has finished loading with real pixels; gives the ones that did not.
BROKEN_IMAGES = """
return Array.from(document.images)
  .filter(img => !(img.complete && img.naturalWidth > 0))
  .map(img => img.getAttribute('src'));
"""
# The absolute addresses of every link and image, and the page's background picture.
ADDRESSES = """
const links = Array.from(document.querySelectorAll('a[href]')).map(a => a.href);
const images = Array.from(document.images).map(img => img.src);
const bg = getComputedStyle(document.body).backgroundImage;
const m = /url\\("(.*)"\\)/.exec(bg);
return {links: links, images: images, background: m ? m[1] : ''};
"""
# Whether the page or one of its images sticks out sideways (also inside a scrolling box).
OVERFLOW = """
const width = window.innerWidth;
const outside = Array.from(document.images)
  .filter(img => { const r = img.getBoundingClientRect(); return r.left < -1 || r.right > width + 1; })
  .map(img => img.getAttribute('src'));
return {page: document.documentElement.scrollWidth, width: width, outside: outside};
"""

# What today's pages promise: the page language, and every image with its size and a text.
PAGE_FACTS = """
return {
  lang: document.documentElement.lang,
  images: Array.from(document.images).map(img => ({
    src: img.getAttribute('src'), width: img.getAttribute('width'), height: img.getAttribute('height'),
    alt: img.getAttribute('alt')})),
};
"""
# Scrolls through the page so that lazy images load too, then sums the layout shifts the page
# made (Layout Instability API).
SHIFTS_AND_REQUESTS = """
return (async () => {
  window.scrollTo(0, document.documentElement.scrollHeight);
  const loaded = () => Array.from(document.images).every(img => img.complete);
  for (let i = 0; i < 100 && !loaded(); ++i) await new Promise(r => setTimeout(r, 50));
  await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));
  const entries = await new Promise(resolve => {
    new PerformanceObserver(list => resolve(list.getEntries())).observe({type: 'layout-shift', buffered: true});
    setTimeout(() => resolve([]), 300);
  });
  window.scrollTo(0, 0);
  // A busy machine may paint a page before it is parsed whole; rows that move as the rest of the
  // markup arrives are not what this looks for (images without their room, late styles).
  const parsed = performance.getEntriesByType('navigation')[0].domInteractive;
  const shift = entries.filter(e => !e.hadRecentInput && e.startTime >= parsed)
                       .reduce((sum, e) => sum + e.value, 0);
  return {shift: shift, loaded: loaded()};
})();
"""
KEY_LEFT, KEY_RIGHT, KEY_ESCAPE = "\ue012", "\ue014", "\ue00c"


def picture_sizes():
    """The demo pictures in gallery order with their pixel sizes (read from the JPEG headers)."""
    sys.path.insert(0, os.path.join(OPTIONS.source, "demo"))
    import vtmproject

    sizes = []
    for name, _, _ in vtmproject.PICTURES:
        with open(os.path.join(OPTIONS.source, "demo", "pictures", name), "rb") as f:
            sizes.append((name, jpeg_size(f.read())))
    return vtmproject, sizes


def jpeg_size(data):
    i = 2
    while i < len(data):
        marker, length = data[i + 1], int.from_bytes(data[i + 2 : i + 4], "big")
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return int.from_bytes(data[i + 7 : i + 9], "big"), int.from_bytes(data[i + 5 : i + 7], "big")
        i += 2 + length
    raise ValueError("no frame header")


HELP_EXAMPLE = "Hilfebeispiel"


def write_help_example(home):
    """Lays the example template of the help's design guide into the program folder."""
    with open(os.path.join(home, "help", "vorlagen.html"), encoding="utf-8") as f:
        guide = f.read()
    section = guide[guide.index('id="beispiel"') :]
    code = re.search(r"<pre><code>(.*?)</code></pre>", section, re.S).group(1)
    with open(os.path.join(home, "vtmdesign", HELP_EXAMPLE + ".vtmdesign"), "w", encoding="utf-8") as f:
        f.write(html.unescape(code))


def file_of(url):
    return urllib.request.url2pathname(urllib.parse.urlsplit(url).path)


class GalleryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.vtmproject, cls.sizes = picture_sizes()
        cls.work = tempfile.mkdtemp(prefix="vtm-e2e-")
        # A program folder of our own with the shipped files of the source tree, so that the
        # test sees exactly what is committed and never touches a user's settings.
        cls.home = os.path.join(cls.work, "programm")
        shutil.copytree(os.path.join(OPTIONS.source, "assets"), cls.home)
        if OPTIONS.design == HELP_EXAMPLE:
            write_help_example(cls.home)
        cls.env = dict(os.environ)
        cls.env.update(
            VIGNETTARIUM_HOME=cls.home,
            XDG_CONFIG_HOME=os.path.join(cls.work, "config"),
            XDG_DATA_HOME=os.path.join(cls.work, "data"),
            XDG_CACHE_HOME=os.path.join(cls.work, "cache"),
            QT_QPA_PLATFORM="offscreen",
        )
        # A screen large enough for every popup window, so that none is cut to fit.
        cls.browser = webdriver.Browser(width=None, extra_args=["--screen-info={0,0 1920x1200}"])
        cls.browser.set_window_size(1280, 900)
        cls.scripted = cls.browser
        # The links alone, as a visitor without JavaScript follows them (the designs' viewer
        # would otherwise take a thumbnail's click; viewer_test.py walks that road).
        cls.plain = webdriver.Browser(width=1280, height=900, extra_args=["--blink-settings=scriptEnabled=false"])

    @classmethod
    def tearDownClass(cls):
        cls.scripted.close()
        cls.plain.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        type(self).browser = self.scripted

    def without_script(self):
        type(self).browser = self.plain

    # Helpers.
    def generate(self, name, javascript=None, **settings):
        """Writes a project of the demo pictures and generates it; returns the target folder."""
        base = dict(self.vtmproject.DEMO_SETTINGS)
        base.update(
            cboPattern=OPTIONS.design,
            txtMaxPicsPerPage="5",
            txtMaxPicsPerLine="3",
            TextFont="Arial",
            txtBtnPrev=os.path.join(self.home, "buttons", "blau_vorheriges.png"),
            txtBtnNext=os.path.join(self.home, "buttons", "blau_naechstes.png"),
            txtBtnIdx=os.path.join(self.home, "buttons", "blau_uebersicht.png"),
        )
        base.update(settings)
        project = os.path.join(self.work, name + ".vtmini")
        target = os.path.join(self.work, name)
        os.makedirs(target, exist_ok=True)  # the run writes into an existing folder only
        self.vtmproject.write_project(
            project, os.path.join(OPTIONS.source, "demo", "pictures"), base, javascript=javascript
        )
        run = subprocess.run(
            [OPTIONS.cli, "generate", project, "--save-dir", target],
            env=self.env,
            capture_output=True,
            text=True,
            timeout=300,
        )
        self.assertEqual(run.returncode, 0, f"generate failed:\n{run.stdout}\n{run.stderr}")
        listed = [line for line in run.stdout.splitlines() if line.strip()]
        self.assertTrue(listed, "generate listed no files")
        for path in listed:
            self.assertTrue(os.path.isfile(path), f"listed but missing: {path}")
        return target, listed

    def check_markup(self, folder):
        pages = []
        for dirpath, _, files in os.walk(folder):
            pages += [os.path.join(dirpath, f) for f in files if f.endswith(".html")]
        self.assertTrue(pages)
        for page in pages:
            with open(page, encoding="utf-8") as f:
                text = f.read()
            self.assertNotIn("VIGNETTARIUM_", text, f"a tag was left in {page}")
            tidy = subprocess.run(
                ["tidy", "-e", "-q", "-utf8", page], capture_output=True, text=True, timeout=60
            )
            self.assertLess(tidy.returncode, 2, f"tidy found errors in {page}:\n{tidy.stderr}")
            design_faults = [
                line for line in tidy.stderr.splitlines() if line.strip() and not ENGINE_MARKUP.search(line)
            ]
            self.assertEqual(design_faults, [], f"tidy warnings in {page}")

    def check_page(self, expected_file):
        """The browser shows `expected_file`; its images loaded and its local links lead somewhere."""
        b = self.browser
        expected = os.path.realpath(expected_file)
        webdriver.wait_until(
            lambda: os.path.realpath(file_of(b.url)) == expected, f"{expected_file} (browser shows {b.url})"
        )
        self.assertEqual(self.unloaded_images(), [], f"images not loaded on {b.url}")
        found = b.run(ADDRESSES)
        addresses = found["links"] + found["images"] + ([found["background"]] if found["background"] else [])
        for address in addresses:
            if urllib.parse.urlsplit(address).scheme != "file":
                continue  # the web address of the project, not part of the gallery
            self.assertTrue(os.path.isfile(file_of(address)), f"broken link {address} on {b.url}")
        return found

    def unloaded_images(self):
        """The images that have not loaded, after giving lazy ones a moment to arrive."""
        try:
            webdriver.wait_until(lambda: not self.browser.run(BROKEN_IMAGES), "the images", timeout=10)
        except webdriver.WebDriverError:
            pass  # reported below by name
        return self.browser.run(BROKEN_IMAGES)

    def check_fits_phone(self, page):
        b = self.browser
        b.set_window_size(375, 812)
        try:
            b.get("file://" + page)
            found = b.run(OVERFLOW)
            self.assertLessEqual(found["page"], found["width"], f"{page} is wider than a phone screen")
            self.assertEqual(found["outside"], [], f"images outside a phone screen on {page}")
            self.assertEqual(self.unloaded_images(), [])
        finally:
            b.set_window_size(1280, 900)

    def check_today(self, page, folder):
        """Language, image sizes and texts, no layout shift, nothing fetched from outside `folder`."""
        b = self.browser
        b.requests()  # what came before
        b.get("file://" + page)
        facts = b.run(PAGE_FACTS)
        self.assertEqual(facts["lang"], "de", page)
        self.assertTrue(facts["images"], page)
        for image in facts["images"]:
            for attribute in ("width", "height", "alt"):
                self.assertTrue((image[attribute] or "").strip(), f"{attribute} missing on {image} in {page}")
        found = b.run(SHIFTS_AND_REQUESTS)
        self.assertTrue(found["loaded"], f"images did not load on {page}")
        if found["shift"]:
            # A shift that a busy machine made by painting at an odd moment does not come back;
            # one of the page's own (an image without its room) does.
            b.get("file://" + page)
            found = b.run(SHIFTS_AND_REQUESTS)
        self.assertEqual(found["shift"], 0, f"the layout of {page} shifted")
        inside = os.path.realpath(folder) + os.sep
        requested = b.requests()
        self.assertIn("file://" + page, requested)
        for address in requested:
            self.assertEqual(urllib.parse.urlsplit(address).scheme, "file", f"{page} fetched {address}")
            self.assertTrue(os.path.realpath(file_of(address)).startswith(inside), f"{page} fetched {address}")

    # Tests.
    def test_pages_of_today(self):
        target, listed = self.generate(
            "heute", chkThumbs2x="1", chkConvertOPics="1", chkORelativity="1", txtSize4="480",
            txtMaxPicsPerPage="9",
        )
        self.check_markup(target)
        names = [name for name, _ in self.sizes]
        pictures = os.path.join(target, "index_img")
        for name in names:
            self.assertIn(os.path.join(pictures, "tn_" + name[:-4] + "@2x.jpg"), listed)
        pages = [os.path.join(target, "index1.html"), os.path.join(target, "index2.html")]
        pages += [os.path.join(pictures, name + ".html") for name in names]
        b = self.browser
        try:
            for width, height in ((1280, 900), (375, 812)):
                b.set_window_size(width, height)
                # A page that loads while the window still changes its size would shift.
                b.get("about:blank")
                webdriver.wait_until(lambda: b.run("return window.innerWidth;") == width, "the new width")
                for page in pages:
                    with self.subTest(page=page, width=width):
                        self.check_today(page, target)

            if OPTIONS.design == HELP_EXAMPLE:
                return  # the guide's short example carries no script
            # Arrow keys and Escape lead to the next and previous picture and back to the index.
            b.set_window_size(1280, 900)
            b.get("file://" + pages[3])
            b.press(KEY_RIGHT)
            self.check_page(pages[4])
            b.press(KEY_LEFT)
            self.check_page(pages[3])
            b.press(KEY_ESCAPE)
            self.check_page(pages[0])
            # On a phone a swipe to the left turns to the next picture, to the right back again.
            b.set_window_size(375, 812)
            b.get("file://" + pages[3])
            b.swipe(300, 300, -220)
            self.check_page(pages[4])
            b.swipe(60, 300, 220)
            self.check_page(pages[3])
        finally:
            b.set_window_size(1280, 900)

    def test_avif_where_it_is_made_jpeg_where_not(self):
        """With AVIF on, the browser fetches the AVIF files of thumbnails and copies, at phone and
        desktop width, with no layout shift and nothing from outside; with it off, the JPEGs."""
        b = self.browser
        fetched = {}
        for formats in ("1", "0"):
            target, listed = self.generate(
                "formate" + formats, chkThumbs2x="1", chkConvertOPics="1", chkORelativity="1", txtSize4="480",
                txtMaxPicsPerPage="9", optExtraFormats=formats,
            )
            self.check_markup(target)
            pictures = os.path.join(target, "index_img")
            name = self.sizes[0][0]
            avif = [os.path.join(pictures, f) for f in ("tn_" + name[:-4] + ".avif", name + ".avif")]
            for path in avif:
                self.assertEqual(path in listed, formats == "1", path)
            pages = [os.path.join(target, "index1.html"), os.path.join(pictures, name + ".html")]
            try:
                for width, height in ((1280, 900), (375, 812)):
                    b.set_window_size(width, height)
                    b.get("about:blank")
                    webdriver.wait_until(lambda: b.run("return window.innerWidth;") == width, "the new width")
                    for page in pages:
                        with self.subTest(formats=formats, page=page, width=width):
                            b.requests()
                            self.check_today(page, target)
                            b.requests()
                            b.get("file://" + page)
                            self.assertEqual(self.unloaded_images(), [], page)
                            shown = b.run("return Array.from(document.images).map(img => img.currentSrc);")
                            # What the DevTools log says the browser asked for, and what it shows.
                            fetched[(formats, page, width)] = b.requests() + shown
            finally:
                b.set_window_size(1280, 900)
        for (formats, page, width), addresses in fetched.items():
            images = [urllib.parse.unquote(a) for a in addresses if "/index_img/" in a and not a.endswith(".html")]
            own = [a for a in images if not re.search(r"/(blau_[^/]*|vtm-viewer\.js|vtm-bilder\.js)$", a)]
            self.assertTrue(own, (formats, page, width))
            wanted = ".avif" if formats == "1" else ".jpg"
            for address in own:
                self.assertTrue(address.endswith(wanted), f"{address} on {page} with formats {formats} at {width}")

    def test_navigation_through_the_gallery(self):
        target, listed = self.generate(
            "navigation",
            optBG="1",
            BGfx=os.path.join(OPTIONS.source, "demo", "pictures", "winterfeld.jpg"),
            chkBtnPrev="1",
            chkBtnNext="1",
            chkBtnIdx="0",
        )
        self.check_markup(target)
        self.without_script()
        names = [name for name, _ in self.sizes]
        index = [os.path.join(target, f"index{p}.html") for p in (1, 2, 3)]
        pictures = os.path.join(target, "index_img")
        for page in index:
            self.assertIn(page, listed)
        b = self.browser

        b.get("file://" + index[0])
        found = self.check_page(index[0])
        self.assertTrue(found["background"].endswith("/index_img/winterfeld.jpg"), found["background"])
        b.click('a[href="index2.html"]')
        self.check_page(index[1])
        b.click('a[href="index1.html"]')
        self.check_page(index[0])

        # A thumbnail leads to its picture page; next, previous and back follow the list.
        b.click(f'a[href="index_img/{names[0]}.html"]')
        found = self.check_page(os.path.join(pictures, names[0] + ".html"))
        self.assertTrue(found["background"].endswith("/index_img/winterfeld.jpg"), found["background"])
        b.click(f'a[href="{names[1]}.html"]')
        self.check_page(os.path.join(pictures, names[1] + ".html"))
        b.click(f'a[href="{names[2]}.html"]')
        self.check_page(os.path.join(pictures, names[2] + ".html"))
        b.click(f'a[href="{names[1]}.html"]')
        self.check_page(os.path.join(pictures, names[1] + ".html"))
        b.click('a[href="../index1.html"]')
        self.check_page(index[0])

        # A picture of the second page leads back to the second page.
        b.get("file://" + index[1])
        b.click(f'a[href="index_img/{names[6]}.html"]')
        self.check_page(os.path.join(pictures, names[6] + ".html"))
        b.click('a[href="../index2.html"]')
        self.check_page(index[1])
        # The last picture has no next link, the last page only two pictures.
        b.get("file://" + os.path.join(pictures, names[-1] + ".html"))
        self.check_page(os.path.join(pictures, names[-1] + ".html"))
        b.click('a[href="../index3.html"]')
        self.check_page(index[2])

        self.check_fits_phone(index[0])
        self.check_fits_phone(os.path.join(pictures, names[5] + ".html"))

    def test_single_page_with_text_links(self):
        target, listed = self.generate(
            "einzeln",
            txtMaxPicsPerPage="20",
            txtMaxPicsPerLine="4",
            optLanguage="1",
            chkBtnPrev="0",
            chkBtnNext="0",
            chkBtnIdx="0",
            chkPicsOwnFolder="0",
            chkShowFileName0="0",
            TextFont="",
            newTextColor="16777215",
            newBGColor="2105376",
        )
        self.check_markup(target)
        self.without_script()
        index = os.path.join(target, "index.html")
        self.assertIn(index, listed)
        self.assertFalse(os.path.exists(os.path.join(target, "index1.html")))
        names = [name for name, _ in self.sizes]
        b = self.browser
        b.get("file://" + index)
        self.check_page(index)
        b.click(f'a[href="{names[-2]}.html"]')
        self.check_page(os.path.join(target, names[-2] + ".html"))
        self.assertIn("Next Image", b.run("return document.body.innerText;"))
        b.click(f'a[href="{names[-1]}.html"]')
        self.check_page(os.path.join(target, names[-1] + ".html"))
        b.click('a[href="index.html"]')
        self.check_page(index)
        self.check_fits_phone(index)

    def test_slideshow_moves_on_by_itself(self):
        # The refresh line goes after the design's "<head>"; a design that spells it otherwise
        # has no slideshow.
        target, _ = self.generate("schau", chkMetaRef="1", txtMetaRef="1")
        self.check_markup(target)
        names = [name for name, _ in self.sizes]
        pictures = os.path.join(target, "index_img")
        b = self.browser
        # Started two pictures before the end, it stops at the last picture, which has no refresh.
        b.get("file://" + os.path.join(pictures, names[-3] + ".html"))
        webdriver.wait_until(lambda: b.url.endswith("/" + names[-1] + ".html"), "the slideshow to reach the end")
        self.check_page(os.path.join(pictures, names[-1] + ".html"))

    def test_popup_window_has_the_picture_size(self):
        target, _ = self.generate(
            "popup",
            javascript={"PosX": "120", "PosY": "80", "chkResizable": "1"},
            chkNewWin="1",
            chkUseJS="1",
            chkPicInSite="0",
            txtMaxPicsPerPage="12",
        )
        self.check_markup(target)
        b = self.browser
        index = os.path.join(target, "index.html")
        main = b.window_handles()[0]
        b.get("file://" + index)
        self.check_page(index)
        for position in (0, 5):  # a landscape and a portrait picture
            name, (width, height) = self.sizes[position]
            before = set(b.window_handles())
            b.click(f'a[href="index_img/{name}"]')
            opened = webdriver.wait_until(lambda: set(b.window_handles()) - before, "the popup window")
            b.switch_to(opened.pop())
            try:
                webdriver.wait_until(lambda: b.url.endswith("/index_img/" + name), "the picture in the popup")
                self.assertEqual(b.run(BROKEN_IMAGES), [])
                # The window gets the picture's width plus 33 and its height plus 29 for its content,
                # at the X position of the popup settings; Chromium adds its own frame on top. (The
                # Y position is not checked: the fixed "screenY=100" after "top=" wins in browsers.)
                rect = b.window_rect()
                self.assertEqual(rect["x"], 120, f"popup of {name}")
                self.assertEqual(rect["width"], width + 33, f"popup of {name}")
                self.assertGreaterEqual(rect["height"], height + 29, f"popup of {name}")
                self.assertLess(rect["height"], height + 29 + 100, f"popup of {name}")
                self.assertEqual(b.run("return window.innerWidth;"), width + 33)
            finally:
                b.run("window.close();")
                b.switch_to(main)


def main():
    global OPTIONS
    OPTIONS, argv = webdriver.design_test_options()
    unittest.main(argv=argv, verbosity=2)


if __name__ == "__main__":
    main()
