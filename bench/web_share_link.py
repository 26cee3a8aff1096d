#!/usr/bin/env python3
"""How long the link the web page makes for a game of N turns is: the steady player's campaign of
bench/share_link_size.py, recorded by the terminal's program, opened on the page (served on
127.0.0.1, in headless Chromium) and replayed without delays, then "Share this game": the page
compresses it with the browser's CompressionStream, and the link is decoded back with Python's
zlib and compared with the recording byte for byte, then replayed by the terminal's program.

    bench/web_share_link.py [--turns N] [PAGE_FOLDER] [BINARY]   (100, build/web, build/test/crisis)

It prints the recording's size, the page's deflate beside zlib's at level 9, and the link's
length against the goal for 100 turns, a link under 4 KB."""

import argparse
import base64
import os
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "web"))
import crisis_page  # noqa: E402
import share_link_size  # noqa: E402  (beside this)

GOAL = 4000


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--turns", type=int, default=100)
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("binary", nargs="?", default=share_link_size.DEFAULT_BINARY)
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    with tempfile.TemporaryDirectory(prefix="crisis-web-share-size-") as folder:
        recording = share_link_size.record(binary, folder, arguments.turns)
        with open(recording, "rb") as file:
            data = file.read()
        with crisis_page.serve(os.path.abspath(arguments.folder)) as url, crisis_page.PageSession(url) as s:
            s.wait_for("Press any key to continue")
            s.js("document.getElementById('fast').checked = true")
            s.upload(recording)
            s.wait_until(lambda: s.ended() is not None, "the end of the replay", timeout=120)
            said = s.js("return document.getElementById('message').textContent")
            s.driver.find_element("id", "share").click()
            s.wait_until(lambda: s.js("return document.getElementById('link').value") != "", "the link")
            link = s.js("return document.getElementById('link').value")
        fragment = link.split("#r=", 1)[1]
        deflated = base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4))
        if zlib.decompress(deflated, -15) != data:
            sys.exit("the page's link does not decode to the recording")
        check = subprocess.run([binary, "--replay", link, "--check"], capture_output=True, text=True)
        if check.returncode != 0:
            sys.exit("crisis does not replay the page's link: " + check.stderr)
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    print(said)
    print("recording: %d bytes; the page's deflate %d bytes (zlib at level 9: %d)"
          % (len(data), len(deflated), len(packer.compress(data) + packer.flush())))
    print("link: %d characters (the address %d, the fragment %d); goal for 100 turns: under %d"
          % (len(link), len(link) - len(fragment) - 3, len(fragment) + 3, GOAL))


if __name__ == "__main__":
    main()
