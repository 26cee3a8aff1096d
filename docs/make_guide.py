#!/usr/bin/env python3
"""Makes the guide's three copies from its one source, docs/how-to-play.md: the web page's
guide.html, the manual page's HOW TO PLAY section (the page made whole from its template) and
a plain-text guide, so that what a player reads is the same rules wherever the game is.

The Markdown is read as far as the guide uses it: headings, paragraphs, lists (items continued
by indented lines), tables, and inside them code spans, bold, emphasis, links and backslash
escapes. Anything else stays text, so nothing of the guide is ever lost. It runs on Python's
smallest install (Debian's python3-minimal), which the build's packages bring.

usage: make_guide.py html GUIDE_MD OUTPUT_HTML
       make_guide.py man GUIDE_MD TEMPLATE OUTPUT [--version VERSION]
       make_guide.py text GUIDE_MD OUTPUT_TXT [--crlf]
"""

import argparse
import re
import sys
import textwrap

ESCAPABLE = "\\`*_{}[]()#+-.!|<>"
LIST_ITEM = re.compile(r"^(- |\d+\. )(.*)$")
HEADING = re.compile(r"^(#{1,6}) (.*)$")
# Where the template takes the guide.
MAN_PLACE = "@HOW_TO_PLAY@"


class Guide(Exception):
    """A guide or template the generator cannot use, with the reason."""


# The guide's Markdown, read into blocks: ("heading", rank, text), ("paragraph", text),
# ("list", ordered, [(number, text)]), ("table", header_cells, [row_cells]).

def table_cells(row):
    """A table row's cells; a "|" inside a code span or escaped is no border."""
    cells, cell, in_code, escaped = [], "", False, False
    body = row.strip()
    body = body[1:-1] if body.endswith("|") and len(body) > 1 else body[1:]
    for character in body:
        if character == "|" and not in_code and not escaped:
            cells.append(cell.strip())
            cell = ""
            continue
        in_code ^= character == "`" and not escaped
        escaped = character == "\\" and not escaped
        cell += character
    return cells + [cell.strip()]


def read_blocks(text):
    lines = text.splitlines()
    blocks, index = [], 0
    while index < len(lines):
        line = lines[index]
        heading = HEADING.match(line)
        if not line.strip() or re.fullmatch(r"\s*<!--.*-->\s*", line):
            index += 1
        elif heading:
            blocks.append(("heading", len(heading.group(1)), heading.group(2).strip()))
            index += 1
        elif line.startswith("|"):
            end = index
            while end < len(lines) and lines[end].startswith("|"):
                end += 1
            rows = [table_cells(row) for row in lines[index:end]
                    if not re.fullmatch(r"[\s|:-]+", row)]
            blocks.append(("table", rows[0], rows[1:]))
            index = end
        elif LIST_ITEM.match(line):
            ordered = not line.startswith("- ")
            items = []
            while index < len(lines):
                item = LIST_ITEM.match(lines[index])
                if item and (item.group(1) != "- ") == ordered:
                    items.append([item.group(1).strip(), item.group(2).strip()])
                elif lines[index].startswith("  ") and lines[index].strip():
                    items[-1][1] += " " + lines[index].strip()
                else:
                    break
                index += 1
            blocks.append(("list", ordered, [tuple(item) for item in items]))
        else:
            paragraph, index = [line.strip()], index + 1
            while index < len(lines) and lines[index].strip() and not (
                    HEADING.match(lines[index]) or lines[index].startswith("|")
                    or LIST_ITEM.match(lines[index])):
                paragraph.append(lines[index].strip())
                index += 1
            blocks.append(("paragraph", " ".join(paragraph)))
    return blocks


INLINE = re.compile(r"\*\*(.+?)\*\*|(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])"
                    r"|\[([^\]]+)\]\(([^)\s]+)\)")


def spans(text):
    """A line's inline Markdown as pieces: (kind, text) with kind "text", "code", "strong" or
    "em", or ("link", text, address); escaped characters come out as text."""
    pieces = []
    for index, piece in enumerate(re.split(r"(`[^`]*`)", text)):
        if index % 2:
            pieces.append(("code", piece[1:-1]))
            continue
        # Escaped characters stand aside (as NUL) while the markup around them is read, and
        # come back, in order, into whatever piece holds them.
        kept = []
        piece = re.sub(r"\\([%s])" % re.escape(ESCAPABLE),
                       lambda m: kept.append(m.group(1)) or "\0", piece)
        found, position = [], 0
        for match in INLINE.finditer(piece):
            found.append(("text", piece[position:match.start()]))
            if match.group(1) is not None:
                found.append(("strong", match.group(1)))
            elif match.group(2) is not None:
                found.append(("em", match.group(2)))
            else:
                found.append(("link", match.group(3), match.group(4)))
            position = match.end()
        found.append(("text", piece[position:]))
        for kind, *parts in found:
            pieces.append((kind, *(re.sub("\0", lambda m: kept.pop(0), part) for part in parts)))
    return [piece for piece in pieces if piece[1]]


