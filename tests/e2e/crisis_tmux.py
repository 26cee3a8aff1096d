"""Drives the built crisis (or keyprobe) in a real terminal: tmux on a private socket.

Every session runs in a temporary folder of its own, so tests can run side by side and their
saved games never meet. Waits poll capture-pane with timeouts instead of sleeping blindly.
"""

import itertools
import os
import re
import signal
import shutil
import subprocess
import sys
import tempfile
import time

import requirements

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CRISIS = os.environ.get("CRISIS_BINARY", os.path.join(ROOT, "build", "test", "crisis"))
# Where the program sends a player for its manual: the page built beside it, or the installed one.
_MANUAL_PAGE = os.path.join(os.path.dirname(os.path.realpath(CRISIS)), "crisis.6.gz")
MANUAL = "man -l " + _MANUAL_PAGE if os.path.exists(_MANUAL_PAGE) else "man 6 crisis"
KEYPROBE = os.environ.get("KEYPROBE_BINARY", os.path.join(ROOT, "build", "test", "tests", "keyprobe"))

DEFAULT_TIMEOUT = 10.0

# The game's sixteen text colours as the terminal shows them, back to their numbers.
_PALETTE_256 = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
_FROM_256 = {entry: colour for colour, entry in enumerate(_PALETTE_256)}
_FROM_ANSI = {entry: colour for colour, entry in enumerate(_ANSI)}

_counter = itertools.count()
_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def require_tmux(test_case):
    requirements.TERMINAL.require(test_case)


