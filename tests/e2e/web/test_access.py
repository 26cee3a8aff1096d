"""The page for a player who does not see it: a whole campaign played through the accessibility
tree alone (Chromium's, through the DevTools protocol; never the screen's cells or its pixels),
the page's word where the game waits with nothing that asks for a key, a save confirmed, the
code spelled out, what the game shows again unchanged not read again, an audit by axe-core at
the title, a status, the shop and the end, the keyboard alone (Tab through every control and
back, the key row one stop whose buttons the arrow keys reach, each by Enter, Space and a
scripted click), and the log's bounds."""

import os
import re
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PageSession, serve

CODE = "Zq9!x"
GAME_OVER = "The game is over. Press a key or click to play again."
WAITING = "The game waits: press a key to go on."
WAITING_AGAIN = "The game waits again: press a key to go on."
FRAME = ["│ Phaser POWER │ Shield POWER │ Photon Torp. │", "│ 10 per unit │ 1 per unit │ 100 PER UNIT │",
         "1 2 3 Q to QUIT"]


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
            # A round: the shields, and its menu where it is not the one read the round before.
            lines = s.wait_for_line(lambda line: line == "[R]etreat!" or line.startswith("His shields "), mark)
            self.assertEqual([line for line in lines[mark:] if line.startswith("His shields ")][-1:],
                             ["His shields %d" % his])
            menu = len(lines) - 1 - lines[::-1].index("Do you wish to...")
            torpedo = lines[menu + 1] == "[L]aunch Photons"
            mark = len(lines)
            s.type("l" if torpedo else "f")
            # What the shot did, and then the next round's menu, or a pause with nothing said.
            lines = s.wait_for_log(lambda lines: len(lines) > mark and re.fullmatch(
                r"You destroy \d+ deflector shields\.", lines[mark]), "the shot")
            his -= int(re.search(r"\d+", lines[mark]).group(0))
            if torpedo:
                launched += 1
                s.wait_for_status(WAITING)  # the pause after a torpedo, where nothing asks for a key
                s.type("x")
            if his < 0:
                s.wait_for_status(WAITING_AGAIN if torpedo else WAITING)  # the pause after the victory
                s.type("x")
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
            self.assertEqual(status[8:], FRAME)
            self.assertEqual(s.accessibility().texts("status")[1],
                             "Your verification code, spelled out: capital Z, small q, 9, exclamation mark, small x.")
            # The shop: shield power bought, the shop shown again and not read again; then out to
            # the hail.
            lines = self.answer(s, "2", "1 2 3 Q to QUIT")
            mark = len(lines)
            s.wait_until(lambda: s.key_log()[-1:] == [50], "the purchase")
            s.type("q")
            lines = s.wait_for_line("[Q]uit game", mark)
            self.assertRegex(lines[mark], r"^Captian, .+ is hailing us!!!$")
            self.assertEqual(s.status(), "", "the page says nothing where the game asks")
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
            s.wait_for_status("Saved as WEB.OXL.")
            mark, launched = self.fight(s, lines)

            # The next turn (a level gained on the way, perhaps): the status and the shop; out of
            # the shop, and a quit at the hail.
            lines = s.wait_for_line(lambda line: line.startswith("You are now on level") or
                                    line == "1 2 3 Q to QUIT", mark)
            if lines[-1] != "1 2 3 Q to QUIT":
                s.wait_for_status(WAITING)  # a level gained: nothing asks for a key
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


