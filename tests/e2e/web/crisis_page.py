"""Drives the built web page in headless Chromium, served by Python's http.server on 127.0.0.1.

Each page session has a browser profile of its own (so its saved games start empty) and reaches
this machine only. Waits poll the page's test hook (window.crisis) with timeouts.
"""

import base64
import contextlib
import json
import http.server
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, os.path.dirname(HERE))  # what the terminal's tests and the page's share
import requirements  # noqa: E402
PAGE_FOLDER = os.environ.get("CRISIS_WEB_FOLDER", os.path.join(ROOT, "build", "web"))
# The accessibility audit, from the npm registry (package.json and its lock file beside this).
AXE_SCRIPT = os.path.join(HERE, "node_modules", "axe-core", "axe.min.js")
AXE_MISSING = "axe-core is not installed: tools/install-deps --web (npm ci in tests/e2e/web)"
# The terminal's program, for the tests that hold the page to it (its links, the day's game).
NATIVE_BINARY = os.environ.get("CRISIS_BINARY", os.path.join(ROOT, "build", "test", "crisis"))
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


class Server:
    """A folder over http://127.0.0.1:<port>/, which a test can stop (the page's network gone),
    start again on the same port, and point at another folder (a new build deployed). Each
    request is served from the folder of the moment."""

    def __init__(self, folder=PAGE_FOLDER):
        self.folder = folder
        self.port = 0
        self.requests = []  # the paths asked for, in order
        self.answers = []   # [path, status, bytes of the body sent], in order
        self._server = None

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.port

    def start(self):
        owner = self

        class Handler(_QuietHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=owner.folder, **kwargs)

            def send_head(self):
                # The folder of the moment, not of the connection's start: the browser opens
                # connections ahead of its requests, so one may start before a new build is put
                # in place and carry a request after.
                self.directory = owner.folder
                owner.requests.append(self.path)
                return super().send_head()

            def send_response(self, code, message=None):
                self.answer = [self.path, code, 0]
                owner.answers.append(self.answer)
                super().send_response(code, message)

            def copyfile(self, source, output):
                data = source.read()
                output.write(data)
                self.answer[2] += len(data)
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), Handler)
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def stop(self):
        if self._server:
            self._server.shutdown()
            self._server.server_close()
            self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def to_the_load_question(s):
    s.wait_for("Press any key to continue")
    s.type("x")
    s.cursor_after("Do you wish to load a saved game? ")


def name_a_new_campaign(s, first="Anna"):
    """From the load question: a new campaign, Anna (or `first`) of the Nova, to the screen of
    its code; the code."""
    from screen_texts import verification_code  # the e2e folder, on the path above
    s.type("n")
    s.cursor_after("What is your first name? ")
    s.line(first)
    s.cursor_after("[No {The} in front of the name] ")
    s.line("Nova")
    s.wait_for("  Press any key to continue...")
    return verification_code(s.rows())


def end_with_a_wrong_code(s):
    """From the screen of a new campaign's code: a wrong code typed, the game to its end."""
    s.type("k")
    s.wait_for("Enter your verification code.")
    s.line("wrong")
    s.wait_for("forgetting.", timeout=60)
    s.type("k")
    s.wait_until(lambda: s.ended() == 0, "the end of the game")

def new_campaign_to_the_hail(s):
    """From the title: a new campaign, Anna of the Nova, through the briefing to the first hail;
    its code."""
    to_the_load_question(s)
    code = name_a_new_campaign(s)
    s.type("k")
    s.wait_for("Enter your verification code.")
    s.line(code)
    s.wait_for("GOOD LUCK!!!")
    s.type("k")
    s.wait_for("[Q]uit game")
    return code


@contextlib.contextmanager
def serve(folder=PAGE_FOLDER):
    """The folder over http://127.0.0.1:<free port>/ while the block runs."""
    with Server(folder) as server:
        yield server.url


def native_binary():
    """The terminal's program, built by the test preset; a test that needs it fails, naming what
    to build, where it is missing."""
    if not os.access(NATIVE_BINARY, os.X_OK):
        raise AssertionError("the terminal's program is not built at %s: cmake --workflow --preset test "
                             "(or set CRISIS_BINARY)" % NATIVE_BINARY)
    return NATIVE_BINARY


def chromium_options(profile, network_log=False):
    webdriver = _import_selenium()
    options = webdriver.ChromeOptions()
    # The console, where the browser reports what the page's Content-Security-Policy refused; and
    # with network_log, the DevTools protocol's Network events, read with network_events().
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", **({"performance": "ALL"} if network_log else {})})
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



def _role(node):
    return node.get("role", {}).get("value")


def _name(node):
    return node.get("name", {}).get("value", "")


class AccessibilityTree:
    """The page as assistive technology has it: Chromium's accessibility tree, through the
    DevTools protocol."""

    def __init__(self, driver):
        nodes = driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        self.nodes = {node["nodeId"]: node for node in nodes}
        self.order = nodes

    def children(self, node):
        return [self.nodes[child] for child in node.get("childIds", []) if child in self.nodes]

    def text(self, node):
        """The text a reader reads of a node: its static text, in order."""
        if _role(node) == "StaticText":
            return _name(node)
        return "".join(self.text(child) for child in self.children(node))

    def find(self, role, name=None):
        for node in self.order:
            if node.get("ignored") or _role(node) != role:
                continue
            if name is None or _name(node) == name:
                return node
        return None

    def texts(self, role):
        """The text of every node of a role, in the page's order."""
        return [self.text(node) for node in self.order if not node.get("ignored") and _role(node) == role]

    def log_lines(self):
        """The lines of the page's log, blanks collapsed, empty ones left out, each screen's a
        list of its own."""
        log = self.find("log")
        groups = []
        for group in self.children(log) if log else []:
            lines = [" ".join(self.text(line).split()) for line in self.children(group)]
            groups.append([line for line in lines if line])
        return groups


