"""The page for a player who does not see it: a whole campaign played through the accessibility
tree alone (Chromium's, through the DevTools protocol; never the screen's cells or its pixels),
an audit by axe-core at the title, a status, the shop and the end, the keyboard alone (Tab
through every control and back, each key-row button by Enter, Space and a scripted click), and
the log's bounds."""

import os
import re
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PageSession, serve

CODE = "Zq9!x"
GAME_OVER = "The game is over. Press a key or click to play again."


def save_bytes(first=b"Anna", ship=b"Nova", score=500, experience=0, level=1, max_shields=95,
               shields=60, weapon=20, torpedoes=0, code=CODE.encode()):
    values = [first, ship] + [str(v).encode() for v in
                              (score, experience, level, max_shields, shields, weapon, torpedoes)] + [code]
    return b"".join(v + b"\r\n" for v in values) + b" " * 140


class ByEar(unittest.TestCase):
    """Plays as a screen reader's user does: waits until a prompt is the last line of the log,
    then answers it from the keyboard."""

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-web-access-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def open_through_the_picker(self, s, name, data):
        """The file picker found by its name in the tree, a file given to it, and the saved game
        listed as a link."""
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        picker = s.accessibility().find("button", "Open a saved game or a recording:")
        self.assertIsNotNone(picker, "the file picker in the accessibility tree")
        s.driver.execute_cdp_cmd("DOM.getDocument", {})
        s.driver.execute_cdp_cmd("DOM.setFileInputFiles",
                                 {"files": [path], "backendNodeId": picker["backendDOMNodeId"]})
        stored = name.rsplit(".", 1)[0] + ".OXL"
        s.wait_until(lambda: s.accessibility().find("link", stored) is not None, "the link " + stored)

    def answer(self, s, keys, prompt, after=0):
        """Waits for the prompt as the log's last line, then types the keys; returns the log's
        lines as they were then."""
        lines = s.wait_for_line(prompt, after)
        s.type(keys)
        return lines

    def load(self, s):
        lines = self.answer(s, "x", "Press any key to continue")
        self.assertIn("The Federation's last hope is a Crisis type spaceship.", lines)
        self.open_through_the_picker(s, "SHOP.oxl", save_bytes())
        keys = s.accessibility().find("textbox", "The game's keys")
        self.assertTrue(any(p["name"] == "focused" and p["value"]["value"] for p in keys["properties"]),
                        "the game's keys have the focus again")
        self.answer(s, "y", "Do you wish to load a saved game?")
        self.answer(s, "SHOP\n", "What is the file name of the saved game?[No extension]")
        lines = self.answer(s, CODE + "\n", "Enter your verification code!")
        self.assertEqual(lines[-2], "SHOP")  # the name as typed, in a line of its own
        return s.wait_for_line("1 2 3 Q to QUIT", len(lines))

    def fight(self, s, lines):
        """From the enemy's description to the end of the fight, by what is said: torpedoes
        while there are any, then phasers. Returns the number of lines at its end and the
        torpedoes launched."""
        his = int(re.fullmatch(r"Shield Level (\d+)", lines[-2]).group(1))
        s.type("x")
        mark, launched = len(lines), 0
        while True:
            lines = s.wait_for_line("[R]etreat!", mark)
            menu = len(lines) - 1 - lines[::-1].index("Do you wish to...")
            self.assertEqual(lines[menu - 1], "His shields %d" % his)
            torpedo = lines[menu + 1] == "[L]aunch Photons"
            mark = len(lines)
            s.type("l" if torpedo else "f")
            # What the shot did, and then the next round's menu, or a pause with nothing said.
            lines = s.wait_for_log(lambda lines: len(lines) > mark and re.fullmatch(
                r"You destroy \d+ deflector shields\.", lines[mark]), "the shot")
            his -= int(re.search(r"\d+", lines[mark]).group(0))
            if torpedo:
                launched += 1
                s.type("x")  # the pause after a torpedo
            if his < 0:
                s.type("x")  # the pause after the victory
                return len(lines), launched
            if not torpedo:
                lines = s.wait_for_log(lambda lines: len(lines) > mark + 1, "the return fire")
                self.assertRegex(lines[mark + 1], r"^He destroys \d+ deflector shields\.$")
            mark += 1

    def test_a_campaign_through_the_accessibility_tree(self):
        with serve() as url, PageSession(url) as s:
            lines = self.load(s)
            status = lines[lines.index("Nova's Stats... Level 1"):]
            self.assertEqual(status[:8], ["Nova's Stats... Level 1", "Shields 60/95", "Weapon Level 20",
                                          "0 torpedos", "Your shields are up.", "Your weapon system is available.",
                                          "Your score is 500.", "Your verification code is Zq9!x"])
            self.assertEqual(status[8:], ["│ Phaser POWER │ Shield POWER │ Photon Torp. │",
                                          "│ 10 per unit │ 1 per unit │ 100 PER UNIT │", "1 2 3 Q to QUIT"])
            # The shop: shield power bought, and the shop shown again; then out to the hail.
            lines = self.answer(s, "2", "1 2 3 Q to QUIT")
            lines = self.answer(s, "q", "1 2 3 Q to QUIT", len(lines))
            lines = s.wait_for_line("[Q]uit game", len(lines))
            self.assertRegex(lines[-6], r"^Captian, .+ is hailing us!!!$")
            self.assertEqual(lines[-5:-1], ["Do you wish to", "[O]pen hailing frequincies", "[A]ttack",
                                            "[S]ave game"])

            # A save at the hail, its link in the page; then the fight the hail leads to.
            self.answer(s, "s", "[Q]uit game")
            lines = self.answer(s, "WEB\n", "What file do you want to save the game to?[No extension]",
                                len(lines))
            mark = len(lines)
            lines = s.wait_for_line("Press any key to continue.", mark)
            self.assertEqual(lines[mark], "WEB")
            self.assertIn("Captain, they're raising shields and powering up the phaser banks!", lines[mark:])
            s.wait_until(lambda: s.accessibility().find("link", "WEB.OXL") is not None, "the saved game's link")
            mark, launched = self.fight(s, lines)

            # The next turn (a level gained on the way, perhaps): the status and the shop; out of
            # the shop, and a quit at the hail.
            lines = s.wait_for_line(lambda line: line.startswith("You are now on level") or
                                    line == "1 2 3 Q to QUIT", mark)
            if lines[-1] != "1 2 3 Q to QUIT":
                lines = self.answer(s, "x", lines[-1], mark)
                lines = s.wait_for_line("1 2 3 Q to QUIT", len(lines))
            self.assertIn("0 torpedos", lines[mark:])
            self.assertEqual(launched, 0)
            lines = self.answer(s, "q", "1 2 3 Q to QUIT", len(lines) - 1)
            self.answer(s, "q", "[Q]uit game", len(lines))

            def game_over():
                tree = s.accessibility()
                return tree.text(tree.find("status"))
            s.wait_until(lambda: game_over() == GAME_OVER, "the game-over line in the tree")


