"""Plain text (crisis --plain) and the real terminal, through tmux: the line editor's erasing on
the pane, Ctrl-C giving the terminal back as it was found, and a plain stream's save that the
terminal loads and saves again byte for byte."""

import os
import shutil
import signal
import tempfile
import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux, write_save
from test_plain import LOAD_PROMPT, LOAD_QUESTION, SAVE_PROMPT, run_with_key_file


class InTheRealTerminal(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_backspace_erases_on_the_pane_and_ctrl_c_gives_the_terminal_back(self):
        with CrisisSession(program="true") as untouched:
            untouched.wait_exit()
            modes_before = untouched.terminal_modes()
        with CrisisSession(args=["--plain"], term="dumb") as s:
            s.wait_for("Press any key to continue")
            s.keys("x")
            s.wait_for(LOAD_QUESTION.rstrip())
            s.keys("n")
            s.wait_for("What is your first name?")
            s.type("aNNX")
            s.wait_for("What is your first name? aNNX")
            s.keys("BSpace")
            s.type("A")
            rows = s.wait_for("What is your first name? aNNA")
            self.assertIn("What is your first name? aNNA", [row.rstrip() for row in rows])
            self.assertNotIn("aNNX", s.text())
            s.keys("C-c")
            self.assertEqual(s.wait_exit(), 130)
            self.assertEqual(s.terminal_modes(), modes_before)


class SavesBetweenThem(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-plain-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_the_terminal_saves_a_plain_save_again_byte_for_byte(self):
        write_save(self.folder, "TEST", level=0, score=35, experience=-15, max_shields=95,
                   shields=90, weapon=21, torpedoes=4)
        # Loaded at the first level (no shop), saved at the hail; then the keys run out.
        status, _ = run_with_key_file(self.folder, b"xyTEST\nAbC12\nsplain\n")
        self.assertEqual(status, -signal.SIGHUP)
        with open(os.path.join(self.folder, "plain.OXL"), "rb") as file:
            saved = file.read()
        self.assert_the_terminal_saves_it_byte_for_byte("AbC12", saved)

    def assert_the_terminal_saves_it_byte_for_byte(self, code, saved):
        """The real terminal loads the plain stream's save and saves it again, unchanged."""
        with CrisisSession(folder=self.folder) as s:
            s.wait_for("Press any key to continue")
            s.keys("x")
            s.wait_for(LOAD_QUESTION.rstrip())
            s.keys("y")
            s.wait_for(LOAD_PROMPT)
            s.type("plain")
            s.keys("Enter")
            s.wait_for("Enter your verification code!")
            s.type(code)
            s.keys("Enter")
            s.wait_for("[Q]uit game")
            s.keys("s")
            s.wait_for(SAVE_PROMPT)
            s.type("terminal")
            s.keys("Enter")
            path = os.path.join(self.folder, "terminal.OXL")
            s.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) == len(saved),
                         "the terminal's save")
            with open(path, "rb") as file:
                self.assertEqual(file.read(), saved)



if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
