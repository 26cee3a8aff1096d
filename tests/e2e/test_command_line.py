"""The command line of the built program: --help, --version and a mistyped option, through
pipes and on a real terminal, which they leave as it was."""

import os
import pty
import re
import shutil
import subprocess
import tempfile
import termios
import unittest

import requirements
from crisis_tmux import CRISIS, MANUAL

VERSION = os.environ.get("CRISIS_VERSION")


def run(*arguments, stdout=subprocess.PIPE):
    return subprocess.run([CRISIS, *arguments], stdin=subprocess.DEVNULL, stdout=stdout,
                          stderr=subprocess.PIPE, timeout=10)


def run_on_terminal(*arguments):
    """The program on a fresh pseudo-terminal: its status, every byte it wrote there, and the
    terminal's modes before and after."""
    master, slave = pty.openpty()
    try:
        before = termios.tcgetattr(slave)
        process = subprocess.Popen([CRISIS, *arguments], stdin=slave, stdout=slave, stderr=slave,
                                   start_new_session=True)
        status = process.wait(timeout=10)
        after = termios.tcgetattr(slave)
        os.close(slave)
        slave = None
        output = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # EIO: the terminal's other end is closed and everything read
                break
            if not chunk:
                break
            output += chunk
        return status, output, before, after
    finally:
        os.close(master)
        if slave is not None:
            os.close(slave)


class Help(unittest.TestCase):
    def test_help_tells_what_the_game_is_its_options_saves_and_manual(self):
        result = run("--help")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        text = result.stdout.decode()
        lines = text.splitlines()
        self.assertEqual(lines[0], "Usage: crisis [OPTION]...")
        self.assertIn("turn-based space combat", text)
        self.assertRegex(text, r"\n  --help +show this help and exit\n")
        self.assertRegex(text, r"\n  --version +show the version and exit\n")
        self.assertRegex(text, r"\n  --plain +play as plain lines of text")
        for option in ("--seed N", "--daily", "--record FILE", "--keep", "--replay FILE", "--fast",
                       "--check", "--saves-to FOLDER", "--share FILE", "--page URL"):
            self.assertRegex(text, r"\n  %s +\S" % re.escape(option))
        self.assertIn("The same seed and the same keys play the same game, on every device", text)
        self.assertIn("Saved games (NAME.OXL) are written to and read from the current directory.", text)
        self.assertIn("CRISIS_KEEP_GAMES=1 in the\nenvironment keeps every game as --keep does", text)
        self.assertEqual(lines[-1], "The manual: " + MANUAL)
        self.assertLessEqual(max(map(len, lines)), 80)

    def test_the_manual_named_is_the_page_beside_the_program_or_the_installed_one(self):
        for name, folder, page in (("beside it", "unpacked", True),
                                   ("none beside it", "alone", False),
                                   ("a folder that would need quoting", "un packed", True)):
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                program = os.path.join(root, folder, "crisis")
                os.mkdir(os.path.dirname(program))
                shutil.copy(CRISIS, program)
                if page:
                    open(os.path.join(root, folder, "crisis.6.gz"), "wb").close()
                last = subprocess.run([program, "--help"], capture_output=True, timeout=10,
                                      check=True).stdout.decode().splitlines()[-1]
                beside = os.path.join(os.path.realpath(root), folder, "crisis.6.gz")
                self.assertEqual(last, "The manual: " + ("man -l " + beside
                                                         if page and " " not in folder
                                                         else "man 6 crisis"))

    def test_version_is_the_projects(self):
        self.assertTrue(VERSION, "CRISIS_VERSION names the project's version (CTest sets it)")
        result = run("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, ("crisis %s\n" % VERSION).encode(), b""))

    def test_an_unknown_option_prints_the_usage_on_standard_error_and_exits_2(self):
        usage = run("--help").stdout
        for argument in ("--bogus", "-h", "--help=1", "--versions", "play", ""):
            with self.subTest(argument):
                result = run(argument)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr,
                                 ("crisis: unknown option '%s'\n" % argument).encode() + usage)
        # A mistake anywhere on the line wins over --help.
        self.assertEqual(run("--help", "--bogus").returncode, 2)

    def test_output_that_cannot_be_written_fails(self):
        with open("/dev/full", "wb") as full:
            for argument in ("--help", "--version"):
                with self.subTest(argument):
                    result = run(argument, stdout=full)
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(result.stderr, b"crisis: No space left on device\n")

    def test_on_a_terminal_they_write_their_text_and_leave_the_terminal_alone(self):
        for argument in ("--help", "--version", "--bogus"):
            with self.subTest(argument):
                status, output, before, after = run_on_terminal(argument)
                piped = run(argument)
                self.assertEqual(status, piped.returncode)
                self.assertEqual(output, (piped.stdout + piped.stderr).replace(b"\n", b"\r\n"))
                self.assertNotIn(b"\x1b", output)
                self.assertEqual(before, after)


if __name__ == "__main__":
    requirements.main()