class Audit(unittest.TestCase):
    def assert_no_violations(self, s, where):
        violations = s.audit()
        self.assertEqual(violations, [], "axe-core at " + where)

    def test_no_violations_at_the_title_a_status_the_shop_and_the_end(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-audit-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "AUDIT.OXL")
        with open(path, "wb") as file:
            file.write(save_bytes())
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            self.assert_no_violations(s, "the title")
            s.upload(path)
            s.wait_until(lambda: "AUDIT.OXL" in s.files(), "the saved game in storage")
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("y")
            s.wait_for_line("What is the file name of the saved game?[No extension]")
            s.line("AUDIT")
            s.wait_for_line("Enter your verification code!")
            s.line(CODE)
            s.wait_for_line("1 2 3 Q to QUIT")
            self.assert_no_violations(s, "the status and the shop")
            # The text view shown, and the focus on it.
            s.driver.find_element("id", "text-view").click()
            s.js("document.getElementById('log').focus()")
            self.assert_no_violations(s, "the shop in the text view")
            s.js("document.getElementById('typing').focus()")
            s.type("q")
            s.wait_for_line("[Q]uit game")
            s.type("q")
            s.wait_until(lambda: s.ended() == 0, "the end of the game")
            self.assert_no_violations(s, "the game-over line")


