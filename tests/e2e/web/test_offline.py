"""The page with no network: a campaign played and saved with the server gone, a new build
fetched whole and run from the next visit (never a mix, never one the server holds only in part),
the web app's installability and icons, the page under a sub-path, the browser asked to keep the
saves, and the game in one file from a file:// address with nothing beside it."""

import base64
import gzip
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import crisis_page
from crisis_page import PageSession, Server, png_pixels
from screen_texts import CODE_LABEL

SOURCE = os.path.join(crisis_page.ROOT, "src", "platform", "browser")
KEPT = "This browser now keeps the game: it plays here with no network too."
NEWER = "A newer version of the game has been fetched; it plays from your next visit on."
NOT_KEPT = ("The browser did not promise to keep the saved games: it may delete them when it runs "
            "short of space. Download the ones you want to keep.")
SAVE = b"Anna\r\nNova\r\n0\r\n0\r\n0\r\n40\r\n40\r\n20\r\n1\r\nZq9!x\r\n" + b" " * 140
# What the page compiled: the custom section "crisis-build" of its WebAssembly, where there is one.
COMPILE_WATCH = """
for (const name of ["compile", "compileStreaming"]) {
  const original = WebAssembly[name];
  WebAssembly[name] = function () {
    return original.apply(this, arguments).then((module) => {
      window.compiledBuild = WebAssembly.Module.customSections(module, "crisis-build")
        .map((bytes) => new TextDecoder().decode(bytes)).join("");
      return module;
    });
  };
}
"""
DIGESTS = """Promise.all(arguments[0].map((name) => fetch(name).then((r) => r.arrayBuffer())
  .then((bytes) => crypto.subtle.digest("SHA-256", bytes))
  .then((d) => [name, Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join("")])))"""


def build_of(folder):
    """The build a folder's worker keeps: {hash, files: {name: sha-256}}."""
    with open(os.path.join(folder, "worker.js"), encoding="utf-8") as file:
        found = re.search(r"^const BUILD = (\{.*?\n\});$", file.read(), flags=re.S | re.M)
    return json.loads(found.group(1))


def cache_name(url, folder):
    return "crisis %s %s" % (url, build_of(folder)["hash"])


def wait_until_kept(s):
    """Waits for the page's worker to hold the build: active, and the page has said so."""
    s.wait_until(lambda: s.js_async("navigator.serviceWorker.getRegistration()"
                                    ".then((r) => r && r.active && r.active.state)") == "activated",
                 "the worker's activation")
    s.wait_until(lambda: s.js("return document.getElementById('news').textContent") == KEPT,
                 "the news that the game is kept")


def save_at_the_hail(s, name):
    from selenium.webdriver.common.keys import Keys
    s.press(Keys.DELETE)  # 0 and 83, "S"
    s.wait_for("What file do you want to save the game to?[No extension]")
    s.line(name)
    s.wait_for("Press any key to continue.")
    s.wait_until(lambda: name + ".OXL" in s.files(), "the save in storage")


def load(s, name, code):
    crisis_page.to_the_load_question(s)
    s.type("y")
    s.wait_for("What is the file name of the saved game?[No extension]")
    s.line(name)
    s.wait_for("Enter your verification code!")
    s.line(code)
    s.wait_for("[Q]uit game")


def set_storage_permission(s, origin, setting):
    s.driver.execute_cdp_cmd("Browser.setPermission", {
        "permission": {"name": "persistent-storage"}, "setting": setting, "origin": origin})


def keep_line(s):
    return s.js("return document.getElementById('keep').textContent")


class NoNetwork(unittest.TestCase):
    def test_a_campaign_saved_and_loaded_with_the_server_gone(self):
        # ?fast: a game without delays, the briefing at once (the page's own pace is
        # test_campaign's); the address the worker keeps is the page's, with it or without.
        with Server() as server, PageSession(server.url + "?fast") as s:
            set_storage_permission(s, server.url.rstrip("/"), "denied")
            crisis_page.to_the_load_question(s)
            wait_until_kept(s)
            server.stop()
            s.reload()
            self.assertEqual(s.js("return navigator.serviceWorker.controller.scriptURL"), server.url + "worker.js")
            code = crisis_page.new_campaign_to_the_hail(s)
            self.assertEqual(keep_line(s), "", "asked before the first save")
            save_at_the_hail(s, "AWAY")
            s.wait_until(lambda: keep_line(s) == NOT_KEPT, "the line that the browser would not promise")
            s.reload()
            self.assertEqual(s.files(), ["AWAY.OXL"])
            load(s, "AWAY", code)
            self.assertEqual(s.rows()[0].rstrip(), "Nova's Stats...    Level 0")
            self.assertEqual(s.rows()[7].rstrip(), CODE_LABEL + code)


