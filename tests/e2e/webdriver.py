# SPDX-License-Identifier: GPL-3.0-or-later
"""A small W3C WebDriver client for ChromeDriver and Debian's headless Chromium (stdlib only)."""

import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
]

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class WebDriverError(RuntimeError):
    pass


def design_test_options(parser=None):
    """The options of a browser test over a shipped design (--cli, --source, --design, and what
    `parser` adds), their paths made absolute, and the arguments left for unittest."""
    parser = parser or argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--design", default="Standard")
    options, rest = parser.parse_known_args()
    options.cli = os.path.abspath(options.cli)
    options.source = os.path.abspath(options.source)
    return options, [sys.argv[0]] + rest


def wait_until(condition, what, timeout=30.0):
    """Polls `condition` until it returns a true value; fails with `what` after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise WebDriverError(f"gave up waiting for {what}")
        time.sleep(0.05)


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """One ChromeDriver process with one Chromium session in a fresh profile."""

    def __init__(self, chromium="/usr/bin/chromium", chromedriver=None, width=1280, height=900, extra_args=()):
        chromedriver = chromedriver or shutil.which("chromedriver") or "/usr/bin/chromedriver"
        self._profile = tempfile.mkdtemp(prefix="vtm-chromium-")
        self._log = open(os.path.join(self._profile, "chromedriver.log"), "wb")
        self.session = None
        try:
            self._start_driver(chromedriver)
            args = CHROMIUM_FLAGS + list(extra_args) + [f"--user-data-dir={os.path.join(self._profile, 'profile')}"]
            # Without a fixed window size, windows opened by scripts get the size they ask for.
            if width and height:
                args.append(f"--window-size={width},{height}")
            caps = {
                "capabilities": {
                    "alwaysMatch": {
                        "browserName": "chrome",
                        "goog:chromeOptions": {"binary": chromium, "args": args},
                        # The DevTools log lists every request a page makes (see requests()).
                        "goog:loggingPrefs": {"performance": "ALL"},
                    }
                }
            }
            self.session = self._request("POST", "/session", caps)["sessionId"]
        except Exception:
            self.close()
            raise

    def _start_driver(self, chromedriver):
        # The free port may be taken by another test between asking and binding: try again.
        for attempt in range(3):
            port = _free_port()
            self._driver = subprocess.Popen(
                [chromedriver, f"--port={port}"], stdout=self._log, stderr=subprocess.STDOUT
            )
            self._base = f"http://127.0.0.1:{port}"
            try:
                wait_until(self._ready, "ChromeDriver to start")
                return
            except WebDriverError:
                if self._driver.poll() is None or attempt == 2:
                    raise

    def _ready(self):
        if self._driver.poll() is not None:
            raise WebDriverError("ChromeDriver ended at start")
        try:
            with urllib.request.urlopen(self._base + "/status", timeout=2) as r:
                return json.load(r)["value"].get("ready", False)
        except (urllib.error.URLError, ConnectionError, OSError):
            return False

    def _request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self._base + path, data=data, method=method)
        req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=120) as r:
                return json.load(r)["value"]
        except urllib.error.HTTPError as e:
            detail = e.read().decode(errors="replace")
            raise WebDriverError(f"{method} {path}: {e.code} {detail[:500]}") from None

    def _cmd(self, method, path, body=None):
        return self._request(method, f"/session/{self.session}{path}", body)

    # Navigation and scripts.
    def get(self, url):
        self._cmd("POST", "/url", {"url": url})

    def back(self):
        self._cmd("POST", "/back", {})

    def refresh(self):
        self._cmd("POST", "/refresh", {})

    def screenshot(self, path):
        """Saves what the window shows as a PNG file."""
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._cmd("GET", "/screenshot")))

    @property
    def url(self):
        return self._cmd("GET", "/url")

    def run(self, script, *args):
        return self._cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def find(self, css):
        found = self._cmd("POST", "/elements", {"using": "css selector", "value": css})
        return [f[ELEMENT_KEY] for f in found]

    def click(self, css):
        """Clicks the first element that `css` selects; fails when there is none."""
        found = self.find(css)
        if not found:
            raise WebDriverError(f"no element for {css!r} on {self.url}")
        self._cmd("POST", f"/element/{found[0]}/click", {})

    def requests(self):
        """The addresses the browser asked for since the last call, in order."""
        entries = self._cmd("POST", "/se/log", {"type": "performance"})
        found = []
        for entry in entries:
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                found.append(message["params"]["request"]["url"])
        return found

    # Input as a user gives it.
    def press(self, key):
        """Presses and releases one key (a WebDriver key code such as "\ue014" for the right arrow)."""
        actions = [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        self._cmd("POST", "/actions", {"actions": [{"type": "key", "id": "tasten", "actions": actions}]})

    def swipe(self, x, y, dx, dy=0):
        """One finger from (x, y) by (dx, dy) across the page."""
        steps = [
            {"type": "pointerMove", "duration": 0, "x": x, "y": y},
            {"type": "pointerDown", "button": 0},
            {"type": "pointerMove", "duration": 150, "x": x + dx // 2, "y": y + dy // 2},
            {"type": "pointerMove", "duration": 150, "x": x + dx, "y": y + dy},
            {"type": "pointerUp", "button": 0},
        ]
        finger = {"type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"}, "actions": steps}
        self._cmd("POST", "/actions", {"actions": [finger]})
        self._cmd("DELETE", "/actions")

    # Windows.
    def window_handles(self):
        return self._cmd("GET", "/window/handles")

    def switch_to(self, handle):
        self._cmd("POST", "/window", {"handle": handle})

    def set_window_size(self, width, height):
        self._cmd("POST", "/window/rect", {"width": width, "height": height})

    def window_rect(self):
        return self._cmd("GET", "/window/rect")

    def close(self):
        if self.session:
            try:
                self._cmd("DELETE", "")
            except (WebDriverError, OSError):
                pass
            self.session = None
        if getattr(self, "_driver", None) is not None and self._driver.poll() is None:
            self._driver.terminate()
            try:
                self._driver.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._driver.kill()
                self._driver.wait()
        self._log.close()
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