def png_pixels(data):
    """The rows of RGB triples of a PNG (8-bit RGB or RGBA, as Chromium writes screenshots)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour_type = header[:4]
    assert depth == 8 and colour_type in (2, 6), header
    step = 4 if colour_type == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            up = previous[x]
            corner = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                guess = left + up - corner
                pa, pb, pc = abs(guess - left), abs(guess - up), abs(guess - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, step)])
        previous = line
    return rows



class PageSession:
    """One Chromium with the page open. Use as a context manager."""

    def __init__(self, url, network_log=False):
        self.url = url
        self.network_log = network_log
        self.profile = tempfile.mkdtemp(prefix="crisis-web-")
        self.driver = None
        self.console = []  # the browser's console messages read so far

    def __enter__(self):
        webdriver = _import_selenium()
        from selenium.webdriver.chrome.service import Service
        service = Service(shutil.which("chromedriver"), log_output=subprocess.DEVNULL) \
            if "log_output" in Service.__init__.__code__.co_varnames else \
            Service(shutil.which("chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=chromium_options(self.profile, self.network_log))
        self.driver.set_script_timeout(30)
        self.open()
        return self

    def __exit__(self, kind, *exc):
        try:
            if self.driver:
                # Every test of the page runs under its Content-Security-Policy: one that refused
                # something the page does fails it.
                refused = [] if kind else self.policy_refusals()
                self.driver.quit()
                if refused:
                    raise AssertionError("the page's Content-Security-Policy refused: %r" % refused)
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)

    def console_messages(self):
        """The browser's console messages of the session so far."""
        self.console.extend(entry["message"] for entry in self.driver.get_log("browser"))
        return self.console

    def policy_refusals(self):
        """What the browser said it refused under the Content-Security-Policy, and forgets it."""
        refused = [message for message in self.console_messages() if "Content Security Policy" in message]
        self.console = [message for message in self.console if message not in refused]
        return refused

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

    def js_async(self, script, *args):
        """The value of a script's promise (an expression): its error as {"error": text}."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "Promise.resolve().then(() => (%s)).then(done, (e) => done({error: String(e)}));" % script, *args)

    def network_events(self):
        """The DevTools protocol's Network events since the last call (network_log=True)."""
        events = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"].startswith("Network."):
                events.append(message)
        return events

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

    def downloaded(self, name):
        """The bytes the saved game's download link gives, followed as a click follows it."""
        return bytes(self.js_async(
            "new Promise((resolve) => {"
            " const link = [...document.querySelectorAll('#saves a')].find((a) => a.download === arguments[0]);"
            " link.click();"
            " const ready = () => (link.href.startsWith('blob:') ? resolve(link.href) : setTimeout(ready, 10));"
            " ready(); })"
            ".then((url) => fetch(url)).then((r) => r.arrayBuffer()).then((b) => Array.from(new Uint8Array(b)))",
            name))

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

    def accessibility(self):
        return AccessibilityTree(self.driver)

    def log_lines(self):
        """The log's lines, every screen's together, as a reader has them."""
        return [line for group in self.accessibility().log_lines() for line in group]

    def status(self):
        """What the page's status line says, as the accessibility tree has it."""
        tree = self.accessibility()
        return tree.text(tree.find("status"))

    def wait_for_status(self, wanted, timeout=DEFAULT_TIMEOUT):
        self.wait_until(lambda: self.status() == wanted, "the status line %r (it says %r)"
                        % (wanted, self.js("return document.getElementById('message').textContent")), timeout)

    def wait_for_log(self, condition, what, timeout=DEFAULT_TIMEOUT):
        """Waits until condition(the log's lines) holds; returns the lines."""
        found = []

        def ready():
            found[:] = self.log_lines()
            return condition(found)
        try:
            self.wait_until(ready, what, timeout)
        except AssertionError as error:
            raise AssertionError("%s\nthe log ends:\n%s" % (error.args[0].split("\n")[0],
                                                             "\n".join(found[-12:]))) from None
        return found

    def wait_for_line(self, wanted, after=0, timeout=DEFAULT_TIMEOUT):
        """Waits until the log's last line, past the first `after` lines, is `wanted` (blanks
        collapsed) or satisfies it (a function); returns the lines."""
        def ended(lines):
            if len(lines) <= after:
                return False
            return wanted(lines[-1]) if callable(wanted) else lines[-1] == " ".join(wanted.split())
        return self.wait_for_log(ended, "the log's line %r" % (wanted,), timeout)

    def audit(self):
        """axe-core's violations on the page as it is: [(rule, help, [elements])]."""
        if not os.path.exists(AXE_SCRIPT):
            raise AssertionError(AXE_MISSING)
        if not self.js("return !!window.axe"):
            with open(AXE_SCRIPT, encoding="utf-8") as file:
                self.js(file.read())
        result = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']}).then("
            "  (r) => done(r.violations.map((v) => [v.id, v.help, v.nodes.map((n) => n.target.join(' '))])),"
            "  (e) => done(String(e)));")
        if isinstance(result, str):
            raise AssertionError("axe-core failed: " + result)
        return [tuple(violation) for violation in result]

    def device_pixels(self, left, top, width, height):
        """The rows of RGB device pixels of a rectangle of the page (CSS pixels) as Chromium
        composites it."""
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1}})
        return png_pixels(base64.b64decode(shot["data"]))
