"""The real terminal's output stopped or gone, on terminals of the test's own (no tmux): a
terminal that has stopped reading does not hold the end a signal asks for, and one that has gone
ends the game as a hang-up does."""

import fcntl
import os
import pty
import signal
import struct
import subprocess
import termios
import time
import unittest

import requirements
from crisis_tmux import CRISIS

TITLE_PROMPT = "Press any key to continue"
# Within a second: the game looks at the signal every tenth of a second at most.
PROMPT_END = 1.0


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
    requirements.main()