NO_BREAK = "\x01"  # a space inside a code span while a line is wrapped


def plain(text):
    """A line's words with no markup."""
    return "".join(piece[1] for piece in spans(text))


def plain_marked(text, together=False):
    """A line as a reader of plain text sees it: code spans keep their backquotes, so a key to
    press stands out from the words around it; `together` keeps each one on a line."""
    space = NO_BREAK if together else " "
    return "".join("`%s`" % piece[1].replace(" ", space) if piece[0] == "code" else piece[1]
                   for piece in spans(text))


def plain_together(text):
    return plain_marked(text, together=True)


# guide.html, the page beside the game.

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


def escape_html(text, quote=False):
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return text.replace('"', "&quot;") if quote else text


def inline_html(text):
    out = []
    for kind, *rest in spans(text):
        if kind == "code":
            out.append("<code>%s</code>" % escape_html(rest[0]))
        elif kind == "strong":
            out.append("<strong>%s</strong>" % escape_html(rest[0]))
        elif kind == "em":
            out.append("<em>%s</em>" % escape_html(rest[0]))
        elif kind == "link":
            out.append('<a href="%s">%s</a>' % (escape_html(rest[1], quote=True),
                                                escape_html(rest[0])))
        else:
            out.append(escape_html(rest[0]))
    return "".join(out)


def heading_id(text):
    """The anchor a heading gets, as GitHub makes it, so a link into the guide works in both."""
    return re.sub(r"[^a-z0-9 -]", "", plain(text).lower()).replace(" ", "-")


def html_body(blocks):
    # The page sits under the game's own heading: the guide's title is a second-rank heading.
    out = []
    for block in blocks:
        if block[0] == "heading":
            rank = min(block[1] + 1, 6)
            out.append('<h%d id="%s">%s</h%d>' % (rank, heading_id(block[2]),
                                                  inline_html(block[2]), rank))
        elif block[0] == "paragraph":
            out.append("<p>%s</p>" % inline_html(block[1]))
        elif block[0] == "list":
            tag = "ol" if block[1] else "ul"
            out += ["<%s>" % tag] + ["<li>%s</li>" % inline_html(text) for _, text in block[2]]
            out.append("</%s>" % tag)
        else:
            out.append("<table>")
            out.append("<tr>%s</tr>" % "".join("<th>%s</th>" % inline_html(cell)
                                               for cell in block[1]))
            out += ["<tr>%s</tr>" % "".join("<td>%s</td>" % inline_html(cell) for cell in row)
                    for row in block[2]]
            out.append("</table>")
    return "\n".join(out)


def make_html(blocks):
    return PAGE.format(body=html_body(blocks))


# The plain-text guide, for a reader with no browser and no manual pages.

TEXT_WIDTH = 78


def wrap(text, width, first="", rest=""):
    lines = textwrap.wrap(text, width, initial_indent=first, subsequent_indent=rest,
                          break_long_words=False, break_on_hyphens=False) or [first.rstrip()]
    return [line.replace(NO_BREAK, " ") for line in lines]


def table_lines(header, rows, width, words=plain_together):
    """A table as columns of wrapped cells that fit the width, its header underlined."""
    table = [[words(cell) for cell in row] for row in [header] + rows]
    columns = max(len(row) for row in table)
    table = [row + [""] * (columns - len(row)) for row in table]
    widths = [max(len(row[column]) for row in table) for column in range(columns)]
    narrowest = [max([len(word) for row in table for word in row[column].split()] + [1])
                 for column in range(columns)]
    while sum(widths) + 2 * (columns - 1) > width:
        column = max(range(columns), key=lambda c: widths[c] - narrowest[c])
        if widths[column] <= narrowest[column]:
            break
        widths[column] -= 1
    out = []
    for number, row in enumerate(table):
        cells = [wrap(cell, widths[column]) for column, cell in enumerate(row)]
        for line in range(max(len(cell) for cell in cells)):
            parts = [(cell[line] if line < len(cell) else "").ljust(widths[column])
                     for column, cell in enumerate(cells)]
            out.append("  ".join(parts).rstrip())
        if number == 0:
            out.append("  ".join("-" * w for w in widths))
    return out


def make_text(blocks, width=TEXT_WIDTH):
    out = []
    for block in blocks:
        if out:
            out.append("")
        if block[0] == "heading":
            title = plain(block[2])
            out += [title, ("=" if block[1] == 1 else "-") * len(title)]
        elif block[0] == "paragraph":
            out += wrap(plain_together(block[1]), width)
        elif block[0] == "list":
            mark_width = max(len(mark) for mark, _ in block[2]) + 1
            for mark, text in block[2]:
                out += wrap(plain_together(text), width, mark.ljust(mark_width), " " * mark_width)
        else:
            out += table_lines(block[1], block[2], width)
    return "\n".join(out) + "\n"


