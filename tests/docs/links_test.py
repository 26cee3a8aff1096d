"""The pages hold together: every link of the README and of docs/ to a file of the clone finds
it, and a link to a heading finds the heading, as GitHub names its anchors; every page of docs/
is linked from the README, and the README links How to play on its first screen."""

import os
import re
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

LINK = re.compile(r"\[([^\]]+)\]\(([^)\s]+)\)")


def read(page):
    with open(os.path.join(ROOT, page), encoding="utf-8") as file:
        return file.read()


def prose(text):
    """A page without what is no link: code blocks, code spans and comments."""
    text = re.sub(r"(?ms)^```.*?^```", "", text)
    text = re.sub(r"(?m)^    .*$", "", text)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    return re.sub(r"`[^`]*`", "", text)


def anchors(text):
    """The anchors of a page's headings, as GitHub makes them: lower case, punctuation
    dropped, spaces as hyphens, a number added to a repeated one."""
    seen, out = {}, set()
    for heading in re.findall(r"(?m)^#{1,6} (.*)$", prose(text)):
        anchor = re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")
        count = seen.get(anchor, 0)
        seen[anchor] = count + 1
        out.add(anchor if count == 0 else "%s-%d" % (anchor, count))
    return out


def pages():
    return ["README.md"] + sorted("docs/" + name for name in os.listdir(os.path.join(ROOT, "docs"))
                                  if name.endswith(".md"))


class Links(unittest.TestCase):
    def test_every_link_finds_its_file_and_heading(self):
        checked = 0
        for page in pages():
            text = read(page)
            for label, target in LINK.findall(prose(text)):
                if re.match(r"[a-z]+:", target):
                    continue  # an address on the web
                with self.subTest(page=page, link=target):
                    path, _, anchor = target.partition("#")
                    linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) \
                        if path else page
                    self.assertTrue(os.path.exists(os.path.join(ROOT, linked)),
                                    "%s links %s, which is not there" % (page, linked))
                    if anchor:
                        self.assertIn(anchor, anchors(read(linked)),
                                      "%s links a heading %s has not" % (page, linked))
                checked += 1
        self.assertGreater(checked, 10)

    def test_the_readme_links_every_page(self):
        linked = {os.path.normpath(target.partition("#")[0])
                  for _, target in LINK.findall(prose(read("README.md")))}
        for page in pages()[1:]:
            with self.subTest(page):
                self.assertIn(page, linked, "the README's More does not link %s" % page)

    def test_how_to_play_is_on_the_readmes_first_screen_and_beside_the_play_line(self):
        readme = read("README.md")
        first_screen = "\n".join(readme.splitlines()[:24])
        self.assertIn("](docs/how-to-play.md)", first_screen)
        play = readme.split("## Play", 1)[1].split("\n## ", 1)[0]
        after_line = play.split("build/release/crisis\n", 1)[1]
        self.assertIn("[How to play](docs/how-to-play.md)", after_line.strip().split("\n\n")[0])

    def test_the_anchors_are_githubs(self):
        self.assertEqual(anchors("# Play\n## The Play line's packages, before and after\n"
                                 "## Keys\n## Keys\n    # not a heading\n"),
                         {"play", "the-play-lines-packages-before-and-after", "keys", "keys-1"})


if __name__ == "__main__":
    unittest.main()
