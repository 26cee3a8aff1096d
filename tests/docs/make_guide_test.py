"""docs/make_guide.py, which makes the guide's copies from docs/how-to-play.md: each piece of
Markdown the guide uses in each copy, a small guide read whole, and the real guide through
every copy with nothing of it lost; the manual page as troff reads it, without a warning."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SCRIPT = os.path.join(ROOT, "docs", "make_guide.py")
GUIDE = os.path.join(ROOT, "docs", "how-to-play.md")
TEMPLATE = os.path.join(ROOT, "docs", "crisis.6.in")
sys.path.insert(0, os.path.dirname(SCRIPT))
import make_guide  # noqa: E402

ENTITIES = {"&lt;": "<", "&gt;": ">", "&quot;": '"', "&amp;": "&"}


def text_of_html(markup):
    """What a reader sees of some HTML: its text, tags dropped and entities read."""
    text = re.sub(r"<[^>]+>", " ", markup)
    return re.sub("|".join(ENTITIES), lambda m: ENTITIES[m.group(0)], text)


def groff(page, *options):
    """The manual page through troff: its text on a wide line with no hyphenation, and what
    troff warned of."""
    if shutil.which("groff") is None:
        raise AssertionError("groff is not installed: apt-get install groff-base (or man-db)")
    result = subprocess.run(["groff", "-man", "-Tutf8", "-rHY=0", "-rLL=2000n", "-P-cbou",
                             *options], input=page, capture_output=True, text=True)
    return result.stdout, result.stderr


def make(kind, guide_text, *arguments, template=None):
    """make_guide.py run on a guide: its exit status, its message and what it wrote."""
    with tempfile.TemporaryDirectory(prefix="crisis-guide-") as folder:
        guide, output = os.path.join(folder, "how-to-play.md"), os.path.join(folder, "out")
        with open(guide, "w", encoding="utf-8") as file:
            file.write(guide_text)
        paths = [guide]
        if template is not None:
            paths.append(os.path.join(folder, "template"))
            with open(paths[-1], "w", encoding="utf-8") as file:
                file.write(template)
        result = subprocess.run([sys.executable, SCRIPT, kind, *paths, output, *arguments],
                                capture_output=True, text=True)
        written = b""
        if os.path.exists(output):
            with open(output, "rb") as file:
                written = file.read()
        return result.returncode, result.stderr, written


SMALL = """# How to play

The rules,
on two lines. A second sentence.

## The shop

- one item
  continued
- another
1. first
2. second

