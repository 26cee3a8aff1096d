"""The real terminal: start-up, the load question, the ways out, sizes, and no terminal."""

import os
import pty
import re
import signal
import subprocess
import time
import unittest

import requirements
from crisis_tmux import CRISIS, CrisisSession, require_tmux, write_save

TITLE_PROMPT = "Press any key to continue"
LOAD_QUESTION = "Do you wish to load a saved game? "


HAIL = re.compile(r"^Captian, .* is hailing us!!!")
# tmux-256color's smcup, which the game writes each time it takes the screen.
ALTERNATE_SCREEN = b"\x1b[?1049h"


def _read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def load_campaign(session, code="AbC12", **values):
    """Loads a campaign written for the test, up to the code check."""
    write_save(session.folder, "TEST", code=code, **values)
    session.wait_for(TITLE_PROMPT)
    session.keys("x")
    session.wait_for(LOAD_QUESTION.rstrip())
    session.keys("y")
    session.wait_for("What is the file name of the saved game?")
    session.type("TEST")
    session.keys("Enter")
    session.wait_for("Enter your verification code!")


def process_state(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


class StartUp(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_the_title_then_the_load_question_in_green(self):
        with CrisisSession() as s:
            s.wait_for(TITLE_PROMPT)
            s.keys("x")
            rows = s.wait_for(LOAD_QUESTION.rstrip())
            self.assertEqual(rows[0].rstrip(), LOAD_QUESTION.rstrip())
            self.assertEqual(s.colour_at(0, 0), 2)
            self.assertEqual(s.cursor(), (0, len(LOAD_QUESTION)))


    def test_only_y_loads_an_extended_key_starts_a_new_campaign(self):
        # Up is 0 then 72 ("H"): the 0 ends the title's pause, 72 answers the load question,
        # and the name question after it types no "H".
        for name, keys in (("up arrow", ["Up"]), ("n", ["n"]), ("enter", ["Enter"])):
            with self.subTest(name), CrisisSession() as s:
                s.wait_for(TITLE_PROMPT)
                s.keys(*keys)
                if name != "up arrow":
                    s.wait_for(LOAD_QUESTION.rstrip())
                    s.keys(*keys)
                rows = s.wait_for("What is your first name?")
                self.assertEqual(rows[1].rstrip(), "What is your first name?")
                self.assertEqual(s.cursor(), (1, len("What is your first name? ")))
                self.assertEqual(s.colour_at(1, 0), 9)


class WaysOut(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def assert_terminal_given_back(self, session):
        modes = session.terminal_modes()
        for mode in ("echo", "icanon", "isig", "icrnl", "ixon", "opost"):
            self.assertIn(mode, modes, "stty after the game: %s" % sorted(modes))
        text = session.text()
        self.assertNotIn(TITLE_PROMPT, text, "the alternate screen was left")

    def test_signals_end_the_game_with_the_shells_status(self):
        cases = [
            ("ctrl-c", lambda s: s.keys("C-c"), 130),
            ("ctrl-backslash", lambda s: s.keys("C-\\"), 131),
            ("sigterm", lambda s: s.signal(signal.SIGTERM), 143),
            ("sighup", lambda s: s.signal(signal.SIGHUP), 129),
        ]
        for name, send, status in cases:
            with self.subTest(name), CrisisSession() as s:
                s.wait_for(TITLE_PROMPT)
                send(s)
                self.assertEqual(s.wait_exit(), status)
                self.assert_terminal_given_back(s)

    def test_ctrl_c_at_the_load_question(self):
        with CrisisSession() as s:
            s.wait_for(TITLE_PROMPT)
            s.keys("x")
            s.wait_for(LOAD_QUESTION.rstrip())
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 130)
            self.assert_terminal_given_back(s)

    def test_ctrl_z_suspends_and_the_screen_returns_on_resume(self):
        with CrisisSession() as s:
            s.wait_for(TITLE_PROMPT)
            pid = s.pid()
            s.keys("C-z")
            s.wait_until(lambda: s.stops() == 1 and process_state(pid) == "T", "the stop")
            s.wait_until(lambda: TITLE_PROMPT not in s.text(), "the main screen while stopped")
            output = s.record_output()
            s.resume()
            s.wait_for(TITLE_PROMPT)
            s.keys("x")
            s.wait_for(LOAD_QUESTION.rstrip())
            # The resume enters the game's screen once: one alternate screen, one title drawn.
            s.wait_until(lambda: LOAD_QUESTION.encode() in _read_bytes(output), "the recording")
            written = _read_bytes(output)
            self.assertEqual(written.count(ALTERNATE_SCREEN), 1, written[:120])
            self.assertEqual(written.count(TITLE_PROMPT.encode()), 1, written[:120])

    def test_the_games_own_ends_clear_the_screen_and_give_status_0(self):
        for name, code, key in (("quit at the hail", "AbC12", "q"),
                                ("wrong code after a load", "abc12", None)):
            with self.subTest(name), CrisisSession() as s:
                load_campaign(s, level=0)
                s.type(code)
                s.keys("Enter")
                if key:
                    s.wait_for("[Q]uit game")
                    s.keys(key)
                self.assertEqual(s.wait_exit(), 0)
                self.assert_terminal_given_back(s)

    def test_a_terminal_type_that_cannot_show_the_game_is_named(self):
        cases = [
            ("no-such-terminal", "(TERM is no-such-terminal, which this system does not know)"),
            ("dumb", "(TERM is dumb)"),
            ("", "(TERM is not set)"),
        ]
        for term, reason in cases:
            with self.subTest(term), CrisisSession(term=term) as s:
                self.assertEqual(s.wait_exit(), 1)
                message = ("crisis needs a terminal that can move its cursor %s; crisis --plain"
                           " plays without one." % reason)
                # The message is longer than a row: the pane wraps it.
                s.wait_until(lambda: message in "".join(s.rows()), "the message")


class TerminalKinds(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_eight_colour_terminals_show_bright_colours_as_bold(self):
        with CrisisSession() as rich, CrisisSession(term="screen") as plain:
            rich.wait_for(TITLE_PROMPT)
            plain.wait_for(TITLE_PROMPT)
            self.assertEqual(plain.rows(), rich.rows())
            shown = [(r, c) for r, row in enumerate(rich.rows()) for c, ch in enumerate(row) if ch != " "]
            rich_colours, plain_colours = rich.colours(), plain.colours()
            for row, column in shown:
                self.assertEqual(plain_colours[row][column], rich_colours[row][column], (row, column))

    def test_terminals_that_erase_and_that_do_not_show_the_same_fight_screens(self):
        # xterm's description erases rows in the background in force, tmux's does not: both
        # show each turn's fight screen alone, with nothing left of the status, shop and hail.
        for term in ("xterm-256color", "tmux-256color"):
            with self.subTest(term=term), CrisisSession(term=term) as s:
                load_campaign(s, level=3, score=5000, weapon=30000, torpedoes=2)
                s.type("AbC12")
                for start in ("Enter", "x"):
                    s.keys(start)
                    s.wait_for("Q to QUIT")
                    s.keys("q")
                    s.wait_for("[Q]uit game")
                    s.keys("a")
                    s.wait_for("Press any key to continue.")
                    s.keys("x")
                    s.wait_for("[R]etreat!")
                    s.keys("f")
                    rows = [row.rstrip() for row in s.wait_for("You destroy")]
                    self.assertEqual(rows[:9], ["", "Your sheilds 95", rows[2], "", "Do you wish to...",
                                                "[L]aunch Photons", "[F]ire Phasers", "[R]etreat!",
                                                rows[8]])
                    self.assertRegex(rows[2], r"^His shields \d+$")
                    self.assertRegex(rows[8], r"^You destroy \d+ deflector shields\.$")
                    self.assertEqual(rows[9:], [""] * 16)

    def test_without_utf8_box_drawing_becomes_plain_ascii(self):
        with CrisisSession(env={"LANG": "C", "LC_ALL": "C"}) as s:
            rows = s.wait_for(TITLE_PROMPT)
            self.assertTrue(rows[0].startswith("+-----"), rows[0])
            self.assertTrue(all(ch < "\x7f" for row in rows for ch in row))


class HostileBytes(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_control_bytes_from_a_file_show_as_glyphs(self):
        # Escape, bell and backspace in a saved ship name: drawn as their code page 437 glyphs,
        # never sent to the terminal as codes.
        with CrisisSession() as s:
            load_campaign(s, ship="\x1b[2J\x1b]0;x\x07\x08\x9bEvil", level=0)
            s.type("AbC12")
            s.keys("Enter")
            rows = s.wait_for("s Stats...")
            self.assertEqual(rows[0].rstrip(), "\u2190[2J\u2190]0;x\u2022\u25d8\u00a2Evil's Stats...    Level 0")
            self.assertEqual(s.colour_at(0, 0), 9)


class Sizes(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_80x24_shows_the_rows_that_hold_the_cursor(self):
        with CrisisSession() as tall, CrisisSession(height=24) as short:
            tall_rows = tall.wait_for(TITLE_PROMPT)
            short_rows = short.wait_for(TITLE_PROMPT)
            # The title leaves the cursor on row 23, so rows 1 to 24 are shown.
            self.assertEqual(short_rows, tall_rows[:24])
            self.assertEqual(short.cursor(), tall.cursor())

    def test_80x24_follows_the_cursor_to_the_last_row(self):
        with CrisisSession() as tall, CrisisSession(height=24) as short:
            for s in (tall, short):
                load_campaign(s, level=0)
                s.type("AbC12")
                s.keys("Enter")
                s.wait_for("[Q]uit game")
                s.keys("x", "x")  # each shows the menu again: 27 lines scroll the screen
                s.wait_until(lambda: s.text().count("[Q]uit game") == 3, "the menu three times")

            def normalised(rows):
                return [HAIL.sub("Captian, X is hailing us!!!", row.rstrip()) for row in rows]

            self.assertEqual(tall.cursor(), (24, 0))
            self.assertEqual(short.cursor(), (23, 0))
            self.assertEqual(normalised(short.rows()), normalised(tall.rows()[1:]))
            self.assertEqual(short.rows()[0].rstrip(), "Your shields are up.")

    def test_a_small_terminal_shows_how_to_fix_it_and_the_screen_comes_back(self):
        with CrisisSession() as reference, CrisisSession(width=60, height=20) as s:
            expected = reference.wait_for(TITLE_PROMPT)
            s.wait_for("at least 80 columns by 24 lines")
            self.assertIn("It is now 60 by 20", s.text().replace("\n", " "))
            self.assertIn("Ctrl-C", s.text())
            s.keys("x")  # taken from the terminal but not played
            s.resize(80, 25)
            s.wait_for(TITLE_PROMPT)
            self.assertEqual(s.rows(), expected)
            s.keys("y")
            s.wait_for(LOAD_QUESTION.rstrip())

    def test_a_resize_redraws(self):
        with CrisisSession(width=100, height=30) as s:
            s.wait_for(TITLE_PROMPT)
            s.resize(80, 25)
            s.wait_for(TITLE_PROMPT)
            s.resize(120, 40)
            rows = s.wait_for(TITLE_PROMPT)
            self.assertTrue(all(row[80:].strip() == "" for row in rows))


class NoTerminal(unittest.TestCase):
    def test_without_a_terminal_the_game_says_so_and_fails(self):
        for name, stdin in (("stdin not a tty", subprocess.DEVNULL), ("pipe", subprocess.PIPE)):
            with self.subTest(name):
                result = subprocess.run([CRISIS], stdin=stdin, capture_output=True, timeout=30)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stderr,
                                 b"crisis needs a terminal; crisis --plain plays without one.\n")
                self.assertEqual(result.stdout, b"")

    def test_a_terminal_without_a_type_is_named_on_standard_error(self):
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        variables = {name: value for name, value in os.environ.items() if name != "TERM"}
        try:
            result = subprocess.run([CRISIS], stdin=follower, stdout=follower, env=variables,
                                    stderr=subprocess.PIPE, timeout=30)
        finally:
            os.close(follower)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"crisis needs a terminal that can move its cursor (TERM is"
                                        b" not set); crisis --plain plays without one.\n")


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
