"""The page's own failures and those that are not its own: a compiled game that cannot be
fetched (a missing file, a proxy's error page) is named with what the server said, and an error
thrown by a script that is not the page's (a browser extension's) leaves the game running."""

import os
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PAGE_FOLDER, PageSession, serve


def reason(s):
    return s.js("return document.getElementById('reason').textContent")


class CompiledGame(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-web-loading-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        for name in ("index.html", "crisis.js"):
            shutil.copy(os.path.join(PAGE_FOLDER, name), self.folder)

    def test_a_missing_game_is_named_with_the_servers_status(self):
        with serve(self.folder) as url, PageSession(url) as s:
            s.wait_until(lambda: s.ended() == 1, "the end of the run")
            self.assertRegex(reason(s), r"^The game stopped: crisis\.wasm could not be fetched: 404\b")

    def test_an_error_page_in_its_place_is_named_as_no_webassembly(self):
        with open(os.path.join(self.folder, "crisis.wasm"), "w") as page:
            page.write("<html><body>The proxy could not reach the server.</body></html>")
        with serve(self.folder) as url, PageSession(url) as s:
            s.wait_until(lambda: s.ended() == 1, "the end of the run")
            self.assertRegex(reason(s), r"^The game stopped: crisis\.wasm is not WebAssembly")


# A script that is no file of the page, as an extension's injected script is not: served beside
# the page, since the page's Content-Security-Policy lets a script of no other origin run.
FOREIGN_SCRIPT = """
const script = document.createElement("script");
script.src = "foreign.js";
document.head.appendChild(script);
"""


class ForeignScripts(unittest.TestCase):
    def test_an_error_thrown_by_a_script_not_the_pages_own_leaves_the_game_running(self):
        for name, body in (("a thrown error", "throw new Error('an extension broke')"),
                           ("a rejected promise", "Promise.reject(new Error('an extension broke'))")):
            folder = tempfile.mkdtemp(prefix="crisis-web-foreign-")
            self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
            for page_file in ("index.html", "crisis.js", "crisis.wasm"):
                shutil.copy(os.path.join(PAGE_FOLDER, page_file), folder)
            with open(os.path.join(folder, "foreign.js"), "w", encoding="utf-8") as file:
                file.write(body + "\n")
            with self.subTest(name), serve(folder) as url, PageSession(url) as s:
                s.wait_for("Press any key to continue")
                s.js(FOREIGN_SCRIPT)
                s.wait_until(lambda: any("an extension broke" in line for line in s.console_messages()),
                             "the foreign script's error")
                s.type("x")
                s.cursor_after("Do you wish to load a saved game? ")
                self.assertIsNone(s.ended())
                self.assertEqual(reason(s), "")

    def test_an_error_of_the_pages_own_script_still_ends_the_run(self):
        # The events as the browser raises them for the page's own script, which is crisis.js.
        for name, event in (
                ("an error", "new ErrorEvent('error', {message: 'Uncaught TypeError: broken', "
                             "filename: new URL('crisis.js', location.href).href})"),
                ("a rejection", "new PromiseRejectionEvent('unhandledrejection', {promise: Promise.resolve(), "
                                "reason: Object.assign(new TypeError('broken'), "
                                "{stack: 'TypeError: broken\\n    at ' + new URL('crisis.js', location.href).href + ':1:1'})})")):
            with self.subTest(name), serve() as url, PageSession(url) as s:
                s.wait_for("Press any key to continue")
                s.js("window.dispatchEvent(%s)" % event)
                s.wait_until(lambda: s.ended() == 1, "the end of the run")
                self.assertIn("broken", reason(s))


if __name__ == "__main__":
    crisis_page.main()
