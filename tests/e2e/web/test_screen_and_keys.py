"""The page in headless Chromium: the title as the terminal shows it, its pixels in the standard
text palette and Unifont's glyphs, every key of the keyboard as its DOS bytes, and a phone
keyboard's words as they are composed, corrected and committed."""

import gzip
import os
import unittest

import crisis_page
from crisis_page import PALETTE, PageSession, serve
from dos_keys import ALT_LETTERS, EDITING_KEYS, FUNCTION_KEYS


def unifont_glyph(point):
    """The 16 rows of Unifont's 8x16 glyph, read from the installed font itself."""
    for path in ("/usr/share/unifont/unifont.hex", "/usr/share/unifont/unifont.hex.gz"):
        if os.path.exists(path):
            opener = gzip.open if path.endswith(".gz") else open
            with opener(path, "rt") as font:
                for line in font:
                    if line.startswith("%04X:" % point):
                        return bytes.fromhex(line.strip().split(":")[1])
    raise AssertionError("unifont.hex has no U+%04X" % point)


def is_box_drawing(character):
    return 0x2500 <= ord(character) <= 0x257F


class Title(unittest.TestCase):
    def test_the_title_and_the_load_question(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            screen = s.screen()
            rows, colours = screen["rows"], screen["colours"]
            self.assertEqual(len(rows), 25)
            self.assertTrue(all(len(row) == 80 for row in rows))
            self.assertEqual(rows[21].rstrip(), "Press any key to continue")
            self.assertEqual(screen["cursor"], [1, 23])
            self.assertEqual(rows[19].strip() + rows[20].strip(), "")
            picture = "".join(rows[:19])
            self.assertGreater(sum(map(is_box_drawing, picture)), 100)
            self.assertEqual(rows[0][0], "\u2554")
            self.assertEqual(colours[0][0], 7)
            self.assertGreaterEqual(len({c for row in colours[:19] for c in row}), 6)
            self.assertEqual(colours[21][:25], [15] * 25)
            self.assertEqual(s.js("return document.title"), "Crisis")

            # Pixels: each colour used in the picture is drawn in its exact palette RGB, on black.
            seen = set()
            for row in range(19):
                for column in range(80):
                    glyph, colour = rows[row][column], colours[row][column]
                    if glyph == " " or colour in seen:
                        continue
                    cell = s.cell_pixels(column + 1, row + 1)
                    self.assertEqual({p for line in cell for p in line} - {(0, 0, 0)},
                                     {PALETTE[colour]}, "cell %d,%d (%r)" % (column + 1, row + 1, glyph))
                    seen.add(colour)
            self.assertGreaterEqual(len(seen), 6)
            # A glyph's shape: the top-left corner is Unifont's double-line corner, pixel for pixel.
            expected = unifont_glyph(0x2554)
            cell = s.cell_pixels(1, 1)
            for y in range(16):
                drawn = "".join("#" if cell[y][x] != (0, 0, 0) else "." for x in range(8))
                wanted = "".join("#" if expected[y] & (0x80 >> x) else "." for x in range(8))
                self.assertEqual(drawn, wanted, "row %d of the corner" % y)
            self.assertEqual(s.pixel(639, 399), (0, 0, 0))

            s.driver.save_screenshot(os.path.join(os.environ.get("CRISIS_SCREENSHOT_DIR", "/tmp"),
                                                  "crisis-web-title.png"))
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            screen = s.screen()
            self.assertEqual(screen["rows"][0].rstrip(), "Do you wish to load a saved game?")
            self.assertEqual(screen["colours"][0][:33], [2] * 33)
            self.assertEqual(screen["cursor"], [35, 1])
            self.assertEqual(s.pixel(0, 399), (0, 0, 0))
            self.assertIsNone(s.ended())


# Selenium's names of the keys.
SELENIUM_NAMES = {"Home": "HOME", "Up": "ARROW_UP", "PgUp": "PAGE_UP", "Left": "ARROW_LEFT",
                  "Right": "ARROW_RIGHT", "End": "END", "Down": "ARROW_DOWN", "PgDn": "PAGE_DOWN",
                  "Ins": "INSERT", "Del": "DELETE"}


def key_table():
    """(what to press, modifiers, the bytes GetKey gives), in groups the key log holds."""
    from selenium.webdriver.common.keys import Keys
    groups = []
    for table in (FUNCTION_KEYS, EDITING_KEYS):
        for name, (plain, shift, ctrl, alt) in table.items():
            key = getattr(Keys, SELENIUM_NAMES.get(name, name))
            groups.append([(key, (), [0, plain]), (key, (Keys.SHIFT,), [0, shift]),
                           (key, (Keys.CONTROL,), [0, ctrl]), (key, (Keys.ALT,), [0, alt])])
    groups.append([(key, (Keys.ALT,), [0, code]) for key, code in ALT_LETTERS.items()])
    # Tab and Shift-Tab are the page's, for its controls (test_access.py).
    groups.append([(Keys.BACKSPACE, (), [8]),
                   ("h", (Keys.CONTROL,), [8]), (Keys.ESCAPE, (), [27]),
                   ("s", (Keys.CONTROL,), [19]), ("q", (Keys.CONTROL,), [17]),
                   ("a", (Keys.CONTROL,), [1]), ("v", (Keys.CONTROL,), [22]),
                   ("o", (Keys.CONTROL,), [15]), ("z", (Keys.CONTROL,), [26]),
                   ("]", (Keys.CONTROL,), [29]), (" ", (Keys.CONTROL,), [0, 3]),
                   ("a", (), [97]), ("Z", (), [90]), ("5", (), [53]), (" ", (), [32]),
                   ("~", (), [126]), ("é", (), [130]), ("ë", (), [137]), ("£", (), [156]),
                   ("ü", (), [129]), ("\u20ac", (), []), ("\u4e2d", (), []),
                   (Keys.ENTER, (), [13])])
    return groups


class Keyboard(unittest.TestCase):
    def test_every_key_arrives_as_its_dos_bytes(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            s.type("n")
            # The name prompt's line editor reads every key; none of these ends the run.
            s.cursor_after("What is your first name? ")
            for group in key_table():
                expected = [126]
                s.type("~")  # a mark before each group, so a group that gives nothing shows
                for key, modifiers, codes in group:
                    s.press(key, *modifiers)
                    expected += codes
                try:
                    s.wait_until(lambda: s.key_log()[-len(expected):] == expected, "the group's bytes")
                except AssertionError:
                    pass
                self.assertEqual(s.key_log()[-len(expected):], expected,
                                 [repr(k) for k, _, _ in group])
            # Text from an input method or a phone's keyboard, committed or still composing.
            s.type("~")
            s.driver.execute_cdp_cmd("Input.insertText", {"text": "\u00e9\u20ac\u00a3x"})
            s.driver.execute_cdp_cmd("Input.imeSetComposition",
                                     {"text": "ab", "selectionStart": 2, "selectionEnd": 2})
            s.driver.execute_cdp_cmd("Input.imeSetComposition",
                                     {"text": "a", "selectionStart": 1, "selectionEnd": 1})
            s.driver.execute_cdp_cmd("Input.insertText", {"text": "ac"})
            expected = [126, 130, 156, 120, 97, 98, 8, 99]
            try:
                s.wait_until(lambda: s.key_log()[-len(expected):] == expected, "the typed text")
            except AssertionError:
                pass
            self.assertEqual(s.key_log()[-len(expected):], expected)
            # The phone's buttons give the same bytes as the keys they stand for.
            for button, codes in (("27", [27]), ("x72", [0, 72]), ("x59", [0, 59]), ("13", [13])):
                s.driver.find_element("css selector", '#buttons [data-key="%s"]' % button).click()
                s.wait_until(lambda: s.key_log()[-len(codes):] == codes, "button %s" % button)
            self.assertIsNone(s.ended())


# A word as a phone's keyboard composes it (each step the whole word so far), then what it
# commits, and the bytes the game reads: the part that changed erased, the rest typed.
COMPOSITIONS = [
    ("a suggestion taken in place of the word", ["A", "An", "Anm", "Anma", "Anna"], "Anna",
     [65, 110, 109, 97, 8, 8, 110, 97]),
    ("corrected as it is committed", ["A", "An", "Anm", "Anma"], "Anna", [65, 110, 109, 97, 8, 8, 110, 97]),
    ("shortened", ["Annas", "Anna"], "Anna", [65, 110, 110, 97, 115, 8]),
    ("lengthened", ["An", "Anna"], "Anna", [65, 110, 110, 97]),
    ("another word altogether", ["Bob"], "Anna", [66, 111, 98, 8, 8, 8, 65, 110, 110, 97]),
]


class PhoneKeyboard(unittest.TestCase):
    def test_a_word_composed_corrected_and_committed_is_the_word_the_game_gets(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("n")
            s.wait_for_line("What is your first name?")
            for name, steps, committed, codes in COMPOSITIONS:
                read = len(s.key_log())
                for word in steps:
                    s.driver.execute_cdp_cmd("Input.imeSetComposition",
                                             {"text": word, "selectionStart": len(word), "selectionEnd": len(word)})
                s.driver.execute_cdp_cmd("Input.insertText", {"text": committed})
                s.wait_until(lambda: len(s.key_log()) >= read + len(codes), name)
                self.assertEqual(s.key_log()[read:], codes, name)
                # The line as the game's line editor has it, as a reader reviews it.
                s.wait_for_line("What is your first name? Anna")
                for _ in range(4):
                    s.press(Keys.BACKSPACE)
                s.wait_for_line("What is your first name?")
            s.line("Anna")
            lines = s.wait_for_line("What is the name of your ship?[No {The} in front of the name]")
            self.assertEqual(lines[-2], "What is your first name? Anna")


if __name__ == "__main__":
    crisis_page.main()
