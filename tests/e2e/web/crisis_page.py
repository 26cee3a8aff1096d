"""Drives the built web page in headless Chromium, served by Python's http.server on 127.0.0.1.

Each page session has a browser profile of its own (so its saved games start empty) and reaches
this machine only. Waits poll the page's test hook (window.crisis) with timeouts.
"""

import contextlib
import functools
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.dirname(HERE))  # what the terminal's tests and the page's share
import requirements  # noqa: E402
PAGE_FOLDER = os.environ.get("CRISIS_WEB_FOLDER", os.path.join(ROOT, "build", "web"))
DEFAULT_TIMEOUT = 15.0
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def _import_selenium():
    try:
        import selenium  # noqa: F401
    except ImportError:
        # Debian's python3-selenium, when another Python runs the tests.
        sys.path.append("/usr/lib/python3/dist-packages")
    from selenium import webdriver  # noqa: F401
    return webdriver


def _chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


def check_or_exit():
    """Called before the tests run: exits 77 when told to skip, 1 with one line when a tool is
    missing or the page is not built."""
    for need in (requirements.BROWSER,):
        if need.opted_out():
            print("skipped: %s=1" % need.opt_out)
            sys.exit(requirements.SKIPPED)
        if not need.present():
            print(need.missing_message(), file=sys.stderr)
            sys.exit(1)
    if not os.path.exists(os.path.join(PAGE_FOLDER, "crisis.wasm")):
        print("the page is not built: cmake --workflow --preset web (looked in %s)" % PAGE_FOLDER)
        sys.exit(1)


def main():
    """Runs the calling module's tests once the page and the browser are there, as the
    terminal's tests run (a skipped case makes the module skipped, never passed)."""
    check_or_exit()
    requirements.run_tests(sys.argv[:1] + ["-v"] + sys.argv[1:])


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(folder=PAGE_FOLDER):
    """The folder over http://127.0.0.1:<free port>/ while the block runs."""
    handler = functools.partial(_QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def chromium_options(profile):
    webdriver = _import_selenium()
    options = webdriver.ChromeOptions()
    options.binary_location = _chromium()
    for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
                 '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
                 "--user-data-dir=" + profile, "--window-size=1400,1000",
                 "--autoplay-policy=no-user-gesture-required", "--no-first-run",
                 "--disable-dev-shm-usage"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return options


class PageSession:
    """One Chromium with the page open. Use as a context manager."""

    def __init__(self, url):
        self.url = url
        self.profile = tempfile.mkdtemp(prefix="crisis-web-")
        self.driver = None

    def __enter__(self):
        webdriver = _import_selenium()
        from selenium.webdriver.chrome.service import Service
        service = Service(shutil.which("chromedriver"), log_output=subprocess.DEVNULL) \
            if "log_output" in Service.__init__.__code__.co_varnames else \
            Service(shutil.which("chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=chromium_options(self.profile))
        self.driver.set_script_timeout(30)
        self.open()
        return self

    def __exit__(self, *exc):
        try:
            if self.driver:
                self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self):
        self.driver.get(self.url)
        self.wait_until(lambda: self.js("return !!(window.crisis && window.crisis.screen)"),
                        "the test hook")

    def reload(self):
        self.driver.refresh()
        self.wait_until(lambda: self.js("return !!(window.crisis && window.crisis.screen)"),
                        "the test hook after a reload")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def screen(self):
        return self.js("return window.crisis.screen()")

    def rows(self):
        return self.screen()["rows"]

    def text(self):
        return "\n".join(row.rstrip() for row in self.rows())

    def ended(self):
        return self.js("return window.crisis.ended")

    def files(self):
        return self.js("return window.crisis.files()")

    def key_log(self):
        return self.js("return window.crisis.keys()")

    def wait_until(self, condition, what, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        last_error = None
        while time.monotonic() < deadline:
            try:
                if condition():
                    return
            except Exception as error:  # the page may be between runs or reloading
                last_error = error
            time.sleep(0.05)
        screen = ""
        try:
            screen = self.text()
        except Exception:
            pass
        raise AssertionError("timed out waiting for %s (%s)\n%s" % (what, last_error, screen))

    def wait_for(self, text, timeout=DEFAULT_TIMEOUT):
        self.wait_until(lambda: text in self.text(), repr(text), timeout)

    def cursor_after(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until the cursor stands right after the last appearance of text (a prompt)."""
        def ready():
            screen = self.screen()
            column, row = screen["cursor"]
            line = screen["rows"][row - 1][:column - 1]
            return line.endswith(text)
        self.wait_until(ready, "the cursor after %r" % text, timeout)

    def type(self, text):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(text).perform()

    def press(self, key, *modifiers):
        """A named key (selenium's Keys) or a character, with modifiers held down."""
        from selenium.webdriver.common.action_chains import ActionChains
        chain = ActionChains(self.driver)
        for modifier in modifiers:
            chain.key_down(modifier)
        chain.send_keys(key)
        for modifier in reversed(modifiers):
            chain.key_up(modifier)
        chain.perform()

    def line(self, text):
        from selenium.webdriver.common.keys import Keys
        self.type(text + Keys.ENTER)

    def upload(self, path):
        self.driver.find_element("id", "open").send_keys(path)

    def pixel(self, x, y):
        return tuple(self.js(
            "const d = document.getElementById('screen').getContext('2d')"
            ".getImageData(arguments[0], arguments[1], 1, 1).data; return [d[0], d[1], d[2]];", x, y))

    def cell_pixels(self, column, row):
        """The 8x16 pixels of a cell (1-based), rows of RGB triples."""
        data = self.js(
            "return Array.from(document.getElementById('screen').getContext('2d')"
            ".getImageData(arguments[0], arguments[1], 8, 16).data);",
            (column - 1) * 8, (row - 1) * 16)
        return [[tuple(data[(y * 8 + x) * 4:(y * 8 + x) * 4 + 3]) for x in range(8)] for y in range(16)]