class CrisisSession:
    """One program in one tmux window. Use as a context manager."""

    def __init__(self, width=80, height=25, program=None, args=(), term="tmux-256color",
                 folder=None, env=None):
        self.width = width
        self.height = height
        self.socket = "crisis-e2e-%d-%d" % (os.getpid(), next(_counter))
        self._own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="crisis-e2e-")
        self._control = tempfile.mkdtemp(prefix="crisis-e2e-ctl-")
        self.status_file = os.path.join(self._control, "status")
        self.stty_file = os.path.join(self._control, "stty")
        command = [program or CRISIS] + list(args)
        # The shell script is Python, which would otherwise set LC_CTYPE=C.UTF-8 for the program
        # wherever the locale named is not installed.
        variables = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TERM": term, "PYTHONCOERCECLOCALE": "0"}
        variables.update(env or {})
        self.stops_file = os.path.join(self._control, "stops")
        # The program runs as a shell's foreground job; its status and the terminal's modes are
        # written down when it ends.
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", self.folder,
                   "env", *["%s=%s" % item for item in variables.items()],
                   sys.executable, os.path.join(HERE, "job_shell.py"),
                   self.status_file, self.stty_file, self.stops_file, *command)

    # -- plumbing ----------------------------------------------------------------------

    def _tmux(self, *arguments, check=True):
        result = subprocess.run(["tmux", "-u", "-f", "/dev/null", "-L", self.socket] + list(arguments),
                                capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s failed: %s" % (arguments[0], result.stderr.strip()))
        return result.stdout

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        self._tmux("kill-server", check=False)
        shutil.rmtree(self._control, ignore_errors=True)
        if self._own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    # -- input -------------------------------------------------------------------------

    def keys(self, *names):
        """tmux key names: "Enter", "F1", "C-c", "M-x", "Up", or plain characters."""
        self._tmux("send-keys", "-t", "0", *names)

    def type(self, text):
        # tmux takes an argument ending in ";" for its command separator; "\\;" is a literal one.
        # "--" ends the options, so a text starting with "-" (a random code may) is typed too.
        if text.endswith(";"):
            text = text[:-1] + "\\;"
        self._tmux("send-keys", "-t", "0", "-l", "--", text)

    def send_bytes(self, data):
        """Raw bytes as the terminal would pass them on, escape sequences and all."""
        self._tmux("send-keys", "-t", "0", "-H", *["%02x" % byte for byte in data])

    def resize(self, width, height):
        self._tmux("resize-window", "-t", "0", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def pid(self):
        """The process running in the pane: the shell script, whose child is the program."""
        shell = int(self._tmux("display-message", "-p", "-t", "0", "#{pane_pid}").strip())
        children = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True, text=True).stdout.split()
        return int(children[0]) if children else shell

    def signal(self, signal_number):
        os.kill(self.pid(), signal_number)

    def stops(self):
        """How many times the program has been stopped (Ctrl-Z)."""
        return int(_read(self.stops_file)) if os.path.exists(self.stops_file) else 0

    def resume(self):
        """Brings a stopped program back to the foreground, as "fg" does."""
        shell = int(self._tmux("display-message", "-p", "-t", "0", "#{pane_pid}").strip())
        os.kill(shell, signal.SIGUSR1)

    # -- output ------------------------------------------------------------------------

    def record_output(self):
        """From now on the bytes the program writes go to a file; gives its path."""
        path = os.path.join(self._control, "output")
        open(path, "wb").close()
        self._tmux("pipe-pane", "-o", "-t", "0", "cat >> %s" % path)
        return path

    def rows(self):
        text = self._tmux("capture-pane", "-p", "-N", "-t", "0")
        lines = text.split("\n")[: self.height]
        lines += [""] * (self.height - len(lines))
        return [line.ljust(self.width)[: self.width] for line in lines]

    def text(self):
        return "\n".join(row.rstrip() for row in self.rows())

    def cursor(self):
        """(row, column), counted from 0."""
        out = self._tmux("display-message", "-p", "-t", "0", "#{cursor_y} #{cursor_x}").split()
        return int(out[0]), int(out[1])

    def colours(self):
        """The text colour (0-15) of every cell, row by row; None where no colour was set."""
        text = self._tmux("capture-pane", "-p", "-e", "-N", "-t", "0")
        grid = []
        # tmux writes an attribute only where it changes, so a colour runs on across lines.
        colour, bold = None, False
        for line in text.split("\n")[: self.height]:
            row, position = [], 0
            while position < len(line):
                match = _SGR.match(line, position)
                if match:
                    colour, bold = _apply_sgr(match.group(1), colour, bold)
                    position = match.end()
                    continue
                row.append(colour)
                position += 1
            grid.append(row + [None] * (self.width - len(row)))
        while len(grid) < self.height:
            grid.append([None] * self.width)
        return grid

    def colour_at(self, row, column):
        return self.colours()[row][column]

    def wait_for(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until text appears on the screen; gives the rows."""
        deadline = time.monotonic() + timeout
        while True:
            rows = self.rows()
            if any(text in row for row in rows) or text in "\n".join(r.rstrip() for r in rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError("%r did not appear within %.0f s; the screen:\n%s"
                                     % (text, timeout, "\n".join(r.rstrip() for r in rows)))
            time.sleep(0.05)

    def wait_for_wrapped(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits until a line longer than the window shows, wrapped at its width."""
        self.wait_until(lambda: text in "".join(self.rows()), repr(text) + " shown", timeout)

    def wait_until(self, predicate, what, timeout=DEFAULT_TIMEOUT):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise AssertionError("%s did not happen within %.0f s; the screen:\n%s"
                                     % (what, timeout, self.text()))
            time.sleep(0.05)

    def exited(self):
        return os.path.exists(self.status_file)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The program's exit status, as the shell saw it."""
        self.wait_until(self.exited, "the program's exit", timeout)
        return int(_read(self.status_file))

    def terminal_settings(self):
        """The terminal's settings (`stty -g`) before the program started and after it ended."""
        return (_read(self.stty_file + ".before").strip(), _read(self.stty_file + ".after").strip())

    def terminal_modes(self):
        """The flags stty reports once the program has ended, e.g. {"echo", "icanon", "-ixon"}."""
        return set(_read(self.stty_file).split())


def _read(path):
    with open(path) as file:
        return file.read()


def _apply_sgr(parameters, colour, bold):
    values = [int(v) if v else 0 for v in re.split("[;:]", parameters)] if parameters else [0]
    index = 0
    while index < len(values):
        value = values[index]
        if value == 0:
            colour, bold = None, False
        elif value == 1:
            bold = True
            if colour is not None and colour < 8:
                colour += 8
        elif value == 22:
            bold = False
        elif 30 <= value <= 37:
            colour = _FROM_ANSI.get(value - 30 + (8 if bold else 0))
        elif 90 <= value <= 97:
            colour = _FROM_ANSI.get(value - 90 + 8)
        elif value == 39:
            colour = None
        elif value == 38 and index + 2 < len(values) and values[index + 1] == 5:
            entry = values[index + 2]
            colour = _FROM_256.get(entry, _FROM_ANSI.get(entry))
            index += 2
        elif value == 48 and index + 2 < len(values) and values[index + 1] == 5:
            index += 2
        index += 1
    return colour, bold


def start_new_campaign(s, first="Anna", ship="Nova"):
    """From the title to a new campaign's verification code: the screen's rows there."""
    s.wait_for("Press any key to continue")
    s.keys("x")
    s.wait_for("Do you wish to load a saved game?")
    s.keys("n")
    s.wait_for("What is your first name?")
    s.type(first)
    s.keys("Enter")
    s.wait_for("[No {The} in front of the name]")
    s.type(ship)
    s.keys("Enter")
    return s.wait_for("Your verification code is")


def write_save(folder, name, first="Anna", ship="Nova", score=120, experience=-15, level=1,
               max_shields=95, shields=95, weapon=21, torpedoes=9, code="AbC12"):
    """A saved game in the game's own format, for tests that need a campaign under way."""
    values = [first, ship, score, experience, level, max_shields, shields, weapon, torpedoes, code]
    data = b"".join(str(v).encode("latin-1") + b"\r\n" for v in values) + b" " * 140
    with open(os.path.join(folder, name + ".OXL"), "wb") as file:
        file.write(data)
