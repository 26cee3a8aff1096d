"""Every way a signal ends the game in the real terminal: the shell sees 128 + the signal and
the terminal is left as it was found, even inside a load of an endless file or with a terminal
that has stopped reading."""

import fcntl
import os
import pty
import signal
import struct
import subprocess
import termios
import time
import unittest

from crisis_tmux import CRISIS, CrisisSession, require_tmux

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


class BlockedOutput(unittest.TestCase):
    """A terminal whose reader has stopped: the game's writes block, and SIGTERM still ends it."""

    def test_sigterm_ends_the_game_while_its_output_is_blocked(self):
        if _WRITE_SYSCALL is None:
            self.fail("no write(2) number known for %s: add it to _WRITE_SYSCALL" % os.uname().machine)
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        settings = termios.tcgetattr(slave)
        # Fill the terminal's buffer, as output a reader never took would: the master is never
        # read, so the game's first write blocks.
        filler = os.open(os.ttyname(slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
        try:
            while True:
                os.write(filler, b"x" * 4096)
        except BlockingIOError:
            pass
        finally:
            os.close(filler)

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        environment = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        game = subprocess.Popen([CRISIS], stdin=slave, stdout=slave, stderr=slave,
                                preexec_fn=own_terminal, env=environment)
        self.addCleanup(lambda: game.poll() is None and game.kill())
        deadline = time.monotonic() + 10
        while not _blocked_in_write(game.pid):
            self.assertLess(time.monotonic(), deadline, "the game never blocked on its output")
            self.assertIsNone(game.poll(), "the game ended by itself")
            time.sleep(0.02)
        game.send_signal(signal.SIGTERM)
        sent = time.monotonic()
        try:
            status = game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("SIGTERM did not end a game whose output is blocked")
        self.assertLess(time.monotonic() - sent, PROMPT_END)
        self.assertEqual(status, -signal.SIGTERM, "the shell sees 143")
        self.assertEqual(termios.tcgetattr(slave), settings, "the terminal's modes are restored")


class GoneOutput(unittest.TestCase):
    """A terminal for output that has gone (its other side closed, so every write fails with
    EIO) while the keyboard's terminal is still there: the game ends as a hang-up does."""

    def test_the_game_ends_when_its_output_terminal_has_gone(self):
        keyboard, keyboard_slave = pty.openpty()
        screen, screen_slave = pty.openpty()
        self.addCleanup(os.close, keyboard)
        self.addCleanup(os.close, keyboard_slave)
        for fd in (keyboard_slave, screen_slave):
            fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        settings = termios.tcgetattr(keyboard_slave)

        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        environment = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        game = subprocess.Popen([CRISIS], stdin=keyboard_slave, stdout=screen_slave,
                                stderr=subprocess.DEVNULL, preexec_fn=own_terminal,
                                env=environment)
        self.addCleanup(lambda: game.poll() is None and game.kill())
        os.close(screen_slave)
        shown = b""
        deadline = time.monotonic() + 10
        while TITLE_PROMPT.encode() not in shown:
            self.assertLess(time.monotonic(), deadline, "the title never came: %r" % shown)
            shown += os.read(screen, 65536)
        os.close(screen)
        os.write(keyboard, b"x")  # the next screen is drawn, and cannot be
        try:
            status = game.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the game went on with its output gone")
        self.assertEqual(status, -signal.SIGHUP, "the shell sees 129")
        self.assertEqual(termios.tcgetattr(keyboard_slave), settings,
                         "the keyboard's terminal is left as it was found")


_WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64}.get(os.uname().machine)


def _blocked_in_write(pid):
    """Whether the process waits inside write(2), as /proc/PID/syscall shows."""
    try:
        with open("/proc/%d/syscall" % pid) as file:
            call = file.read().split()
    except OSError:
        return False
    return bool(call) and call[0] == str(_WRITE_SYSCALL)


if __name__ == "__main__":
    unittest.main()
