"""crisis.exe in Wine's console, shown in a real terminal (tmux): a campaign loaded, a fight, a
save and a quit; every key as its DOS bytes; the window's size followed; and the console and
the terminal left as they were found after every end: the game's own, Ctrl-C, Ctrl-Break, the
window closed, and a crash.

What Wine cannot do here is done through the console API instead, and the tests say so where
they do it: Wine's console swallows a Ctrl-C typed in the terminal (the console check sends the
console's Ctrl-C event, as a real console sends it for the key), no key or API sends Ctrl-Break
or a window's close under Wine (the probe hands its own handler the event on a thread of its
own, as Windows does), and Wine's window does not follow the terminal's size (the console
check sets the window's size through the API, as a player's resize does).
"""

import os
import re
import shutil
import tempfile
import unittest

import windows_session  # noqa: F401  (puts the e2e folder on the path)
import requirements
from crisis_tmux import write_save
from dos_keys import ALT_LETTERS, EDITING_KEYS, FUNCTION_KEYS
from screen_texts import file_bytes, row_of
from windows_session import CONSOLE_PROBE, CONTROL_C_EXIT, CRISIS_EXE, WineSession, require
import wine

TITLE_PROMPT = "Press any key to continue"
LOAD_QUESTION = "Do you wish to load a saved game?"
LOAD_PROMPT = "What is the file name of the saved game?[No extension]"
SAVE_PROMPT = "What file do you want to save the game to?[No extension]"
CODE_PROMPT = "Enter your verification code!"
TOO_SMALL = "Please make the terminal at least 80 columns by 24 lines"
CODE = "Zq9!x"
# A level-0 ship that wins its first fight with one phaser shot.
CAMPAIGN = dict(first="Anna", ship="Nova", score=77, experience=3, level=0, max_shields=30000,
                shields=29999, weapon=30000, torpedoes=3, code=CODE)
BOOT = 60.0  # Wine's first start of a program in a fresh prefix takes a while

# The keys whose terminal sequences Wine's console (8.0) turns into no key at all: Home and End
# arrive without a virtual key, scan code or character. The key table's tests cover them.
LOST_BY_WINE = {"Home", "End"}
TMUX_NAMES = {"PgUp": "PPage", "PgDn": "NPage", "Ins": "IC", "Del": "DC"}
MARK = 126