# The page's questions to the browser's storage manager and its answers, in order.
STORAGE_WATCH = """
window.storageAnswers = [];
for (const name of ["persisted", "persist"]) {
  const original = StorageManager.prototype[name];
  StorageManager.prototype[name] = function () {
    return original.apply(this, arguments).then((answer) => {
      window.storageAnswers.push([name, answer]);
      return answer;
    });
  };
}
"""


class KeepingTheSaves(unittest.TestCase):
    def test_the_browser_asked_once_at_the_first_stored_game(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-keep-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        paths = [os.path.join(folder, name) for name in ("KEEP.OXL", "MORE.OXL")]
        for path in paths:
            with open(path, "wb") as file:
                file.write(SAVE)
        cases = (("granted", [["persisted", True]], ""),
                 ("denied", [["persisted", False], ["persist", False]], NOT_KEPT))
        for setting, answers, line in cases:
            with self.subTest(setting=setting), Server() as server, PageSession(server.url) as s:
                set_storage_permission(s, server.url.rstrip("/"), setting)
                s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": STORAGE_WATCH})
                s.reload()
                crisis_page.to_the_load_question(s)
                self.assertEqual((s.js("return window.storageAnswers"), keep_line(s)), ([], ""))
                s.upload(paths[0])
                s.wait_until(lambda: s.js("return window.storageAnswers.length") == len(answers),
                             "the storage's answers")
                self.assertEqual((s.js("return window.storageAnswers"), keep_line(s)), (answers, line))
                s.upload(paths[1])
                s.wait_until(lambda: s.files() == ["KEEP.OXL", "MORE.OXL"], "the second file in storage")
                self.assertEqual((s.js("return window.storageAnswers"), keep_line(s)), (answers, line))


def wasm_with_section(wasm, name, data):
    """The module with a custom section appended, which the compiler keeps and never runs."""
    def leb(n):
        out = bytearray()
        while True:
            out.append((n & 0x7F) | (0x80 if n > 0x7F else 0))
            n >>= 7
            if not n:
                return bytes(out)
    payload = leb(len(name)) + name + data
    return wasm + b"\x00" + leb(len(payload)) + payload


def make_build_b(folder_a, folder_b):
    """Build B: build A with its page, script, WebAssembly and guide changed, its one file and
    worker made again by the build's own scripts."""
    shutil.copytree(folder_a, folder_b)

    def change(name, how, binary=False):
        path = os.path.join(folder_b, name)
        with open(path, "rb" if binary else "r", **({} if binary else {"encoding": "utf-8"})) as file:
            text = file.read()
        with open(path, "wb" if binary else "w", **({} if binary else {"encoding": "utf-8"})) as file:
            file.write(how(text))
    change("index.html", lambda text: text.replace("</body>", "<!-- build B --></body>"))
    change("guide.html", lambda text: text.replace("</body>", "<!-- build B --></body>"))
    change("crisis.js", lambda text: text + '\nwindow.scriptBuild = "B";\n')
    change("crisis.wasm", lambda wasm: wasm_with_section(wasm, b"crisis-build", b"B"), binary=True)
    python = sys.executable
    subprocess.run([python, os.path.join(SOURCE, "make_single.py"), folder_b, os.path.join(folder_b, "crisis.html")],
                   check=True)
    subprocess.run([python, os.path.join(SOURCE, "make_worker.py"), os.path.join(SOURCE, "worker.js"), folder_b,
                    os.path.join(folder_b, "worker.js")] + sorted(build_of(folder_a)["files"]), check=True)


class NewBuild(unittest.TestCase):
    def setUp(self):
        self.folders = tempfile.mkdtemp(prefix="crisis-web-builds-")
        self.addCleanup(shutil.rmtree, self.folders, ignore_errors=True)
        self.a = os.path.join(self.folders, "a")
        self.b = os.path.join(self.folders, "b")
        shutil.copytree(crisis_page.PAGE_FOLDER, self.a)
        make_build_b(self.a, self.b)
        self.assertNotEqual(build_of(self.a)["hash"], build_of(self.b)["hash"])

    def visit(self, s, url):
        s.driver.get(url)
        s.wait_until(lambda: s.js("return !!(window.crisis && window.crisis.screen)"), "the test hook")
        s.wait_for("Press any key to continue")

    def new_tab(self, s):
        s.driver.switch_to.new_window("tab")
        s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COMPILE_WATCH})

    def assert_runs(self, s, folder, marker):
        """The visit runs one build whole: the page, script and WebAssembly it runs, and every
        file of the build as the page fetches it."""
        self.assertEqual(s.js("return document.body.innerHTML.includes('build B')"), marker == "B")
        self.assertEqual(s.js("return window.scriptBuild || ''"), marker)
        s.wait_until(lambda: s.js("return window.compiledBuild !== undefined"), "the compiled game")
        self.assertEqual(s.js("return window.compiledBuild"), marker)
        files = build_of(folder)["files"]
        self.assertEqual(dict(s.js_async(DIGESTS, sorted(files))), files)

    def test_a_new_build_is_fetched_whole_and_runs_from_the_next_visit(self):
        with Server(self.a) as server, PageSession(server.url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COMPILE_WATCH})
            wait_until_kept(s)
            server.folder = self.b
            self.visit(s, server.url)
            self.assert_runs(s, self.a, "")
            s.wait_until(lambda: s.js("return document.getElementById('news').textContent") == NEWER,
                         "the news of the newer build")
            self.visit(s, server.url)
            self.assert_runs(s, self.b, "B")
            self.assertEqual(s.js("return document.getElementById('news').textContent"), "")
            s.wait_until(lambda: s.js_async("caches.keys()") == [cache_name(server.url, self.b)],
                         "build A's cache gone")
            server.stop()
            self.visit(s, server.url)
            self.assert_runs(s, self.b, "B")
            self.assertEqual(s.js("return document.getElementById('news').textContent"), "")

    def test_a_newer_build_waits_while_another_window_runs_the_older(self):
        with Server(self.a) as server, PageSession(server.url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COMPILE_WATCH})
            wait_until_kept(s)
            self.visit(s, server.url)  # the first window, its compiling watched
            first = s.driver.current_window_handle
            server.folder = self.b
            # A second window fetches the newer build, which waits; the window closes.
            self.new_tab(s)
            self.visit(s, server.url)
            self.assert_runs(s, self.a, "")
            s.wait_until(lambda: s.js_async("navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)"),
                         "the newer build waiting")
            s.driver.close()
            # A third opens while the first still runs the older build: it runs that build too.
            s.driver.switch_to.window(first)
            self.new_tab(s)
            self.visit(s, server.url)
            self.assert_runs(s, self.a, "")
            third = s.driver.current_window_handle
            # The first window still gets the older build's every file, its rules opened from it too.
            s.driver.switch_to.window(first)
            self.assert_runs(s, self.a, "")
            s.driver.find_element("css selector", "#guide-link a").click()
            s.driver.switch_to.window([handle for handle in s.driver.window_handles if handle not in (first, third)][0])
            s.wait_until(lambda: s.js("return document.readyState") == "complete", "the rules' page")
            self.assertIn("Experience and levels", s.js("return document.body.textContent"))
            self.assertFalse(s.js("return document.body.innerHTML.includes('build B')"))
            s.driver.close()
            s.driver.switch_to.window(third)
            s.driver.close()
            s.driver.switch_to.window(first)
            self.assertIn(cache_name(server.url, self.a), s.js_async("caches.keys()"))
            # Once it is the only window, its next visit runs the newer build, whole.
            self.visit(s, server.url)
            self.assert_runs(s, self.b, "B")
            s.wait_until(lambda: s.js_async("caches.keys()") == [cache_name(server.url, self.b)],
                         "build A's cache gone")

    def test_a_newer_build_that_answers_late_never_takes_over(self):
        # Build A's worker gives the newer one no time at all to answer, as a machine too busy
        # to start it within the worker's wait would.
        path = os.path.join(self.a, "worker.js")
        with open(path, encoding="utf-8") as file:
            source = file.read()
        self.assertIn("const ASK_MS = 2000;", source)
        with open(path, "w", encoding="utf-8") as file:
            file.write(source.replace("const ASK_MS = 2000;", "const ASK_MS = 0;"))
        # B deployed after it, as the server's conditional answers see it.
        later = os.path.getmtime(path) + 60
        os.utime(os.path.join(self.b, "worker.js"), (later, later))
        with Server(self.a) as server, PageSession(server.url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COMPILE_WATCH})
            wait_until_kept(s)
            server.folder = self.b
            self.visit(s, server.url)
            self.assert_runs(s, self.a, "")
            waiting = "navigator.serviceWorker.getRegistration().then((r) => !!r.waiting)"
            s.wait_until(lambda: s.js_async(waiting), "the newer build waiting")
            for visit in range(2):
                self.visit(s, server.url)
                self.assert_runs(s, self.a, "")
                self.assertTrue(s.js_async(waiting))
                self.assertIn(cache_name(server.url, self.a), s.js_async("caches.keys()"))

    def test_a_build_the_server_holds_only_in_part_is_never_kept(self):
        # B's worker over A's files: the server changed under a worker, or a deploy half done.
        with Server(self.a) as server, PageSession(server.url) as s:
            s.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": COMPILE_WATCH})
            wait_until_kept(s)
            kept = [cache_name(server.url, self.a)]
            mixed = os.path.join(self.folders, "mixed")
            shutil.copytree(self.a, mixed)
            shutil.copy(os.path.join(self.b, "worker.js"), os.path.join(mixed, "worker.js"))
            server.folder = mixed
            for visit in range(2):
                asked = len(server.requests)
                self.visit(s, server.url)
                self.assert_runs(s, self.a, "")
                s.wait_until(lambda: "/crisis.wasm" in server.requests[asked:], "the newer worker's fetches")
                # Each check for a newer build tries it again, and each try ends with nothing kept.
                s.wait_until(lambda: s.js_async(
                    "navigator.serviceWorker.getRegistration().then((r) => caches.keys().then((names) =>"
                    " [r.installing, r.waiting, names]))") == [None, None, kept], "the newer build's tries over")
                self.assertEqual(s.js("return document.getElementById('news').textContent"), "")