# The key row: each button's name as a person says it, and the bytes the game reads for it.
KEY_ROW = [("Escape", [27]), ("Enter", [13]), ("Backspace", [8]), ("Left arrow", [0, 75]),
           ("Up arrow", [0, 72]), ("Down arrow", [0, 80]), ("Right arrow", [0, 77])] + \
          [("F%d" % n, [0, 58 + n]) for n in range(1, 11)]


class KeyboardOnly(unittest.TestCase):
    def focused(self, s):
        return s.js("const e = document.activeElement;"
                    "return e === document.body ? 'the page' : (e.id || e.getAttribute('aria-label') || e.textContent);")

    def outline_visible(self, s):
        """The focus shows: an outline of 2 pixels or more round the focused control, or round
        the game area while its keyboard field has the focus."""
        return s.js("let e = document.activeElement; if (e.id === 'typing') e = e.parentElement;"
                    "const style = getComputedStyle(e);"
                    "return style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;")

    def tab_round(self, s, *modifiers):
        """Tabs from the game area until it has the focus again; returns what had it between."""
        from selenium.webdriver.common.keys import Keys
        seen = []
        for _ in range(60):
            s.press(Keys.TAB, *modifiers)
            name = self.focused(s)
            if name == "typing":
                return seen
            if name != "the page":
                self.assertTrue(self.outline_visible(s), "the focus on %r shows" % name)
            seen.append(name)
        self.fail("Tab never came back to the game: %r" % seen)

    def test_tab_reaches_every_control_and_comes_back(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            self.assertEqual(self.focused(s), "typing")
            self.assertTrue(self.outline_visible(s), "the game area shows that it has the focus")
            controls = (["text-view"] + [name for name, _ in KEY_ROW] +
                        ["How to play", "open", "fast", "recording", "Download the game to play offline",
                         "Notices"])
            forward = [name for name in self.tab_round(s) if name != "the page"]
            self.assertEqual(forward, controls)
            backward = [name for name in self.tab_round(s, Keys.SHIFT) if name != "the page"]
            self.assertEqual(backward, controls[::-1])
            # The game read none of it: Tab is the page's.
            self.assertEqual(s.key_log(), [])
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")

    def test_each_key_row_button_by_enter_space_and_a_scripted_click(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("n")
            # The name's line editor reads every key; Enter, last, ends the two names and the
            # pause after them.
            s.wait_for_line("What is your first name?")
            order = [entry for entry in KEY_ROW if entry[0] != "Enter"] + [KEY_ROW[1]]
            for name, codes in order:
                place = [entry[0] for entry in KEY_ROW].index(name) + 2  # Tabs from the game area
                for how in ("Enter", "Space", "a scripted click"):
                    read = len(s.key_log())
                    if how == "a scripted click":
                        s.js("[...document.querySelectorAll('#buttons button')].find((button) =>"
                             " (button.getAttribute('aria-label') || button.textContent) === arguments[0]).click()", name)
                    else:
                        for _ in range(place):
                            s.press(Keys.TAB)
                        self.assertEqual(self.focused(s), name)
                        s.press(Keys.ENTER if how == "Enter" else Keys.SPACE)
                    what = "%s by %s" % (name, how)
                    s.wait_until(lambda: len(s.key_log()) >= read + len(codes), what)
                    self.assertEqual(s.key_log()[read:], codes, what)
                    self.assertEqual(self.focused(s), "typing", what + ": the game area has the focus")
            s.wait_for_log(lambda lines: any(line.startswith("Your verification code is") for line in lines),
                           "the code after the two names")
            self.assertIsNone(s.ended())


    def test_the_text_view_plays_and_scrolls(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            s.press(Keys.TAB)
            self.assertEqual(self.focused(s), "text-view")
            s.press(Keys.ENTER)
            self.assertEqual(s.js("return document.getElementById('text-view').getAttribute('aria-pressed')"), "true")
            # Shown, it is a stop for Tab after the key row.
            self.assertEqual(self.tab_round(s)[len(KEY_ROW):len(KEY_ROW) + 1], ["log"])
            s.js("document.getElementById('log').focus()")
            self.assertTrue(self.outline_visible(s), "the focus on the text view shows")
            # Its scrolling keys scroll it; every other key plays.
            for key in (Keys.PAGE_DOWN, Keys.ARROW_UP, Keys.HOME, Keys.END):
                s.press(key)
            self.assertEqual(s.key_log(), [])
            s.press(Keys.ESCAPE)
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("n")
            s.wait_for_line("What is your first name?")
            self.assertEqual(s.key_log(), [27, 110])
            self.assertEqual(self.focused(s), "log")


class Log(unittest.TestCase):
    def test_typing_is_quiet_and_backspace_corrects_it(self):
        from selenium.webdriver.common.keys import Keys
        with serve() as url, PageSession(url) as s:
            s.wait_for_line("Press any key to continue")
            log = s.js("const log = document.getElementById('log');"
                       "return [log.getAttribute('role'), log.getAttribute('aria-live'), log.getAttribute('aria-relevant')];")
            self.assertEqual(log, ["log", "polite", "additions"])
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("n")
            s.wait_for_line("What is your first name?")
            s.type("Annx")
            s.press(Keys.BACKSPACE)
            s.type("a")
            lines = s.wait_for_line("What is your first name? Anna")
            # The typed part is in a part of the line the reader does not read out.
            quiet = s.js("const line = [...document.querySelectorAll('#log p')].pop();"
                         "return [...line.querySelectorAll('[aria-live=off]')].map((e) => e.textContent);")
            self.assertEqual(quiet, ["Anna"])
            s.press(Keys.ENTER)
            lines = s.wait_for_line("What is the name of your ship?[No {The} in front of the name]", len(lines))
            self.assertEqual(lines[-2], "What is your first name? Anna")

    def test_the_log_keeps_the_last_few_hundred_lines(self):
        folder = tempfile.mkdtemp(prefix="crisis-web-log-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        path = os.path.join(folder, "LONG.OXL")
        with open(path, "wb") as file:
            file.write(save_bytes())
        with serve() as url, PageSession(url) as s:
            s.upload(path)
            s.wait_until(lambda: "LONG.OXL" in s.files(), "the saved game in storage")
            s.type("x")
            s.wait_for_line("Do you wish to load a saved game?")
            s.type("y")
            s.wait_for_line("What is the file name of the saved game?[No extension]")
            s.line("LONG")
            s.wait_for_line("Enter your verification code!")
            s.line(CODE)
            s.wait_for_line("1 2 3 Q to QUIT")
            # Each key that is no choice shows the shop's three lines again.
            s.type("9" * 120)
            s.wait_until(lambda: s.key_log()[-120:] == [57] * 120, "the keys read")
            lines = s.wait_for_line("1 2 3 Q to QUIT")
            self.assertLessEqual(len(lines), 300)
            self.assertGreaterEqual(len(lines), 290)
            self.assertEqual(lines[-3:], ["│ Phaser POWER │ Shield POWER │ Photon Torp. │",
                                          "│ 10 per unit │ 1 per unit │ 100 PER UNIT │", "1 2 3 Q to QUIT"])
            self.assertNotIn("Press any key to continue", lines)
            self.assertLessEqual(s.js("return document.querySelectorAll('#log p').length"), 300)


if __name__ == "__main__":
    crisis_page.main()
