#!/usr/bin/env python3
"""Writes crisis.html, the game in one file: the page with its script, its WebAssembly, its icon,
the rules (How to play) and the notices inside, so that it plays from a file:// address with
nothing beside it and asks for no other file.

The WebAssembly goes in gzipped, then in base64, which the page unpacks (DecompressionStream):
base64 of the module itself breaks the byte patterns gzip finds, and a file served or kept
gzipped would carry a third more. The build gzips it with zopfli (--zopfli), whose gzip any
reader unpacks and which comes some 7% smaller than gzip -9's; base64 takes that into the file
whole, as gzip over base64 finds nothing more to take out.

The page's Content-Security-Policy lets its own script alone run: in the one file the script is
inline, so the policy names it by its hash (SHA-256) in place of the page's 'self'.

From the built page: what links to another file of the folder is replaced by what that file
holds (the guide and the notices become sections that open in place); the manifest and the
worker, which need a web server, are left out. Each replaced part must be found once, so a
change to the page that this does not follow stops the build.

usage: make_single.py [--zopfli ZOPFLI] PAGE_FOLDER OUTPUT_HTML
"""

import base64
import gzip
import hashlib
import os
import re
import subprocess
import sys

EXTRA_STYLE = """  details { margin: 0.5rem 0; }
  summary { cursor: pointer; color: #5ff; }
  details h2 { font-size: 1.125rem; color: #fff; }
  details h3 { font-size: 1rem; color: #fff; }
  details code { color: #ff5; }
  details table { border-collapse: collapse; }
  details th, details td { border: 1px solid #555; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }
  details pre { white-space: pre-wrap; overflow-wrap: anywhere; font-size: 0.875em; }
"""
ONE_FILE_NOTE = """<p id="offline-note">This is the game in one file: it plays in a browser with no
      network and nothing beside it. Keep it anywhere, and open it again to play.</p>"""


def read(folder, name, mode="r"):
    with open(os.path.join(folder, name), mode, **({} if "b" in mode else {"encoding": "utf-8"})) as file:
        return file.read()


def replace_once(text, pattern, replacement, what):
    found = re.findall(pattern, text, flags=re.S)
    if len(found) != 1:
        sys.exit("make_single.py: the page should hold %s once, and holds it %d times" % (what, len(found)))
    return re.sub(pattern, lambda _: replacement, text, flags=re.S)


def main_of(page, name):
    """The contents of a generated page's <main>."""
    found = re.findall(r"<main>\n?(.*?)</main>", page, flags=re.S)
    if len(found) != 1:
        sys.exit("make_single.py: %s should hold one <main>" % name)
    return found[0].strip()


def element(element_id, name="p"):
    return r'<%s id="%s">.*?</%s>' % (name, element_id, name)


def script_text(script):
    # Inside <script>, only "</script" or "<!--" could end or bend the element early.
    if re.search(r"</script|<!--", script, flags=re.I):
        sys.exit("make_single.py: crisis.js holds text that would end its <script> element")
    return script


def script_hash(script):
    """The policy's source for an inline script: its text's SHA-256, in base64."""
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")


def gzipped(folder, name, zopfli):
    """The file gzipped: by zopfli where given (its output the same on every run), else gzip -9."""
    if zopfli is None:
        return gzip.compress(read(folder, name, "rb"), 9, mtime=0)
    return subprocess.run([zopfli, "--gzip", "-c", os.path.join(folder, name)], check=True,
                          capture_output=True).stdout


def single_page(folder, zopfli=None):
    page = read(folder, "index.html")
    icon = base64.b64encode(read(folder, "icon-192.png", "rb")).decode("ascii")
    game = base64.b64encode(gzipped(folder, "crisis.wasm", zopfli)).decode("ascii")
    guide = main_of(read(folder, "guide.html"), "guide.html")
    notices = main_of(read(folder, "notices.html"), "notices.html")
    page = replace_once(page, r'<link rel="manifest"[^>]*>\n?', "", "the manifest's link")
    page = replace_once(page, r'<link rel="icon"[^>]*>', '<link rel="icon" href="data:image/png;base64,%s">' % icon,
                        "the icon's link")
    page = replace_once(page, r"</style>", EXTRA_STYLE + "</style>", "the style's end")
    page = replace_once(page, element("offline-note"), ONE_FILE_NOTE, "the offline note")
    page = replace_once(page, element("guide-link"),
                        '<details id="guide-link"><summary>How to play: the rules the screens do not say'
                        '</summary>\n%s\n</details>' % guide, "the guide's link")
    page = replace_once(page, element("notices-link"),
                        '<details id="notices-link"><summary>Notices: the licence of GNU Unifont, whose glyphs '
                        'draw the screen</summary>\n%s\n</details>' % notices, "the notices' link")
    ids = re.findall(r'\bid="([^"]*)"', page)
    twice = sorted({name for name in ids if ids.count(name) > 1})
    if twice:
        sys.exit("make_single.py: ids used twice in the one file: %s" % ", ".join(twice))
    script = script_text(read(folder, "crisis.js"))
    page = replace_once(page, r"script-src 'self' ", "script-src %s " % script_hash(script),
                        "the policy's own script")
    return replace_once(page, r'<script src="crisis.js"></script>',
                        '<script id="crisis-wasm" type="application/gzip">%s</script>\n<script>%s</script>'
                        % (game, script), "the script's element")


def main():
    arguments = sys.argv[1:]
    zopfli = None
    if arguments[:1] == ["--zopfli"] and len(arguments) > 1:
        zopfli, arguments = arguments[1], arguments[2:]
    if len(arguments) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    page = single_page(arguments[0], zopfli)
    with open(arguments[1], "w", encoding="utf-8") as output:
        output.write(page)


if __name__ == "__main__":
    main()