class Console(unittest.TestCase):
    def setUp(self):
        require(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-windows-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assert_given_back(self, s, status, written_after=False):
        """The program ended with the status, and left the console and the terminal as found.
        written_after: something else wrote into the console once the game had given it back
        (Wine's crash reporter), so the cursor's place is its, not the game's."""
        report = s.report()
        self.assertEqual(report["status"], status, report)
        before, after = report["before"], report["after"]
        if written_after:
            before, after = (re.sub(r"cursor \d+,\d+ ", "", text) for text in (before, after))
        self.assertEqual(after, before)
        self.assertEqual(s.wait_exit(), 0, "the console check itself ended well")
        before, after = s.terminal_settings()
        if written_after:
            # Wine's crash reporter holds Wine's console, which gives the terminal back when
            # the last of them ends.
            after = s.terminal_settings_once_wine_has_ended()
        self.assertEqual(after, before, "the terminal's modes")

    def load(self, s, name):
        s.wait_for(TITLE_PROMPT, timeout=BOOT)
        s.keys("x")
        s.wait_for(LOAD_QUESTION)
        s.keys("y")
        s.wait_for(LOAD_PROMPT)
        s.type(name)
        s.keys("Enter")
        s.wait_for(CODE_PROMPT)
        s.type(CODE)
        s.keys("Enter")
        return s.wait_for("[Q]uit game")

    def test_a_campaign_loaded_a_fight_a_save_and_a_quit(self):
        write_save(self.folder, "START", **CAMPAIGN)
        started = file_bytes(os.path.join(self.folder, "START.OXL"))
        with WineSession(CRISIS_EXE, check=True, folder=self.folder) as s:
            rows = self.load(s, "START")
            text = "\n".join(row.rstrip() for row in rows)
            self.assertIn("Nova's Stats...    Level 0", text)
            self.assertIn("Shields 29999/30000", text)
            self.assertIn("Your verification code is " + CODE, text)
            hail = [index for index, row in enumerate(rows) if "is hailing us!!!" in row][-1]
            self.assertEqual(rows[hail][:9], "Captian, ")
            self.assertEqual(s.colours()[hail][:9], [14] * 9, "the hail in yellow")
            self.assertEqual(s.cursor(), (hail + 7, 0), "the cursor under the menu")

            s.keys("s")
            s.wait_for(SAVE_PROMPT)
            s.type("CAMP")
            s.keys("Enter")
            saved = os.path.join(self.folder, "CAMP.OXL")
            s.wait_until(lambda: os.path.exists(saved), "the saved file")
            self.assertEqual(file_bytes(saved), started, "the campaign as it was loaded")

            s.wait_for("Press any key to continue.")  # the enemy's report
            s.keys("x")
            rows = s.wait_for("[F]ire Phasers")
            self.assertEqual(s.colours()[row_of(rows, "[F]ire Phasers")][:14], [14] * 14)
            s.keys("f")
            rows = s.wait_for("You destroy")
            shot = [row for row in rows if row.startswith("You destroy")][-1]
            self.assertRegex(shot.rstrip(), r"^You destroy \d+ deflector shields\.$")
            s.keys("x")
            s.wait_for("[Q]uit game")
            s.keys("q")
            self.assert_given_back(s, 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["CAMP.OXL", "START.OXL"])

    def test_every_key_arrives_as_its_dos_bytes(self):
        cases = []
        for table in (FUNCTION_KEYS, EDITING_KEYS):
            for key, (plain, shift, ctrl, alt) in table.items():
                if key in LOST_BY_WINE:
                    continue
                name = TMUX_NAMES.get(key, key)
                cases += [(name, [0, plain]), ("S-" + name, [0, shift]),
                          ("C-" + name, [0, ctrl]), ("M-" + name, [0, alt])]
        cases += [("M-" + key, [0, code]) for key, code in ALT_LETTERS.items()]
        cases += [("BTab", [0, 15]), ("Enter", [13]), ("BSpace", [8]), ("Tab", [9]),
                  ("Escape", [27]), ("C-s", [19]), ("C-q", [17]), ("C-a", [1]), ("C-v", [22]),
                  ("a", [97]), ("Z", [90]), ("5", [53]), ("Space", [32])]
        typed = [("é", [130]), ("ë", [137]), ("£", [156]), ("ü", [129])]
        log = os.path.join(self.folder, "keys.log")
        with WineSession(CONSOLE_PROBE, args=["keys", "keys.log"], folder=self.folder) as s:
            s.wait_for("console_probe", timeout=BOOT)
            for name, _ in cases + typed:
                if (name, _) in typed:
                    s.type(name)
                else:
                    s.keys(name)
                s.type("~")
            expected = [value for _, codes in cases + typed for value in codes + [MARK]]
            s.wait_until(lambda: len(read_log(log)) >= len(expected), "every key's bytes", timeout=60)
            got = read_log(log)
        position = 0
        for name, codes in cases + typed:
            with self.subTest(name):
                actual = got[position:position + len(codes) + 1]
                self.assertEqual(actual, codes + [MARK])
            if actual != codes + [MARK]:
                break  # the rest would be out of step
            position += len(codes) + 1
        self.assertEqual(got[position:], [])

    def test_ctrl_c_ends_the_game_and_gives_the_console_back(self):
        with WineSession(CRISIS_EXE, check=True, folder=self.folder) as s:
            s.wait_for(TITLE_PROMPT, timeout=BOOT)
            # Typed into Wine's console in a terminal, Ctrl-C is lost; a real console sends its
            # Ctrl-C event, which the check sends here.
            s.command("ctrl-c")
            self.assert_given_back(s, CONTROL_C_EXIT)

    def test_ctrl_break_and_the_window_closed_end_the_game_and_give_the_console_back(self):
        for key in ("1", "2"):
            with self.subTest(key), WineSession(CONSOLE_PROBE, args=["act"], check=True) as s:
                s.wait_for("console_probe", timeout=BOOT)
                s.keys(key)
                self.assert_given_back(s, CONTROL_C_EXIT)

    def test_a_crash_gives_the_console_back_before_it_takes_its_course(self):
        # An access violation, abort, and an exception nobody catches (which aborts).
        # Wine's crash reporter writes its report into the console after an access violation.
        for key, status in (("3", 0xC0000005), ("4", 3), ("5", 3)):
            with self.subTest(key), WineSession(CONSOLE_PROBE, args=["act"], check=True) as s:
                s.wait_for("console_probe", timeout=BOOT)
                s.keys(key)
                self.assert_given_back(s, status, written_after=key == "3")

    def test_the_window_size_is_followed(self):
        with WineSession(CRISIS_EXE, check=True, folder=self.folder) as s:
            s.wait_for(TITLE_PROMPT, timeout=BOOT)
            # Wine's window keeps its size when the terminal's changes: the check sets it
            # through the console API, as a player's resize of a real console window does.
            s.command("size 60 20")
            s.wait_for(TOO_SMALL)
            self.assertIn("It is now 60 by 20.", " ".join(r.rstrip() for r in s.rows()))
            s.keys("x")  # taken, not played, while the screen cannot be shown
            s.command("size 80 25")
            rows = s.wait_for(TITLE_PROMPT)
            self.assertNotIn(TOO_SMALL, "\n".join(rows))
            self.assertEqual(rows[18].rstrip(), "  The Federation's last hope is a Crisis type spaceship.")
            self.assertNotIn(LOAD_QUESTION, "\n".join(rows))
            s.keys("x")
            s.wait_for(LOAD_QUESTION)
            s.keys("n")
            s.wait_for("What is your first name?")
            s.command("ctrl-c")
            self.assert_given_back(s, CONTROL_C_EXIT)

    def test_the_console_api_path_reads_back_through_the_console(self):
        """The console session's own tests, which need a console: in Wine's, in the pane."""
        output = os.path.join(self.folder, "console_tests.xml")
        program = os.environ["CRISIS_CONSOLE_TESTS"]
        with WineSession(program, args=["--gtest_output=xml:console_tests.xml"], folder=self.folder) as s:
            status = s.wait_exit(timeout=120)
            self.assertTrue(os.path.exists(output), s.text())
            with open(output) as file:
                report = file.read()
        self.assertEqual(status, 0, report)
        self.assertIsNotNone(re.search(r'tests="[1-9]\d*" failures="0"', report), report)


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path) as log:
        return [int(value) for value in log.read().split()]


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL, wine.WINE)
