"""make_guide.py, which makes the page's guide from the README: each piece of Markdown the README
uses, a small section read whole, and the README's own section with nothing of it lost."""

import html
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SCRIPT = os.path.join(ROOT, "src", "platform", "browser", "make_guide.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import make_guide  # noqa: E402


def text_of(markup):
    """What a reader sees of some HTML: its text, tags dropped and entities read."""
    return html.unescape(re.sub(r"<[^>]+>", " ", markup))


def make(readme_text):
    """make_guide.py run on a README: its exit status, its message and the page it wrote."""
    with tempfile.TemporaryDirectory(prefix="crisis-guide-") as folder:
        readme, page = os.path.join(folder, "README.md"), os.path.join(folder, "guide.html")
        with open(readme, "w", encoding="utf-8") as file:
            file.write(readme_text)
        result = subprocess.run([sys.executable, SCRIPT, readme, page], capture_output=True,
                                text=True)
        written = ""
        if os.path.exists(page):
            with open(page, encoding="utf-8") as file:
                written = file.read()
        return result.returncode, result.stderr, written


class Inline(unittest.TestCase):
    def test_each_piece_of_markup(self):
        cases = [
            ("`<b> & 1`", "<code>&lt;b&gt; &amp; 1</code>"),
            ("a **bold** word", "a <strong>bold</strong> word"),
            ("an *emphasis*, 6 * 7 * 8", "an <em>emphasis</em>, 6 * 7 * 8"),
            (r"\*\*\*UNKNOWN\*\*\*", "***UNKNOWN***"),
            ("[the figures](docs/PERFORMANCE.md)", '<a href="docs/PERFORMANCE.md">the figures</a>'),
            ("`|i}Cy` and x < y", "<code>|i}Cy</code> and x &lt; y"),
            (r"`\*` in code stays", r"<code>\*</code> in code stays"),
            ('"quoted" & Enter', '"quoted" &amp; Enter'),
        ]
        for markdown, expected in cases:
            with self.subTest(markdown):
                self.assertEqual(make_guide.inline(markdown), expected)

    def test_table_cells_keep_code_and_escaped_bars(self):
        self.assertEqual(make_guide.table_cells(r"| `a|b` | \| c | d |"), ["`a|b`", r"\| c", "d"])


SMALL = """# Crisis

Not in the guide.

## How to play

The rules,
on two lines.

### The shop

- one item
  continued
- another
1. first
2. second

| Key | Gives |
|---|---|
| `1` | one \\| more |

## Next section

Not in the guide either.
"""


class Section(unittest.TestCase):
    def test_a_small_section_read_whole(self):
        status, message, page = make(SMALL)
        self.assertEqual((status, message), (0, ""))
        body = page.split("<main>\n", 1)[1].split("\n</main>", 1)[0]
        self.assertEqual(body.splitlines(), [
            '<h2 id="how-to-play">How to play</h2>',
            "<p>The rules, on two lines.</p>",
            '<h3 id="the-shop">The shop</h3>',
            "<ul>", "<li>one item continued</li>", "<li>another</li>", "</ul>",
            "<ol>", "<li>first</li>", "<li>second</li>", "</ol>",
            "<table>", "<tr><th>Key</th><th>Gives</th></tr>",
            "<tr><td><code>1</code></td><td>one | more</td></tr>", "</table>",
        ])
        self.assertIn("<title>Crisis: how to play</title>", page)

    def test_a_readme_without_the_section_fails_and_says_so(self):
        status, message, page = make("# Crisis\n\n## How it plays\n")
        self.assertEqual(status, 1)
        self.assertIn("'## How to play'", message)
        self.assertEqual(page, "")


class TheReadme(unittest.TestCase):
    def test_its_section_comes_through_with_no_markdown_left(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as file:
            readme = file.read()
        section = "\n".join(make_guide.section_lines(readme))
        status, message, page = make(readme)
        self.assertEqual((status, message), (0, ""))
        text = text_of(page.split("<main>", 1)[1])
        headings = re.findall(r"^###? (.*)$", section, re.M)
        self.assertGreater(len(headings), 3)
        for heading in headings:
            self.assertRegex(page, r"<h[23] id=\"[a-z0-9-]+\">%s</h[23]>" % re.escape(heading))
        # Every game text it quotes and every number it gives reach the reader.
        flat = " ".join(text.split())
        for quoted in re.findall(r'"([^"`]+)"', section):
            self.assertIn(" ".join(quoted.split()), flat)
        numbers = re.findall(r"\d+", re.sub(r"(?m)^\d+\. ", "", section))  # not the list's own
        self.assertEqual(sorted(re.findall(r"\d+", text)), sorted(numbers))
        # No Markdown shows as text (the code of the example "|i}Cy" is text).
        self.assertNotIn("`", text)
        self.assertNotIn("\\", text)
        self.assertNotRegex(text.replace("***UNKNOWN***", ""), r"\*\*")
        self.assertNotRegex(text, r"(?m)^\s*(\||- |\d+\. |#)")


if __name__ == "__main__":
    unittest.main()
