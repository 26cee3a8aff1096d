#!/usr/bin/env python3
"""Writes guide.html, the page's copy of the README's "How to play", so the rules reach a player
wherever the page is served, from the one text that the README and the manual keep.

The section's Markdown is turned into HTML as far as the README uses it: headings, paragraphs,
lists (items continued by indented lines), tables, and inside them code spans, bold, emphasis,
links and backslash escapes. Anything else stays text, so nothing of the section is ever lost.

usage: make_guide.py README_MD OUTPUT_HTML
"""

import html
import re
import sys

SECTION = "## How to play"

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Crisis: how to play</title>
<link rel="icon" href="data:,">
<style>
  html, body {{ margin: 0; background: #000; color: #aaa; font: 16px/1.5 sans-serif; }}
  main {{ max-width: 46em; margin: 0 auto; padding: 0.5em 1em 2em; }}
  h2, h3 {{ color: #fff; }}
  h3 {{ margin-top: 1.5em; }}
  code {{ color: #ff5; }}
  strong {{ color: #ddd; }}
  a {{ color: #5ff; }}
  table {{ border-collapse: collapse; }}
  th, td {{ border: 1px solid #555; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }}
</style>
</head>
<body>
<main>
{body}
</main>
</body>
</html>
"""

ESCAPABLE = re.escape("\\`*_{}[]()#+-.!|")
LIST_ITEM = re.compile(r"^(- |\d+\. )(.*)$")


def section_lines(readme):
    """The lines of the section, its heading first, up to the next heading of its rank."""
    lines = readme.splitlines()
    try:
        start = lines.index(SECTION)
    except ValueError:
        sys.exit("make_guide.py: the README has no line %r" % SECTION)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def inline(text):
    """One line's or paragraph's Markdown as HTML."""
    pieces = re.split(r"(`[^`]*`)", text)
    out = []
    for index, piece in enumerate(pieces):
        if index % 2:
            out.append("<code>%s</code>" % html.escape(piece[1:-1], quote=False))
            continue
        # Escaped characters stand aside while the markup around them is read.
        kept = []
        piece = re.sub(r"\\([%s])" % ESCAPABLE, lambda m: kept.append(m.group(1)) or "\0", piece)
        piece = html.escape(piece, quote=False)
        piece = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", piece)
        piece = re.sub(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])", r"<em>\1</em>", piece)
        piece = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)",
                       lambda m: '<a href="%s">%s</a>' % (m.group(2).replace('"', "&quot;"),
                                                          m.group(1)), piece)
        out.append(re.sub("\0", lambda m: html.escape(kept.pop(0), quote=False), piece))
    return "".join(out)


def table_cells(row):
    """A table row's cells; a "|" inside a code span or escaped is no border."""
    cells, cell, in_code, escaped = [], "", False, False
    for character in row.strip()[1:-1] if row.strip().endswith("|") else row.strip()[1:]:
        if character == "|" and not in_code and not escaped:
            cells.append(cell.strip())
            cell = ""
            continue
        in_code ^= character == "`" and not escaped
        escaped = character == "\\" and not escaped
        cell += character
    return cells + [cell.strip()]


def heading_id(text):
    return re.sub(r"[^a-z0-9 -]", "", text.lower()).replace(" ", "-")


def table_html(rows):
    head, body = rows[0], [row for row in rows[1:] if not re.fullmatch(r"[\s|:-]+", row)]
    lines = ["<table>", "<tr>%s</tr>" % "".join("<th>%s</th>" % inline(c) for c in table_cells(head))]
    lines += ["<tr>%s</tr>" % "".join("<td>%s</td>" % inline(c) for c in table_cells(row))
              for row in body]
    return lines + ["</table>"]


def list_html(items, ordered):
    tag = "ol" if ordered else "ul"
    return ["<%s>" % tag] + ["<li>%s</li>" % inline(" ".join(item)) for item in items] + \
        ["</%s>" % tag]


def blocks(lines):
    """The HTML of the section, block by block."""
    out, index = [], 0
    while index < len(lines):
        line = lines[index]
        heading = re.match(r"^(#{2,6}) (.*)$", line)
        if not line.strip():
            index += 1
        elif heading:
            rank, text = len(heading.group(1)), heading.group(2)
            out.append('<h%d id="%s">%s</h%d>' % (rank, heading_id(text), inline(text), rank))
            index += 1
        elif line.startswith("|"):
            end = index
            while end < len(lines) and lines[end].startswith("|"):
                end += 1
            out += table_html(lines[index:end])
            index = end
        elif LIST_ITEM.match(line):
            ordered = not line.startswith("- ")
            items = []
            while index < len(lines):
                item = LIST_ITEM.match(lines[index])
                if item and (item.group(1) != "- ") == ordered:
                    items.append([item.group(2)])
                elif lines[index].startswith("  ") and lines[index].strip():
                    items[-1].append(lines[index].strip())
                else:
                    break
                index += 1
            out += list_html(items, ordered)
        else:
            paragraph, index = [line.strip()], index + 1
            while index < len(lines) and lines[index].strip() and not (
                    lines[index].startswith(("#", "|")) or LIST_ITEM.match(lines[index])):
                paragraph.append(lines[index].strip())
                index += 1
            out.append("<p>%s</p>" % inline(" ".join(paragraph)))
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    with open(sys.argv[1], encoding="utf-8") as readme:
        body = "\n".join(blocks(section_lines(readme.read())))
    with open(sys.argv[2], "w", encoding="utf-8") as page:
        page.write(PAGE.format(body=body))


if __name__ == "__main__":
    main()
