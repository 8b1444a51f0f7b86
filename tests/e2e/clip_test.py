# SPDX-License-Identifier: GPL-3.0-or-later
"""Browser test of clips in a gallery.

Makes phone-like clips with the ffmpeg program (H.264 in MP4, HEVC in MOV held upright, HEVC
10-bit HLG), turns a folder of them into a gallery with the real vignettarium-cli and one shipped
design, and opens each clip's page in headless Chromium: the player must get far enough to show
a frame (readyState 2 or more), at the clip's upright size; the index page marks clips, and its
viewer plays them.

    python3 clip_test.py --cli build/bin/vignettarium-cli --source . --design Standard
"""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import webdriver  # noqa: E402

OPTIONS = None  # set from the command line

PICTURE = ["-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=1"]
SOUND = ["-f", "lavfi", "-i", "sine=f=440:d=1"]
HEVC = ["-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hvc1"]

PLAYER = """
const video = document.querySelector('video');
return video ? {ready: video.readyState, width: video.videoWidth, height: video.videoHeight,
                error: video.error ? video.error.code : 0} : null;
"""


VIEWER = """
const video = document.querySelector('dialog video');
return video && video.readyState >= 1 ? {width: video.videoWidth, height: video.videoHeight,
                                         poster: video.poster} : null;
"""


def ffmpeg(arguments, path):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-threads", "2"]
                   + arguments + [path], check=True)


def turn_clockwise(path):
    """The track header's matrix as phones write it for a clip held upright."""
    with open(path, "rb") as file:
        data = bytearray(file.read())
    at = data.find(b"tkhd")
    while at >= 0:
        matrix = at + 44
        if data[at + 4] == 0 and struct.unpack(">I", data[matrix + 40:matrix + 44])[0]:
            height = struct.unpack(">I", data[matrix + 40:matrix + 44])[0]
            one = 0x10000
            values = [0, one, 0, (-one) & 0xFFFFFFFF, 0, 0, height, 0, 0x40000000]
            data[matrix:matrix + 36] = struct.pack(">9I", *values)
        at = data.find(b"tkhd", at + 4)
    with open(path, "wb") as file:
        file.write(bytes(data))


class ClipsInChromium(unittest.TestCase):
    def test_every_clip_plays_upright(self):
        with tempfile.TemporaryDirectory() as work:
            folder = os.path.join(work, "Urlaub")
            os.mkdir(folder)
            ffmpeg(PICTURE + SOUND + ["-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                                      "-c:a", "aac"], os.path.join(folder, "h264.mp4"))
            gedreht = os.path.join(folder, "gedreht.mov")
            ffmpeg(PICTURE + SOUND + HEVC + ["-c:a", "aac"], gedreht)
            turn_clockwise(gedreht)
            ffmpeg(["-f", "lavfi", "-i",
                    "testsrc2=s=320x240:r=30:d=1,zscale=tin=bt709:min=bt709:pin=bt709:t=arib-std-b67:"
                    "m=bt2020nc:p=bt2020:npl=100,format=yuv420p10le"]
                   + ["-c:v", "libx265", "-preset", "ultrafast", "-tag:v", "hvc1", "-x265-params",
                      "log-level=error:colorprim=bt2020:transfer=arib-std-b67:colormatrix=bt2020nc",
                      "-color_trc", "arib-std-b67", "-colorspace", "bt2020nc", "-color_primaries", "bt2020"],
                   os.path.join(folder, "hlg.mov"))
            project = os.path.join(work, "g.vtmini")
            subprocess.run([OPTIONS.cli, "new", project, folder, "--design", OPTIONS.design], check=True,
                           cwd=work)
            subprocess.run([OPTIONS.cli, "generate", project], check=True, cwd=work, stdout=subprocess.DEVNULL)
            pages = os.path.join(work, "g", "index_img")
            with webdriver.Browser() as browser:
                for name, size in (("h264.mp4", (320, 240)), ("gedreht.mov", (240, 320)),
                                   ("hlg.mov", (320, 240))):
                    with self.subTest(clip=name):
                        browser.get("file://" + os.path.join(pages, name + ".html"))
                        state = {}

                        def ready():
                            state.update(browser.run(PLAYER) or {})
                            return state.get("ready", 0) >= 2 or state.get("error")
                        webdriver.wait_until(ready, name + " shows a frame")
                        self.assertEqual(state["error"], 0)
                        self.assertGreaterEqual(state["ready"], 2)
                        self.assertEqual((state["width"], state["height"]), size)

                # The index marks clips with a play symbol of its CSS, and the viewer plays them.
                browser.get("file://" + os.path.join(work, "g", "index.html"))
                symbol = browser.run(
                    "return getComputedStyle(document.querySelector('li.video > a'), '::after').content;")
                self.assertEqual(symbol, '"\u25b6"')
                browser.click('a[href="index_img/gedreht.mov.html"]')
                played = webdriver.wait_until(lambda: browser.run(VIEWER), "the viewer's player")
                self.assertTrue(played["poster"].endswith("tn_gedreht@2x.jpg"), played)
                self.assertEqual((played["width"], played["height"]), (240, 320))


def main():
    global OPTIONS
    OPTIONS, argv = webdriver.design_test_options()
    unittest.main(argv=argv)


if __name__ == "__main__":
    main()