class ToldWhatToDo(ByEar):
    """The page's own words where the game's say nothing: a wait for a key with nothing that
    asks for one, the code spelled out; and what the game shows again unchanged not read again."""

    def load_saved(self, s, name, data):
        self.answer(s, "x", "Press any key to continue")
        self.open_through_the_picker(s, name + ".oxl", data)
        self.answer(s, "y", "Do you wish to load a saved game?")
        self.answer(s, name + "\n", "What is the file name of the saved game?[No extension]")
        lines = self.answer(s, CODE + "\n", "Enter your verification code!")
        return s.wait_for_line("1 2 3 Q to QUIT", len(lines))

    def assert_said_nothing(self, s, where):
        self.assertEqual(s.status(), "", "the page says nothing " + where)

    def test_a_shot_a_torpedo_a_victory_and_a_level_gained(self):
        with serve() as url, PageSession(url) as s:
            # One fight, won, gains a level; the phasers destroy any ship at level 1.
            lines = self.load_saved(s, "LEVEL", save_bytes(experience=300, torpedoes=1, weapon=400))
            self.assert_said_nothing(s, "at the shop")
            self.answer(s, "q", "1 2 3 Q to QUIT")
            self.answer(s, "a", "[Q]uit game")
            lines = self.answer(s, "x", "Press any key to continue.")
            self.assert_said_nothing(s, "where the game asks for a key")
            lines = self.answer(s, "l", "[R]etreat!", len(lines))
            lines = s.wait_for_line(lambda line: line.startswith("You destroy "), len(lines))
            s.wait_for_status(WAITING)
            self.assertNotIn(WAITING, lines, "the page's words are not in the game's log")
            mark = len(lines)
            s.type("x")
            s.wait_until(lambda: s.status() != WAITING, "the page's word gone with the key")
            lines = s.wait_for_log(lambda lines: len(lines) > mark or s.status() == WAITING_AGAIN, "the next round")
            if len(lines) > mark:  # the torpedo left him shields: the phasers finish him
                lines = s.wait_for_line("[R]etreat!", mark)
                # The menu, its torpedoes gone, read whole.
                self.assertEqual(lines[-3:], ["Do you wish to...", "[F]ire Phasers", "[R]etreat!"])
                self.assert_said_nothing(s, "where the round's menu asks")
                s.type("f")
                lines = s.wait_for_line(lambda line: line.startswith("You destroy "), len(lines))
                s.wait_for_status(WAITING)
            mark = len(lines)
            s.type("x")
            lines = s.wait_for_line(lambda line: line.startswith("You are now on level"), mark)
            self.assertEqual(lines[-2:], ["You have just gained a level.", "You are now on level 2"])
            s.wait_for_status(WAITING)
            s.type("x")
            s.wait_for_line("1 2 3 Q to QUIT", len(lines))
            self.assert_said_nothing(s, "at the shop of the next turn")

    def test_the_shop_and_a_menu_shown_again_are_read_once(self):
        with serve() as url, PageSession(url) as s:
            lines = self.load_saved(s, "POOR", save_bytes(score=5))
            mark = len(lines)
            # Refused twice (the refusal read each time), then a purchase: the price list and its
            # keys are not read again.
            s.type("11")
            lines = s.wait_for_log(lambda lines: lines[mark:] == ["You do not have enough score points."] * 2,
                                   "two refusals")
            s.type("2")
            s.wait_until(lambda: s.key_log()[-3:] == [49, 49, 50], "the purchase")
            s.type("q")
            lines = s.wait_for_line("[Q]uit game", mark)
            self.assertEqual(lines[mark:mark + 2], ["You do not have enough score points."] * 2)
            self.assertRegex(lines[mark + 2], r"^Captian, .+ is hailing us!!!$")
            self.assertEqual(lines.count(FRAME[0]), 1)
            # A key that is no choice shows the menu again, unread; the next key is still the menu's.
            mark = len(lines)
            s.type("z")
            s.wait_until(lambda: s.key_log()[-1:] == [122], "the key that chose nothing")
            s.type("q")
            s.wait_until(lambda: s.ended() == 0, "the quit")
            self.assertEqual(s.log_lines()[mark:], [])
            self.assertEqual(s.status(), GAME_OVER)

    def test_a_new_code_spelled_and_the_epilogue_of_a_wrong_one(self):
        with serve() as url, PageSession(url) as s:
            self.answer(s, "x", "Press any key to continue")
            self.answer(s, "n", "Do you wish to load a saved game?")
            self.answer(s, "Anna\n", "What is your first name?")
            lines = self.answer(s, "Nova\n", "What is the name of your ship?[No {The} in front of the name]")
            lines = s.wait_for_line(lambda line: line.endswith("Press any key to continue..."), len(lines))
            code = re.fullmatch(r"Your verification code is (.{5}) Press any key to continue\.\.\.", lines[-1]).group(1)
            spelled = s.accessibility().texts("status")[1]
            self.assertRegex(spelled, r"^Your verification code, spelled out: .+\.$")
            self.assertEqual(spell_back(spelled[len("Your verification code, spelled out: "):-1]), code)
            self.assert_said_nothing(s, "where the game asks for a key")
            lines = self.answer(s, "k", lines[-1])
            wrong = "!" if code[0] != "!" else "#"
            lines = self.answer(s, wrong + "\n", "Enter your verification code.", len(lines))
            lines = s.wait_for_line("forgetting.", len(lines), timeout=30)
            s.wait_for_status(WAITING)
            s.type("k")
            s.wait_until(lambda: s.ended() == 0, "the end of the game")
            self.assertEqual(s.status(), GAME_OVER)


