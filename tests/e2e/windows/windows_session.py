"""Windows programs in Wine's console, shown in a real terminal: tmux on a private socket, as the
terminal's tests drive crisis (crisis_tmux), with the pane's `isig` off first (Wine's console
leaves it on, and a Ctrl-C would end the pane's job from under Wine) and the prefix's
wineserver ended when the session closes.

The built programs come from the build (CMake names them in the environment): crisis.exe, the
console probe (the console device showing its keys, or acting as a test asks) and the console
check (a parent that runs a program in its console and notes the console's state before and
after, and carries out the commands a test leaves it).
"""

import itertools
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.dirname(HERE)
sys.path.insert(0, E2E)

import crisis_tmux  # noqa: E402
import requirements  # noqa: E402
import wine  # noqa: E402

CRISIS_EXE = os.environ.get("CRISIS_EXE", "")
CONSOLE_PROBE = os.environ.get("CONSOLE_PROBE", "")
CONSOLE_CHECK = os.environ.get("CONSOLE_CHECK", "")

# What Windows gives a process that Ctrl-C, Ctrl-Break or a closed window ends, and what Wine
# hands the shell of it (the low byte).
CONTROL_C_EXIT = 0xC000013A
_counter = itertools.count()


# crisis.exe's plain runs take this long at the most, Wine's first start of a prefix included.
PLAIN_TIMEOUT = 120
# Where crisis.exe's closing words send a player for the manual.
WINDOWS_MANUAL = "how-to-play.txt and README.txt, beside crisis.exe"


def plain_environment(extra=None):
    """The variables crisis.exe's plain runs have. This machine has no sound card, and Wine's
    ALSA driver writes its complaints to the standard error a Windows program shares under
    Wine: without the driver waveOut finds no device, as on a Windows without sound, and the
    program's standard error is its own."""
    return wine.environment(extra=dict({"WINEDLLOVERRIDES": "mscoree,mshtml=;winealsa.drv="},
                                       **(extra or {})))


def run(folder, arguments, stdin=None, env=None):
    """crisis.exe in the folder, its keys from the file `stdin`: its status, output and errors."""
    with open(stdin or os.devnull, "rb") as keys:
        result = subprocess.run(["wine", CRISIS_EXE, *arguments], cwd=folder, stdin=keys,
                                capture_output=True, timeout=PLAIN_TIMEOUT,
                                env=env or plain_environment())
    return result.returncode, result.stdout, result.stderr


class InWine(unittest.TestCase):
    """Tests of crisis.exe's plain runs, each in a fresh folder; one wineserver for the class."""

    @classmethod
    def setUpClass(cls):
        if wine.WINE.present():
            wine.start_server(plain_environment())

    @classmethod
    def tearDownClass(cls):
        if wine.WINE.present():
            wine.end_server(plain_environment())

    def setUp(self):
        wine.WINE.require(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-windows-%s-" % type(self).__name__.lower())
        self.addCleanup(shutil.rmtree, self.folder, True)


def require(test_case):
    requirements.TERMINAL.require(test_case)
    wine.WINE.require(test_case)


class WineSession(crisis_tmux.CrisisSession):
    """One Windows program in Wine's console in one tmux window; use as a context manager.

    With check=True the program runs under the console check: report() gives the console's
    state before and after it and its exit status, and command() hands the check a command."""

    def __init__(self, program, args=(), width=80, height=25, check=False, folder=None):
        self.width = width
        self.height = height
        self.socket = "crisis-wine-%d-%d" % (os.getpid(), next(_counter))
        self._own_folder = folder is None
        self.folder = folder or tempfile.mkdtemp(prefix="crisis-e2e-windows-")
        self._control = tempfile.mkdtemp(prefix="crisis-e2e-ctl-")
        self.status_file = os.path.join(self._control, "status")
        self.stty_file = os.path.join(self._control, "stty")
        self.stops_file = os.path.join(self._control, "stops")
        self.report_file = os.path.join(self._control, "report")
        self.command_file = os.path.join(self.folder, "console-check-command")
        self.variables = wine.environment(extra={"TERM": "tmux-256color", "PYTHONCOERCECLOCALE": "0"})
        command = ["wine"]
        if check:
            command += [CONSOLE_CHECK, self.report_file, self.command_file]
        command += [program] + list(args)
        job = [sys.executable, os.path.join(E2E, "job_shell.py"), self.status_file, self.stty_file,
               self.stops_file] + command
        # The job shell notes the terminal's settings once isig is off, so "before" and "after"
        # compare what Wine's console found with what it left.
        shell = "stty -isig && exec " + " ".join(_quote(part) for part in job)
        self._tmux("new-session", "-d", "-x", str(width), "-y", str(height), "-c", self.folder,
                   "env", *["%s=%s" % item for item in sorted(self.variables.items())
                            if item[0] in _PASSED], "sh", "-c", shell)

    def close(self):
        self._tmux("kill-server", check=False)
        wine.end_server(self.variables)
        shutil.rmtree(self._control, ignore_errors=True)
        if self._own_folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def command(self, text, timeout=crisis_tmux.DEFAULT_TIMEOUT):
        """Hands the console check a command and waits until it has taken it."""
        with open(self.command_file + ".new", "w") as file:
            file.write(text + "\n")
        os.replace(self.command_file + ".new", self.command_file)
        self.wait_until(lambda: not os.path.exists(self.command_file), "the command %r taken" % text,
                        timeout)

    def terminal_settings_once_wine_has_ended(self, timeout=60):
        """The pane's terminal settings (`stty -g`) once every program of the prefix has ended."""
        subprocess.run(["wineserver", "-w"], env=self.variables, timeout=timeout)
        tty = self._tmux("display-message", "-p", "-t", "0", "#{pane_tty}").strip()
        with open(tty) as terminal:
            return subprocess.run(["stty", "-g"], stdin=terminal, capture_output=True, text=True,
                                  check=True).stdout.strip()

    def report(self, timeout=crisis_tmux.DEFAULT_TIMEOUT):
        """The console check's report: {"before": ..., "after": ..., "status": N}."""
        self.wait_until(lambda: os.path.exists(self.report_file), "the console check's report", timeout)
        deadline = time.monotonic() + timeout
        while True:
            with open(self.report_file) as file:
                lines = file.read().splitlines()
            if len(lines) == 3 or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        fields = dict(line.split(": ", 1) for line in lines)
        fields["status"] = int(fields["status"])
        return fields


# The variables the pane's program gets: Wine's and the terminal's, nothing of the test run's.
_PASSED = {"HOME", "PATH", "USER", "WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "LANG", "LC_ALL",
           "TERM", "PYTHONCOERCECLOCALE", "TMPDIR"}


def _quote(text):
    return "'" + text.replace("'", "'\\''") + "'"
