"""Every way a signal ends the game in the real terminal: the shell sees 128 + the signal and
the terminal is left as it was found, even inside a load of an endless file. (A terminal that
has stopped reading, or gone, is in test_output_endings.)"""

import os
import signal
import time
import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux

TITLE_PROMPT = "Press any key to continue"
LOAD_QUESTION = "Do you wish to load a saved game?"
LOAD_PROMPT = "What is the file name of the saved game?[No extension]"

# The signals whose default action ends a process; the crash signals among them restore the
# terminal in their handler, the others end the game from its own code.
ENDING_SIGNALS = [
    "SIGHUP", "SIGINT", "SIGQUIT", "SIGTERM", "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGALRM",
    "SIGVTALRM", "SIGPROF", "SIGXCPU", "SIGIO", "SIGPWR", "SIGSTKFLT",
    "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT", "SIGTRAP", "SIGSYS",
]
REAL_TIME = [("SIGRTMIN", signal.SIGRTMIN), ("SIGRTMIN+1", signal.SIGRTMIN + 1),
             ("SIGRTMAX", signal.SIGRTMAX)]
# Signals the game lives through.
SURVIVED_SIGNALS = ["SIGXFSZ", "SIGCHLD", "SIGURG", "SIGWINCH", "SIGCONT"]

# Within a second: the game looks at the signal every tenth of a second at most.
PROMPT_END = 1.0


def signal_cases():
    named = [(name, getattr(signal, name)) for name in ENDING_SIGNALS if hasattr(signal, name)]
    return named + REAL_TIME


class Signals(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def assert_terminal_as_found(self, session):
        before, after = session.terminal_settings()
        self.assertTrue(before)
        self.assertEqual(after, before, "stty -g before and after the game")
        self.assertNotIn(TITLE_PROMPT, session.text(), "the alternate screen was left")

    def test_every_ending_signal_ends_the_game_with_its_status(self):
        for name, number in signal_cases():
            with self.subTest(name), CrisisSession() as s:
                s.wait_for(TITLE_PROMPT)
                s.signal(number)
                self.assertEqual(s.wait_exit(), 128 + number)
                self.assert_terminal_as_found(s)

    def test_signals_the_game_lives_through(self):
        for name in SURVIVED_SIGNALS:
            with self.subTest(name), CrisisSession() as s:
                s.wait_for(TITLE_PROMPT)
                s.signal(getattr(signal, name))
                s.keys("x")
                s.wait_for(LOAD_QUESTION)
                self.assertFalse(s.exited())
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 130)
                self.assert_terminal_as_found(s)


class EndlessFiles(unittest.TestCase):
    """A load of a file that would take minutes to read ends at once on a signal."""

    def setUp(self):
        require_tmux(self)

    def test_a_signal_ends_the_load_of_a_huge_sparse_file(self):
        for name, number in (("SIGTERM", signal.SIGTERM), ("SIGHUP", signal.SIGHUP)):
            with self.subTest(name), CrisisSession() as s:
                with open(os.path.join(s.folder, "HUGE.OXL"), "wb") as file:
                    file.truncate(100 << 30)
                s.wait_for(TITLE_PROMPT)
                s.keys("x")
                s.wait_for(LOAD_QUESTION)
                s.keys("y")
                s.wait_for(LOAD_PROMPT)
                s.type("HUGE")
                s.keys("Enter")
                s.signal(number)
                sent = time.monotonic()
                s.wait_until(s.exited, "the end of the game", timeout=10)
                self.assertLess(time.monotonic() - sent, PROMPT_END)
                self.assertEqual(s.wait_exit(), 128 + number)
                before, after = s.terminal_settings()
                self.assertEqual(after, before)


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
