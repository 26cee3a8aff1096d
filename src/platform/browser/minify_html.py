#!/usr/bin/env python3
"""Writes the page without what a browser does not read of it: comments, and the blanks of its
layout (a run of blanks, line ends among them, is one blank to HTML, and a style sheet needs none
after its punctuation). The page has no element whose blanks are kept (no <pre>,
no text in its <textarea>): one would stop the build rather than be changed.

usage: minify_html.py INPUT_HTML OUTPUT_HTML
"""

import re
import sys


def minified_style(style):
    style = re.sub(r"/\*.*?\*/", "", style, flags=re.S)
    style = re.sub(r"\s+", " ", style)
    # Blanks after "{", ";", ",", ":" and around "}" never matter; those before "{" neither. (A
    # blank between selectors, and one before ":", may be a combinator, so those stay.)
    style = re.sub(r"\s*([{}])\s*", r"\1", style)
    style = re.sub(r"([;,:])\s+", r"\1", style)
    return style.replace(";}", "}").strip()


def minified(page):
    if re.search(r"<pre\b|<textarea\b[^>]*>[^<]", page, flags=re.I):
        sys.exit("minify_html.py: the page has an element whose blanks are its own")
    page = re.sub(r"<!--.*?-->", "", page, flags=re.S)
    parts = re.split(r"(<style>.*?</style>)", page, flags=re.S)
    out = []
    for part in parts:
        if part.startswith("<style>"):
            out.append("<style>" + minified_style(part[len("<style>"):-len("</style>")]) + "</style>")
        else:
            out.append(re.sub(r"\s+", " ", part))
    return "".join(out).strip() + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], encoding="utf-8") as source:
        page = source.read()
    with open(sys.argv[2], "w", encoding="utf-8") as output:
        output.write(minified(page))


if __name__ == "__main__":
    main()
