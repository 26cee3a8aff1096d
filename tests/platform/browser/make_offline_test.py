"""The build's scripts for the page that plays offline: the worker's build hash (make_worker.py),
the game in one file (make_single.py), the icons and manifest (make_icons.py), the notices
(make_notices.py) and the page without its layout's blanks (minify_html.py), each run as the
build runs it, on small folders of its own."""

import base64
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
BROWSER = os.path.join(ROOT, "src", "platform", "browser")
sys.path.insert(0, BROWSER)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "web"))
import make_icons  # noqa: E402
import minify_html  # noqa: E402
import make_notices  # noqa: E402
from crisis_page import png_pixels  # noqa: E402

WORKER_SOURCE = os.path.join(BROWSER, "worker.js")


def run(script, *args):
    return subprocess.run([sys.executable, os.path.join(BROWSER, script)] + list(args),
                          capture_output=True, text=True)


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-offline-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.folder, name)

    def write(self, name, data):
        with open(self.path(name), "wb" if isinstance(data, bytes) else "w") as file:
            file.write(data)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as file:
            return file.read()


class Worker(Folder):
    FILES = {"index.html": b"<p>page</p>", "crisis.js": b"run();", "crisis.wasm": b"\0asm\1\0\0\0"}

    def make(self, source=WORKER_SOURCE, names=None):
        for name, data in self.FILES.items():
            if not os.path.exists(self.path(name)):
                self.write(name, data)
        result = run("make_worker.py", source, self.folder, self.path("worker.js"), *(names or sorted(self.FILES)))
        self.assertEqual(result.returncode, 0, result.stderr)
        found = re.search(r"^const BUILD = (\{.*?\n\});$", self.read("worker.js"), flags=re.S | re.M)
        return json.loads(found.group(1))

    def test_each_file_by_its_sha256_and_the_rest_of_the_worker_as_written(self):
        build = self.make()
        self.assertEqual(build["files"], {name: hashlib.sha256(data).hexdigest() for name, data in self.FILES.items()})
        self.assertRegex(build["hash"], r"^[0-9a-f]{20}$")
        with open(WORKER_SOURCE, encoding="utf-8") as file:
            source = file.read()
        written = self.read("worker.js")
        self.assertEqual(re.sub(r"const BUILD = \{.*?\n\};", "", written, flags=re.S),
                         source.replace('const BUILD = { hash: "", files: {} };', ""))

    def test_any_change_names_a_new_build_and_none_keeps_it(self):
        first = self.make()["hash"]
        self.assertEqual(self.make()["hash"], first, "the same files, the same build")
        changed_source = self.path("worker-source.js")
        with open(WORKER_SOURCE, encoding="utf-8") as file:
            with open(changed_source, "w", encoding="utf-8") as copy:
                copy.write(file.read() + "// a new worker\n")
        changes = [
            ("a byte of the WebAssembly", lambda: self.write("crisis.wasm", b"\0asm\1\0\0\1"), {}),
            ("a file more", lambda: self.write("guide.html", b"rules"), {"names": sorted(self.FILES) + ["guide.html"]}),
            ("the worker's own code", lambda: None, {"source": changed_source}),
        ]
        seen = {first}
        for what, change, options in changes:
            with self.subTest(what):
                change()
                build = self.make(**options)
                self.assertNotIn(build["hash"], seen)
                seen.add(build["hash"])

    def test_refusals(self):
        for name, data in self.FILES.items():
            self.write(name, data)
        self.write("source.js", "const BUILD = {};\n")
        cases = [
            ("the worker among its files", [WORKER_SOURCE, self.folder, self.path("worker.js"), "index.html",
                                            "worker.js"], "the worker itself left out"),
            ("no files", [WORKER_SOURCE, self.folder, self.path("worker.js")], "the worker itself left out"),
            ("a source without the line to fill", [self.path("source.js"), self.folder, self.path("worker.js"),
                                                   "index.html"], "must hold the line"),
        ]
        for what, args, message in cases:
            with self.subTest(what):
                result = run("make_worker.py", *args)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


GUIDE = "<!DOCTYPE html>\n<html><body>\n<main>\n<h2 id=\"how-to-play\">How to play</h2>\n<p>Fight.</p>\n</main>\n</body></html>\n"
NOTICES = "<!DOCTYPE html>\n<html><body>\n<main>\n<h2 id=\"notices\">Notices</h2>\n<pre>GNU Unifont</pre>\n</main>\n</body></html>\n"
WASM = bytes(range(256)) * 3