| Key | Gives |
|---|---|
| `1` | one \\| more |
"""

SMALL_TEMPLATE = """.TH CRISIS 6 2026-12-22 "Crisis @VERSION@" "Games"
.SH NAME
crisis \\- a test
@HOW_TO_PLAY@
.SH FILES
None.
"""


class Inline(unittest.TestCase):
    def test_each_piece_of_markup_in_each_copy(self):
        # markdown, HTML, plain text, troff
        cases = [
            ("`<b> & 1`", "<code>&lt;b&gt; &amp; 1</code>", "`<b> & 1`", r"\fB<b> & 1\fR"),
            ("a **bold** word", "a <strong>bold</strong> word", "a bold word",
             r"a \fBbold\fR word"),
            ("an *emphasis*, 6 * 7 * 8", "an <em>emphasis</em>, 6 * 7 * 8",
             "an emphasis, 6 * 7 * 8", r"an \fIemphasis\fR, 6 * 7 * 8"),
            (r"\*\*\*UNKNOWN\*\*\*", "***UNKNOWN***", "***UNKNOWN***", "***UNKNOWN***"),
            ("[the figures](PERFORMANCE.md)", '<a href="PERFORMANCE.md">the figures</a>',
             "the figures", "the figures"),
            ("`|i}Cy` and x < y", "<code>|i}Cy</code> and x &lt; y", "`|i}Cy` and x < y",
             r"\fB|i}Cy\fR and x < y"),
            (r"`\*` in code stays", r"<code>\*</code> in code stays", r"`\*` in code stays",
             r"\fB\e*\fR in code stays"),
            ('"quoted" & Enter', '"quoted" &amp; Enter', '"quoted" & Enter', '"quoted" & Enter'),
            ("`KA'!o` and `~`, `--plain`",
             "<code>KA'!o</code> and <code>~</code>, <code>--plain</code>",
             "`KA'!o` and `~`, `--plain`", r"\fBKA\(aq!o\fR and \fB\(ti\fR, \fB\-\-plain\fR"),
            ("20 × (N + 1)², from -32768 to 32767", "20 × (N + 1)², from -32768 to 32767",
             "20 × (N + 1)², from -32768 to 32767",
             r"20 \[u00D7] (N + 1)\[u00B2], from \-32768 to 32767"),
            ("one-on-one, a back\\\\slash", "one-on-one, a back\\slash",
             "one-on-one, a back\\slash",
             r"one-on-one, a back\eslash"),
        ]
        for markdown, html, text, troff in cases:
            with self.subTest(markdown):
                self.assertEqual(make_guide.inline_html(markdown), html)
                self.assertEqual(make_guide.plain_marked(markdown), text)
                self.assertEqual(make_guide.inline_man(markdown), troff)

    def test_table_cells_keep_code_and_escaped_bars(self):
        self.assertEqual(make_guide.table_cells(r"| `a|b` | \| c | d |"), ["`a|b`", r"\| c", "d"])

    def test_no_line_of_troff_starts_as_a_request(self):
        self.assertEqual(make_guide.man_lines(".OXL files are text. 'Quoted' words. The rest."),
                         [r"\&.OXL files are text.", r"\&'Quoted' words.", "The rest."])

    def test_code_is_never_broken_across_plain_lines(self):
        text = make_guide.plain_together("x " * 30 + "`crisis --plain --fast`")
        lines = make_guide.wrap(text, 70)
        self.assertEqual(lines, ["x " * 29 + "x", "`crisis --plain --fast`"])


class SmallGuide(unittest.TestCase):
    def test_the_page(self):
        status, message, page = make("html", SMALL)
        self.assertEqual((status, message), (0, ""))
        page = page.decode()
        body = page.split("<main>\n", 1)[1].split("\n</main>", 1)[0]
        self.assertEqual(body.splitlines(), [
            '<h2 id="how-to-play">How to play</h2>',
            "<p>The rules, on two lines. A second sentence.</p>",
            '<h3 id="the-shop">The shop</h3>',
            "<ul>", "<li>one item continued</li>", "<li>another</li>", "</ul>",
            "<ol>", "<li>first</li>", "<li>second</li>", "</ol>",
            "<table>", "<tr><th>Key</th><th>Gives</th></tr>",
            "<tr><td><code>1</code></td><td>one | more</td></tr>", "</table>",
        ])
        self.assertIn("<title>Crisis: how to play</title>", page)

    def test_the_plain_text_in_either_line_end(self):
        expected = ("How to play\n===========\n\nThe rules, on two lines. A second sentence.\n\n"
                    "The shop\n--------\n\n- one item continued\n- another\n\n"
                    "1. first\n2. second\n\n"
                    "Key  Gives\n---  ----------\n`1`  one | more\n")
        self.assertEqual(make("text", SMALL), (0, "", expected.encode()))
        self.assertEqual(make("text", SMALL, "--crlf"),
                         (0, "", expected.replace("\n", "\r\n").encode()))

    def test_the_manual_page(self):
        status, message, page = make("man", SMALL, "--version", "9.8.7", template=SMALL_TEMPLATE)
        self.assertEqual((status, message), (0, ""))
        self.assertEqual(page.decode(), "\n".join([
            '.TH CRISIS 6 2026-12-22 "Crisis 9.8.7" "Games"',
            ".SH NAME", r"crisis \- a test",
            '.SH "HOW TO PLAY"', "The rules, on two lines.", "A second sentence.",
            '.SS "The shop"',
            r".IP \(bu 2", "one item continued", r".IP \(bu 2", "another",
            ".IP 1. 4", "first", ".IP 2. 4", "second",
            ".PP", ".nf", r"\&Key  Gives", r"\&---  ----------", r"\&1    one | more", ".fi",
            ".SH FILES", "None.", ""]))

    def test_a_guide_or_template_it_cannot_use_fails_and_says_why(self):
        cases = [
            ("a guide with no title", "## Only a section\n", "man", SMALL_TEMPLATE,
             "does not start with its title"),
            ("a template with no place", SMALL, "man", ".TH X 6\n", "no line @HOW_TO_PLAY@"),
            ("a template with two", SMALL, "man", "@HOW_TO_PLAY@\n@HOW_TO_PLAY@\n",
             "no line @HOW_TO_PLAY@, or more than one"),
            ("a version asked and none given", SMALL, "man", SMALL_TEMPLATE, "no --version"),
            ("a heading holding a double quote", '# How to play\n\n## The "shop"\n', "man",
             "@HOW_TO_PLAY@\n", "double quote"),
        ]
        for name, guide, kind, template, reason in cases:
            with self.subTest(name):
                status, message, written = make(kind, guide, template=template)
                self.assertEqual((status, written), (1, b""))
                self.assertIn(reason, message)


def guide_facts(with_list_numbers):
    """What the guide says that a copy must carry: the game's texts it quotes, and its
    numbers, with those of its ordered lists where the copy writes them out."""
    with open(GUIDE, encoding="utf-8") as file:
        source = file.read()
    words = make_guide.plain(source)
    quoted = [" ".join(text.split()) for text in re.findall(r'"([^"`]+)"', source)]
    if not with_list_numbers:
        words = re.sub(r"(?m)^\d+\. ", "", words)
    return source, quoted, sorted(re.findall(r"\d+", words))


class TheGuide(unittest.TestCase):
    """The real guide through every copy: every heading, quoted text and number reaches the
    reader, and no markup shows."""

    def check_carried(self, text, with_list_numbers=True):
        source, quoted, numbers = guide_facts(with_list_numbers)
        flat = " ".join(text.split())
        for quote in quoted:
            self.assertIn(quote, flat)
        self.assertEqual(sorted(re.findall(r"\d+", text)), numbers)
        for heading in re.findall(r"(?m)^#+ (.*)$", source):
            self.assertIn(heading.lower(), text.lower())
        self.assertNotIn("\\", text)
        self.assertNotRegex(text.replace("***UNKNOWN***", ""), r"\*\*")
        self.assertNotRegex(text, r"(?m)^\s*\|")

    def test_the_page(self):
        with open(GUIDE, encoding="utf-8") as file:
            status, message, page = make("html", file.read())
        self.assertEqual((status, message), (0, ""))
        page = page.decode()
        text = text_of_html(page.split("<main>", 1)[1])
        self.check_carried(text, with_list_numbers=False)
        self.assertNotIn("`", text)
        self.assertNotRegex(text, r"(?m)^\s*(- |\d+\. |#)")
        source, _, _ = guide_facts(False)
        for heading in re.findall(r"(?m)^## (.*)$", source):
            self.assertRegex(page, r'<h3 id="[a-z0-9-]+">%s</h3>' % re.escape(heading))

    def test_the_plain_text(self):
        with open(GUIDE, encoding="utf-8") as file:
            status, message, text = make("text", file.read())
        self.assertEqual((status, message), (0, ""))
        text = text.decode()
        self.check_carried(text)
        for line in text.splitlines():
            self.assertLessEqual(len(line), make_guide.TEXT_WIDTH, line)

    def test_the_manual_page(self):
        with open(GUIDE, encoding="utf-8") as file, open(TEMPLATE, encoding="utf-8") as template:
            status, message, page = make("man", file.read(), "--version", "1.0.0",
                                         template=template.read())
        self.assertEqual((status, message), (0, ""))
        page = page.decode()
        # What troff warns of, with every warning on, as CI checks the installed page.
        self.assertEqual(groff(page, "-ww", "-z"), ("", ""))
        text, _ = groff(page)
        section = text.split("\nHOW TO PLAY", 1)[1].split("\nTERMINAL", 1)[0]
        self.check_carried("HOW TO PLAY" + section)
        self.assertNotIn("@", page)
        self.assertIn('"Crisis 1.0.0"', page)


if __name__ == "__main__":
    unittest.main()