def icon_pixels(path):
    with open(path, "rb") as file:
        return png_pixels(file.read())


class Installable(unittest.TestCase):
    def test_no_installability_errors_and_icons_of_their_stated_sizes(self):
        with Server() as server, PageSession(server.url) as s:
            wait_until_kept(s)
            self.assertEqual(s.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                             {"installabilityErrors": []})
            manifest = s.driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest["url"], server.url + "manifest.webmanifest")
            self.assertEqual(manifest["errors"], [])
            data = json.loads(manifest["data"])
            self.assertEqual({key: data[key] for key in ("name", "short_name", "start_url", "scope", "display",
                                                         "background_color", "theme_color")},
                             {"name": "Crisis", "short_name": "Crisis", "start_url": "./", "scope": "./",
                              "display": "standalone", "background_color": "#000000",
                              "theme_color": "#000000"})
            kinds = {(icon["sizes"], icon["purpose"]) for icon in data["icons"]}
            self.assertLessEqual({("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")}, kinds)
            for icon in data["icons"]:
                with self.subTest(icon=icon["src"]):
                    side = int(icon["sizes"].split("x")[0])
                    loaded = s.js_async(
                        "new Promise((resolve, reject) => { const image = new Image();"
                        " image.onload = () => resolve([image.naturalWidth, image.naturalHeight]);"
                        " image.onerror = () => reject(new Error('no image'));"
                        " image.src = new URL(arguments[0], arguments[1]).href; })", icon["src"], manifest["url"])
                    self.assertEqual(loaded, [side, side])
                    rows = icon_pixels(os.path.join(crisis_page.PAGE_FOLDER, icon["src"]))
                    drawn = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                             if pixel != (0, 0, 0)]
                    self.assertTrue(drawn, "a blank icon")
                    self.assertLessEqual({pixel for row in rows for pixel in row}, set(crisis_page.PALETTE))
                    if icon["purpose"] == "maskable":
                        # Inside the circle every launcher's mask keeps.
                        farthest = max(math.hypot(x + 0.5 - side / 2, y + 0.5 - side / 2) for x, y in drawn)
                        self.assertLessEqual(farthest, 0.4 * side)

    def test_the_notices_carry_gnu_unifonts_licence(self):
        with Server() as server, PageSession(server.url) as s:
            link = s.driver.find_element("css selector", "#notices-link a")
            self.assertEqual(link.get_attribute("href"), server.url + "notices.html")
            text = s.js_async("fetch('notices.html').then((r) => r.text())")
            for words in ("Upstream-Name: GNU Unifont Glyphs", "License: GPL-2+",
                          "GNU GENERAL PUBLIC LICENSE", "Version 2, June 1991"):
                self.assertIn(words, text)
            link = s.driver.find_element("link text", "Download the game to play offline")
            self.assertEqual(link.get_attribute("href"), server.url + "crisis.html")
            self.assertEqual(link.get_attribute("download"), "crisis.html")