class SingleFile(Folder):
    def setUp(self):
        super().setUp()
        shutil.copy(os.path.join(BROWSER, "index.html"), self.folder)
        self.write("crisis.js", "window.crisis = {};\nconst text = 'x < y';\n")
        self.write("crisis.wasm", WASM)
        self.write("guide.html", GUIDE)
        self.write("notices.html", NOTICES)
        self.write("icon-192.png", b"\x89PNG icon")

    def make(self):
        result = run("make_single.py", self.folder, self.path("crisis.html"))
        return result, (self.read("crisis.html") if result.returncode == 0 else "")

    def test_the_page_with_everything_inside_and_nothing_outside(self):
        result, page = self.make()
        self.assertEqual(result.returncode, 0, result.stderr)
        inside = re.search(r'<script id="crisis-wasm" type="application/gzip">([^<]*)</script>\n<script>(.*?)</script>',
                           page, flags=re.S)
        self.assertEqual(gzip.decompress(base64.b64decode(inside.group(1))), WASM)
        self.assertEqual(inside.group(2), "window.crisis = {};\nconst text = 'x < y';\n")
        # Nothing in it names another file: every address is a data: one or a place in the page.
        addresses = re.findall(r'\b(?:href|src)="([^"]*)"', page)
        self.assertTrue(addresses)
        self.assertEqual([address for address in addresses if not address.startswith(("data:", "#"))], [])
        self.assertIn('<link rel="icon" href="data:image/png;base64,%s">' % base64.b64encode(b"\x89PNG icon").decode(),
                      page)
        self.assertNotIn("manifest", page)
        self.assertNotIn("Download the game to play offline", page)
        # The policy lets that script alone run, by its hash.
        digest = base64.b64encode(hashlib.sha256(inside.group(2).encode()).digest()).decode()
        self.assertIn('<meta http-equiv="Content-Security-Policy" content="script-src \'sha256-%s\' '
                      '\'wasm-unsafe-eval\'; object-src \'none\'; base-uri \'none\'">' % digest, page)
        self.assertRegex(page, r'<details id="guide-link"><summary>How to play[^<]*</summary>\n<h2 id="how-to-play">')
        self.assertRegex(page, r'<details id="notices-link"><summary>Notices[^<]*</summary>\n<h2 id="notices">Notices')

    def test_refusals(self):
        with open(self.path("index.html"), encoding="utf-8") as file:
            index = file.read()
        cases = [
            ("a script that would end its element", "crisis.js", "run('</script>');", "would end its <script>"),
            ("a comment opening in the script", "crisis.js", "run('<!--');", "would end its <script>"),
            ("a page without its guide's link", "index.html", index.replace('id="guide-link"', ""), "the guide's link"),
            ("a page with its script twice", "index.html",
             index.replace('<script src="crisis.js"></script>', '<script src="crisis.js"></script>' * 2),
             "the script's element"),
            ("a page whose policy does not let its own script run", "index.html",
             index.replace("script-src 'self' ", "script-src 'none' "), "the policy's own script"),
            ("a guide whose ids the page has", "guide.html", GUIDE.replace('id="how-to-play"', 'id="log"'), "ids used twice"),
        ]
        for what, name, text, message in cases:
            with self.subTest(what):
                self.setUp()
                self.write(name, text)
                result, _ = self.make()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(message, result.stderr)