# The names of spell_back's symbols, as the page says them.
SYMBOL_NAMES = {"space": " ", "exclamation mark": "!", "quotation mark": "\"", "number sign": "#",
                "dollar sign": "$", "percent sign": "%", "ampersand": "&", "apostrophe": "'",
                "left parenthesis": "(", "right parenthesis": ")", "asterisk": "*", "plus sign": "+",
                "comma": ",", "hyphen": "-", "full stop": ".", "slash": "/", "colon": ":", "semicolon": ";",
                "less-than sign": "<", "equals sign": "=", "greater-than sign": ">", "question mark": "?",
                "at sign": "@", "left square bracket": "[", "backslash": "\\", "right square bracket": "]",
                "caret": "^", "underscore": "_", "grave accent": "`", "left curly bracket": "{",
                "vertical bar": "|", "right curly bracket": "}", "tilde": "~"}


def spell_back(spelled):
    """The code a spelling names, as a listener writes it down."""
    code = ""
    for word in spelled.split(", "):
        if word.startswith("capital "):
            code += word[len("capital "):].upper()
        elif word.startswith("small "):
            code += word[len("small "):].lower()
        else:
            code += SYMBOL_NAMES.get(word, word)
    return code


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
            # The key row is one stop: its first button, until another is used.
            # Your games has none yet: its buttons for the game chosen wait, out of the way.
            controls = ["text-view", "Escape", "How to play", "open", "fast", "recording", "daily", "share",
                        "games", "Download the game to play offline", "Notices"]
            forward = [name for name in self.tab_round(s) if name != "the page"]
            self.assertEqual(forward, controls)
            backward = [name for name in self.tab_round(s, Keys.SHIFT) if name != "the page"]
            self.assertEqual(backward, controls[::-1])
            tree = s.accessibility()
            row = tree.find("toolbar", "Keys a keyboard may lack")
            self.assertIsNotNone(row, "the key row is a toolbar in the tree")
            self.assertEqual([button["name"]["value"] for button in tree.children(row)],
                             [name for name, _ in KEY_ROW])
            # Along the row, the arrow keys go round, Home and End to its ends.
            s.press(Keys.TAB)
            s.press(Keys.TAB)
            for key, lands in ((Keys.ARROW_LEFT, "F10"), (Keys.ARROW_RIGHT, "Escape"), (Keys.ARROW_DOWN, "Enter"),
                               (Keys.ARROW_UP, "Escape"), (Keys.END, "F10"), (Keys.HOME, "Escape")):
                s.press(key)
                self.assertEqual(self.focused(s), lands)
                self.assertTrue(self.outline_visible(s), "the focus on %r shows" % lands)
            # The game read none of it: Tab and the row's arrows are the page's.
            self.assertEqual(s.key_log(), [])
            s.js("document.getElementById('typing').focus()")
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
            used = "Escape"  # the row's stop for Tab: its first button, then the one used last
            for name, codes in order:
                place = [entry[0] for entry in KEY_ROW].index(name)  # right arrows from the row's start
                for how in ("Enter", "Space", "a scripted click"):
                    read = len(s.key_log())
                    if how == "a scripted click":
                        s.js("[...document.querySelectorAll('#buttons button')].find((button) =>"
                             " (button.getAttribute('aria-label') || button.textContent) === arguments[0]).click()", name)
                    else:
                        # Two Tabs from the game area reach the row, at the button used last.
                        s.press(Keys.TAB)
                        s.press(Keys.TAB)
                        self.assertEqual(self.focused(s), used)
                        s.press(Keys.HOME)
                        for _ in range(place):
                            s.press(Keys.ARROW_RIGHT)
                        self.assertEqual(self.focused(s), name)
                        s.press(Keys.ENTER if how == "Enter" else Keys.SPACE)
                    what = "%s by %s" % (name, how)
                    s.wait_until(lambda: len(s.key_log()) >= read + len(codes), what)
                    self.assertEqual(s.key_log()[read:], codes, what)
                    self.assertEqual(self.focused(s), "typing", what + ": the game area has the focus")
                    used = name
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
            # The keys are the game's again at once; shown, the text view is a stop for Tab
            # after the key row.
            self.assertEqual(self.focused(s), "typing")
            self.assertEqual(self.tab_round(s)[:3], ["text-view", "Escape", "log"])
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
            file.write(save_bytes(score=0))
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
            # With no score, each purchase is refused in a line of its own (the shop shown again
            # after it is not read again).
            refused = "You do not have enough score points."
            s.type("1" * 320)
            s.wait_until(lambda: s.key_log() == [49] * 256, "the keys read")
            lines = s.wait_for_log(lambda lines: len(lines) >= 290 and set(lines) == {refused},
                                   "a log of refusals alone")
            self.assertLessEqual(len(lines), 300)
            self.assertLessEqual(s.js("return document.querySelectorAll('#log p').length"), 300)


if __name__ == "__main__":
    crisis_page.main()