class SubPath(unittest.TestCase):
    def test_the_page_its_worker_and_manifest_under_games_crisis(self):
        root = tempfile.mkdtemp(prefix="crisis-web-site-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        shutil.copytree(crisis_page.PAGE_FOLDER, os.path.join(root, "games", "crisis"))
        with Server(root) as server:
            url = server.url + "games/crisis/"
            with PageSession(url) as s:
                wait_until_kept(s)
                self.assertEqual(s.js_async("navigator.serviceWorker.getRegistration().then((r) => r.scope)"), url)
                self.assertEqual(s.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                                 {"installabilityErrors": []})
                self.assertEqual(s.driver.execute_cdp_cmd("Page.getAppManifest", {})["url"],
                                 url + "manifest.webmanifest")
                self.assertEqual(s.js_async("caches.keys()"), [cache_name(url, crisis_page.PAGE_FOLDER)])
                server.stop()
                s.reload()
                self.assertEqual(s.js("return navigator.serviceWorker.controller.scriptURL"), url + "worker.js")
                crisis_page.to_the_load_question(s)
                # A page of the site outside the game's folder is none of its worker's business.
                self.assertEqual(s.js_async("fetch('/index.html').then(() => 'fetched', () => 'refused')"),
                                 "refused")


class OneFile(unittest.TestCase):
    def test_the_game_in_one_file_plays_from_a_file_address_alone(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-one-file-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copy(os.path.join(crisis_page.PAGE_FOLDER, "crisis.html"), folder)
        save = os.path.join(tempfile.mkdtemp(prefix="crisis-web-save-"), "ONE.OXL")
        self.addCleanup(shutil.rmtree, os.path.dirname(save), ignore_errors=True)
        with open(save, "wb") as file:
            file.write(SAVE)
        page = "file://" + os.path.join(folder, "crisis.html")
        with PageSession(page, network_log=True) as s:
            crisis_page.to_the_load_question(s)
            s.type("y")
            s.wait_for("What is the file name of the saved game?[No extension]")
            s.line("ABSENT")
            s.wait_for("Could not open ABSENT.OXL")
            s.cursor_after("Do you wish to load a saved game? ")
            s.type("n")
            s.cursor_after("What is your first name? ")
            # Saves included: an opened game loads, saves under a new name, and stays for a reload.
            s.upload(save)
            s.wait_until(lambda: s.files() == ["ONE.OXL"], "the opened file in storage")
            s.reload()
            load(s, "ONE", "Zq9!x")
            save_at_the_hail(s, "TWO")
            s.reload()
            self.assertEqual(s.files(), ["ONE.OXL", "TWO.OXL"])
            asked = {event["params"]["request"]["url"] for event in s.network_events()
                     if event["method"] == "Network.requestWillBeSent" and event["params"].get("documentURL") == page}
            self.assertEqual({url for url in asked if not url.startswith("data:")}, {page})
            # The rules and the notices are inside it; the parts that need a server are not.
            self.assertIn("GNU Unifont", s.js("return document.getElementById('notices-link').textContent"))
            self.assertIn("Experience and levels", s.js("return document.getElementById('guide-link').textContent"))
            self.assertEqual(s.js("return document.querySelectorAll('link[rel=manifest], a[href=\"crisis.html\"]')"
                                  ".length"), 0)
            # Read by assistive technology as the served page is, its rules and notices open too.
            self.assertEqual(s.audit(), [])
            s.js("document.querySelectorAll('details').forEach((details) => { details.open = true; })")
            self.assertEqual(s.audit(), [])

    def test_the_one_file_is_the_built_page_with_everything_inside(self):
        with open(os.path.join(crisis_page.PAGE_FOLDER, "crisis.html"), encoding="utf-8") as file:
            single = file.read()
        with open(os.path.join(crisis_page.PAGE_FOLDER, "crisis.js"), encoding="utf-8") as file:
            self.assertIn(file.read(), single)
        with open(os.path.join(crisis_page.PAGE_FOLDER, "crisis.wasm"), "rb") as file:
            wasm = file.read()
        inside = re.search(r'<script id="crisis-wasm" type="application/gzip">([^<]*)</script>', single)
        self.assertEqual(gzip.decompress(base64.b64decode(inside.group(1))), wasm)
        print("\ncrisis.html: %d bytes, %d gzipped" % (len(single.encode()), len(gzip.compress(single.encode(), 9))),
              file=sys.stderr)


if __name__ == "__main__":
    crisis_page.main()