# The manual page's section, in the man macros.

MAN_WIDTH = 64  # a table's width inside the section's indent, on an 80-column terminal
MAN_NAMES = {"~": r"\(ti", "^": r"\(ha", "\\": r"\e"}
MAN_CODE_NAMES = dict(MAN_NAMES, **{"-": r"\-", "'": r"\(aq", "`": r"\(ga"})


def man_characters(text, names):
    """Text as troff reads it: its special characters named, and everything beyond ASCII by
    its code point, so the page reads the same with or without a preprocessor."""
    out = []
    for character in text:
        if character in names:
            out.append(names[character])
        elif ord(character) > 126:
            out.append(r"\[u%04X]" % ord(character))
        else:
            out.append(character)
    return "".join(out)


def man_text(text):
    # A hyphen before a digit, at a word's start, is a minus sign.
    return re.sub(r"(?<![\w-])-(?=\d)", r"\\-", man_characters(text, MAN_NAMES))


def inline_man(text):
    out = []
    for kind, *rest in spans(text):
        if kind == "code" or kind == "strong":
            out.append(r"\fB%s\fR" % man_characters(rest[0], MAN_CODE_NAMES))
        elif kind == "em":
            out.append(r"\fI%s\fR" % man_text(rest[0]))
        else:
            out.append(man_text(rest[0]))
    return "".join(out)


def man_lines(text):
    """A paragraph's text, a sentence a line as troff likes it; no line starts as a request."""
    lines = re.split(r"(?<=[.!?:;])\s+(?=[A-Z\"'(`\\.])", inline_man(text))
    return [r"\&" + line if line.startswith((".", "'")) else line for line in lines]


def man_section(blocks):
    out = []
    after_heading = False
    for block in blocks:
        if block[0] == "heading":
            title = plain(block[2])
            if '"' in title:
                raise Guide("a heading of the guide holds a double quote: %r" % title)
            request = ".SH" if block[1] == 1 else ".SS"
            out.append('%s "%s"' % (request, man_characters(
                title.upper() if block[1] == 1 else title, MAN_NAMES)))
            after_heading = True
            continue
        if block[0] == "paragraph":
            if not after_heading:
                out.append(".PP")
            out += man_lines(block[1])
        elif block[0] == "list":
            for mark, text in block[2]:
                out.append(r".IP \(bu 2" if not block[1] else ".IP %s 4" % mark)
                out += man_lines(text)
        else:
            if not after_heading:
                out.append(".PP")
            out.append(".nf")
            out += [r"\&" + man_characters(line, MAN_NAMES)
                    for line in table_lines(block[1], block[2], MAN_WIDTH, plain)]
            out.append(".fi")
        after_heading = False
    return "\n".join(out)


def make_man(blocks, template, version):
    if template.count(MAN_PLACE + "\n") != 1:
        raise Guide("the template holds no line %s, or more than one" % MAN_PLACE)
    page = template.replace(MAN_PLACE + "\n", man_section(blocks) + "\n")
    if version is not None:
        page = page.replace("@VERSION@", version)
    if "@" + "VERSION@" in page:
        raise Guide("the template names @VERSION@, and no --version was given")
    return page


def read(path):
    with open(path, encoding="utf-8") as file:
        return file.read()


def write(path, text, newline="\n"):
    with open(path, "w", encoding="utf-8", newline=newline) as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(prog="make_guide.py", description=__doc__.split("\n\n")[0])
    formats = parser.add_subparsers(dest="format", required=True)
    html = formats.add_parser("html", help="the web page's guide.html")
    html.add_argument("guide")
    html.add_argument("output")
    man = formats.add_parser("man", help="the manual page, its HOW TO PLAY made from the guide")
    man.add_argument("guide")
    man.add_argument("template")
    man.add_argument("output")
    man.add_argument("--version")
    text = formats.add_parser("text", help="the plain-text guide")
    text.add_argument("guide")
    text.add_argument("output")
    text.add_argument("--crlf", action="store_true", help="end lines with CR LF, for Windows")
    arguments = parser.parse_args()
    try:
        blocks = read_blocks(read(arguments.guide))
        if not blocks or blocks[0][:2] != ("heading", 1):
            raise Guide("%s does not start with its title (a line '# ...')" % arguments.guide)
        if arguments.format == "html":
            write(arguments.output, make_html(blocks))
        elif arguments.format == "man":
            write(arguments.output, make_man(blocks, read(arguments.template), arguments.version))
        else:
            write(arguments.output, make_text(blocks), "\r\n" if arguments.crlf else "\n")
    except (Guide, OSError) as error:
        sys.exit("make_guide.py: %s" % error)


if __name__ == "__main__":
    main()