class Icons(Folder):
    def test_the_whole_scales(self):
        # The letter is 8 cells by 6: 64 by 96 pixels.
        cases = [(192, "any", 2), (512, "any", 5), (192, "maskable", 1), (512, "maskable", 3), (96, "any", 1)]
        for side, purpose, scale in cases:
            with self.subTest(side=side, purpose=purpose):
                self.assertEqual(make_icons.whole_scale(side, 64, 96, purpose), scale)

    def test_the_letter_drawn_from_the_title_in_the_font(self):
        # A font whose glyph 1 has its top row and left column set; a title blank but for the
        # letter's first cell, glyph 1 in light red (12), and its last, glyph 1 in white (15).
        glyphs = bytearray(16 * 256)
        glyphs[16:32] = bytes([0xFF] + [0x80] * 15)
        font = {"glyphs": base64.b64encode(bytes(glyphs)).decode(), "unicode": list(range(256))}
        self.write("font.js", "export const CrisisFont = %s;\n" % json.dumps(font))
        cells = [[32, 7]] * 1496
        first = 2 * 80 + 13
        last = 7 * 80 + 20
        cells[first], cells[last] = [1, 12], [1, 15]
        self.write("title.json", json.dumps({"columns": 80, "cells": cells}))
        subprocess.run([sys.executable, os.path.join(BROWSER, "make_icons.py"), self.path("title.json"),
                        self.path("font.js"), self.folder], check=True)
        with open(self.path("manifest.webmanifest"), encoding="utf-8") as file:
            manifest = json.load(file)
        self.assertEqual(manifest["display"], "standalone")
        self.assertEqual([(icon["src"], icon["sizes"], icon["purpose"]) for icon in manifest["icons"]],
                         [(name, "%dx%d" % (side, side), purpose) for name, side, purpose in make_icons.ICONS])
        red, white, black = (0xFF, 0x55, 0x55), (0xFF, 0xFF, 0xFF), (0, 0, 0)
        for name, side, purpose in make_icons.ICONS:
            with self.subTest(name):
                with open(self.path(name), "rb") as file:
                    rows = png_pixels(file.read())
                self.assertEqual((len(rows), len(rows[0])), (side, side))
                scale = make_icons.whole_scale(side, 64, 96, purpose)
                left, top = (side - 64 * scale) // 2, (side - 96 * scale) // 2
                # The first cell's top row, its left column, and its inside, black.
                self.assertEqual({rows[top + y][left + x] for y in range(scale) for x in range(8 * scale)}, {red})
                self.assertEqual({rows[top + y][left + x] for y in range(16 * scale) for x in range(scale)}, {red})
                self.assertEqual(rows[top + scale][left + scale], black)
                # The last cell's top-left corner, white; the icon's corners, black.
                self.assertEqual(rows[top + 80 * scale][left + 56 * scale], white)
                self.assertEqual({rows[0][0], rows[-1][-1], rows[top - 1][left] if top else black}, {black})
                colours = {pixel for row in rows for pixel in row}
                self.assertEqual(colours, {red, white, black})


class Notices(unittest.TestCase):
    def test_the_notice_and_licence_as_text(self):
        body = make_notices.notices_body("Copyright: 2008 <Paul> & others", "GNU GENERAL PUBLIC LICENSE")
        self.assertIn("<pre>Copyright: 2008 &lt;Paul&gt; &amp; others</pre>", body)
        self.assertIn("<pre>GNU GENERAL PUBLIC LICENSE</pre>", body)


class MinifiedPage(unittest.TestCase):
    def test_comments_and_the_layouts_blanks_go_and_nothing_else(self):
        cases = [
            ("a comment", "<p>a<!-- the note's\n comment --> b</p>", "<p>a b</p>"),
            ("blanks and line ends in text", "<p>Every   game\n      is kept</p>", "<p>Every game is kept</p>"),
            ("between tags, one blank stays (it may show)", "<button>A</button>\n  <button>B</button>",
             "<button>A</button> <button>B</button>"),
            ("a style sheet's punctuation", "<style>\n  #a, #b { margin: 0; color: #fff; }\n  #log p:not(.x) > * { a: b }\n</style>",
             "<style>#a,#b{margin:0;color:#fff}#log p:not(.x) > *{a:b}</style>"),
            ("a style sheet's comments", "<style>/* why */ a { b: c; }</style>", "<style>a{b:c}</style>"),
        ]
        for what, page, expected in cases:
            self.assertEqual(minify_html.minified(page), expected + "\n", what)

    def test_a_page_whose_blanks_are_its_own_is_refused(self):
        for page in ("<pre>  a\n  b</pre>", "<textarea>typed\n text</textarea>"):
            with self.assertRaises(SystemExit):
                minify_html.minified(page)
        # An empty text field has no blanks to keep.
        self.assertEqual(minify_html.minified('<textarea id="typing"></textarea>'), '<textarea id="typing"></textarea>\n')

    def test_the_built_page_is_the_page_minified(self):
        with open(os.path.join(BROWSER, "index.html"), encoding="utf-8") as file:
            page = file.read()
        small = minify_html.minified(page)
        self.assertLess(len(small), len(page))
        # Its ids, texts and attributes are all there.
        self.assertEqual(re.findall(r'\bid="([^"]*)"', small), re.findall(r'\bid="([^"]*)"', page))
        self.assertEqual(" ".join(re.sub(r"<[^>]*>", " ", re.sub(r"<style>.*?</style>", "", small, flags=re.S)).split()),
                         " ".join(re.sub(r"<[^>]*>", " ", re.sub(r"<style>.*?</style>", "", re.sub(r"<!--.*?-->", "", page, flags=re.S), flags=re.S)).split()))


if __name__ == "__main__":
    unittest.main()
