#!/usr/bin/env python3
"""Writes notices.html, the page's notices: GNU Unifont's copyright and licence, as Debian's
unifont package states them, and the licence it names in full, since the page and its one-file
copy carry glyphs of that font wherever they are served or kept.

usage: make_notices.py UNIFONT_COPYRIGHT LICENCE_TEXT OUTPUT_HTML
"""

import html
import sys

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Crisis: notices</title>
<link rel="icon" href="data:,">
<style>
  html, body {{ margin: 0; background: #000; color: #aaa; font: 16px/1.5 sans-serif; }}
  main {{ max-width: 46em; margin: 0 auto; padding: 0.5em 1em 2em; }}
  h2, h3 {{ color: #fff; }}
  pre {{ white-space: pre-wrap; overflow-wrap: anywhere; font-size: 0.875em; }}
</style>
</head>
<body>
<main>
{body}
</main>
</body>
</html>
"""

BODY = """<h2 id="notices">Notices</h2>
<p>The game's screen is drawn in the glyphs of GNU Unifont (its 256 code page 437 characters, 8 by
16 pixels), which the page and the game in one file carry inside them. GNU Unifont's copyright
and licence, as Debian's <code>unifont</code> package gives them:</p>
<pre>{copyright}</pre>
<h3 id="gpl-2">The GNU General Public License, version 2</h3>
<p>The licence the notice names, in full:</p>
<pre>{licence}</pre>"""


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read().strip("\n")


def notices_body(copyright_text, licence_text):
    return BODY.format(copyright=html.escape(copyright_text), licence=html.escape(licence_text))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    body = notices_body(read(sys.argv[1]), read(sys.argv[2]))
    with open(sys.argv[3], "w", encoding="utf-8") as page:
        page.write(PAGE.format(body=body))


if __name__ == "__main__":
    main()
