"""crisis.exe --plain under Wine: the same stream as the POSIX build's (the POSIX tests' own
expected transcripts), keys from a file and from a pipe read as raw bytes, saves written and
read back, the names Windows refuses, and the program without a console.
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

import windows_session  # noqa: F401  (puts the e2e folder on the path)
import requirements
import test_plain as posix
from crisis_tmux import write_save
from screen_texts import file_bytes
from windows_session import CONTROL_C_EXIT, CRISIS_EXE, WineSession
import wine

HUNG_UP = 129  # keys that ran out end the run as a hang-up does on POSIX
CODE = "Zq9!x"
# A level-0 ship that wins its first fight with one phaser shot.
CAMPAIGN = dict(first="Anna", ship="Nova", score=77, experience=3, level=0, max_shields=30000,
                shields=29999, weapon=30000, torpedoes=3, code=CODE)


def run_plain(folder, keys, arguments=("--plain",), timeout=120):
    """crisis.exe with a file of keys as its standard input: its status, output and errors."""
    path = os.path.join(folder, "keys")
    with open(path, "wb") as file:
        file.write(keys)
    with open(path, "rb") as stdin:
        result = subprocess.run(["wine", CRISIS_EXE, *arguments], cwd=folder, stdin=stdin,
                                capture_output=True, timeout=timeout, env=wine.environment())
    os.remove(path)
    return result.returncode, result.stdout, result.stderr


class Stream(unittest.TestCase):
    assert_lines = posix.Transcripts.assert_lines
    assert_screen_reader_view = posix.Transcripts.assert_screen_reader_view

    def setUp(self):
        wine.WINE.require(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-windows-plain-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        wine.start_server(wine.environment())
        self.addCleanup(wine.end_server, wine.environment())

    def test_a_key_file_plays_a_loaded_campaign_as_on_posix(self):
        write_save(self.folder, "TEST", level=1, score=120, experience=-15, max_shields=95,
                   shields=95, weapon=21, torpedoes=9)
        status, out, _ = run_plain(self.folder, b"xyTEST\nAbC12\n1qq")
        self.assertEqual(status, 0)
        self.assertNotIn(b"\r", out, "a line end is a newline alone")
        transcript = out.decode("utf-8")
        shop = ["\u2502 Phaser POWER \u2502 Shield POWER  \u2502 Photon Torp. \u2502",
                "\u2502  10 per unit \u2502   1 per unit  \u2502 100 PER UNIT \u2502",
                "       1               2               3            Q to QUIT "]
        self.assert_lines(transcript, posix.TITLE + [
            posix.LOAD_QUESTION, posix.LOAD_PROMPT, "TEST", "Enter your verification code!", "AbC12", ""]
            + posix.status("Nova", 1, (95, 95), 21, 9, 120, "AbC12") + shop + shop + [""]
            + posix.HAIL + [""])
        self.assert_screen_reader_view(transcript)

    def test_keys_that_run_out_end_the_run_as_a_hang_up(self):
        write_save(self.folder, "TEST")
        for name, keys, last in (
                ("at the title", b"", "Press any key to continue"),
                ("in the middle of a typed line", b"xyTE", posix.LOAD_PROMPT),
                ("at the hail, after a file's CR LF line ends", b"xyTEST\r\nAbC12\r\nq", "[Q]uit game"),
                # Byte 26 is a key: the C runtime's text mode would end the input there.
                ("after byte 26 answered the title", b"\x1ayTEST\r\nAbC12\r\nq", "[Q]uit game"),
        ):
            with self.subTest(name):
                status, out, _ = run_plain(self.folder, keys)
                self.assertEqual(status, HUNG_UP)
                self.assertIn(last, out.decode("utf-8").split("\n"))

    def test_a_campaign_saved_is_read_back_in_a_later_run(self):
        write_save(self.folder, "START", **CAMPAIGN)
        started = file_bytes(os.path.join(self.folder, "START.OXL"))
        play_out = b"xfxq"  # the enemy's report, one phaser shot, the victory, the next hail
        status, out, _ = run_plain(self.folder, b"xySTART\n" + CODE.encode() + b"\nsCAMP\n" + play_out)
        self.assertEqual(status, 0, out.decode())
        transcript = out.decode("utf-8")
        self.assertIn("\n" + posix.SAVE_PROMPT + "\nCAMP\n", transcript)
        self.assertNotIn("could not be saved", transcript)
        self.assertEqual(file_bytes(os.path.join(self.folder, "CAMP.OXL")), started)
        status, out, _ = run_plain(self.folder, b"xyCAMP\n" + CODE.encode() + b"\nq")
        self.assertEqual(status, 0)
        self.assertIn("\n".join(posix.status("Nova", 0, (29999, 30000), 30000, 3, 77, CODE)),
                      out.decode("utf-8"))
        self.assertEqual(sorted(os.listdir(self.folder)), ["CAMP.OXL", "START.OXL"])

    def test_a_symbolic_link_is_followed_and_stays_a_link(self):
        # Made on the POSIX side: Wine's CreateSymbolicLinkW makes no link a test could see.
        write_save(self.folder, "START", **CAMPAIGN)
        started = file_bytes(os.path.join(self.folder, "START.OXL"))
        os.mkdir(os.path.join(self.folder, "saves"))
        with open(os.path.join(self.folder, "saves", "REAL.OXL"), "wb") as file:
            file.write(b"an older save")
        os.symlink(os.path.join("saves", "REAL.OXL"), os.path.join(self.folder, "LINK.OXL"))
        status, out, _ = run_plain(self.folder, b"xySTART\n" + CODE.encode() + b"\nsLINK\nxfxq")
        self.assertEqual(status, 0)
        self.assertNotIn("could not be saved", out.decode("utf-8"))
        link = os.path.join(self.folder, "LINK.OXL")
        self.assertTrue(os.path.islink(link))
        self.assertEqual(os.readlink(link), os.path.join("saves", "REAL.OXL"))
        self.assertEqual(file_bytes(os.path.join(self.folder, "saves", "REAL.OXL")), started)
        self.assertEqual(os.listdir(os.path.join(self.folder, "saves")), ["REAL.OXL"])

    def test_names_windows_refuses_say_why_and_the_game_goes_on(self):
        write_save(self.folder, "START", **CAMPAIGN)
        for typed, reason in (("CON", "Windows keeps this name for a device"),
                              ("lpt1.x", "Windows keeps this name for a device"),
                              ("a*b", "A Windows file name holds none of \\ / : * ? \" < > |")):
            with self.subTest(typed):
                keys = b"xySTART\n" + CODE.encode() + b"\ns" + typed.encode() + b"\nxfxq"
                status, out, _ = run_plain(self.folder, keys)
                self.assertEqual(status, 0)
                self.assertIn("\n%s\n%s\nThe game could not be saved: %s\n"
                              % (posix.SAVE_PROMPT, typed, reason), out.decode("utf-8"))
                status, out, _ = run_plain(self.folder, b"xy" + typed.encode() + b"\n")
                self.assertIn("Could not open %s.OXL: %s\n" % (typed, reason), out.decode("utf-8"))
        self.assertEqual(os.listdir(self.folder), ["START.OXL"])

    def test_a_name_beyond_ascii_is_saved_in_utf16_and_found_again(self):
        write_save(self.folder, "START", **CAMPAIGN)
        keys = b"xySTART\n" + CODE.encode() + "\nscafé\n".encode() + b"xfxq"
        status, _, _ = run_plain(self.folder, keys)
        self.assertEqual(status, 0)
        # Wine keeps Windows' UTF-16 names as UTF-8 on the disk.
        self.assertEqual(sorted(os.listdir(self.folder)), ["START.OXL", "café.OXL"])
        status, out, _ = run_plain(self.folder, "xycafé\n".encode() + CODE.encode() + b"\nq")
        self.assertEqual(status, 0)
        self.assertIn("Your verification code is " + CODE, out.decode("utf-8"))

    def test_keys_through_a_pipe_as_they_come(self):
        write_save(self.folder, "TEST", **CAMPAIGN)
        process = subprocess.Popen(["wine", CRISIS_EXE, "--plain"], cwd=self.folder,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=wine.environment())
        output = bytearray()

        def read():
            while True:
                chunk = os.read(process.stdout.fileno(), 4096)
                if not chunk:
                    return
                output.extend(chunk)

        reader = threading.Thread(target=read, daemon=True)
        reader.start()

        def wait_for(text, timeout=60):
            deadline = time.monotonic() + timeout
            while text.encode() not in output:
                self.assertLess(time.monotonic(), deadline, "%r; the transcript:\n%s" % (text, output.decode()))
                time.sleep(0.02)

        def send(data):
            process.stdin.write(data)
            process.stdin.flush()

        wait_for("Press any key to continue\n")
        self.assertNotIn(posix.LOAD_QUESTION.encode(), output, "the title waits for its key")
        send(b"x")
        wait_for(posix.LOAD_QUESTION)
        send(b"yTEST\r\n")
        wait_for("Enter your verification code!")
        send(CODE.encode() + b"\n")
        wait_for("[Q]uit game\n")
        send(b"q")
        self.assertEqual(process.wait(60), 0)
        reader.join(10)
        process.stdin.close()
        process.stdout.close()
        self.assertIn(("\nTEST\nEnter your verification code!\n%s\n" % CODE).encode(), output)

    def test_help_version_and_no_console(self):
        status, out, _ = run_plain(self.folder, b"", ("--version",))
        self.assertEqual((status, out), (0, b"crisis %s\n" % os.environ["CRISIS_VERSION"].encode()))
        status, out, _ = run_plain(self.folder, b"", ("--help",))
        self.assertEqual(status, 0)
        for option in (b"--plain", b"--seed N", b"--daily", b"--record FILE", b"--keep",
                       b"--replay FILE", b"--fast", b"--check", b"--saves-to FOLDER",
                       b"--share FILE", b"--page URL", b"--help", b"--version"):
            self.assertIn(b"\n  " + option + b" ", out)
        self.assertNotIn(b"\r", out)
        # Windows has no manual pages: the manual is the README beside crisis.exe in the zip.
        self.assertEqual(out.split(b"\n")[-2], b"The manual: how-to-play.txt and README.txt, beside crisis.exe")
        status, _, errors = run_plain(self.folder, b"", ("--nonsense",))
        self.assertEqual(status, 2)
        self.assertIn(b"crisis: unknown option '--nonsense'\n", errors)
        # Without a console (standard input a file, output a pipe), the game says so.
        status, out, errors = run_plain(self.folder, b"x", ())
        self.assertEqual((status, out), (1, b""))
        self.assertIn(b"crisis needs a console; crisis --plain plays without one.\n", errors)


class InWinesConsole(unittest.TestCase):
    """--plain in a console: keys as the console's key records, the text on the console."""

    def setUp(self):
        windows_session.require(self)

    def test_the_line_editor_erases_on_the_console_and_ctrl_c_ends_it(self):
        with WineSession(CRISIS_EXE, args=["--plain"], check=True) as s:
            s.wait_for("Press any key to continue", timeout=60)
            s.keys("x")
            s.wait_for(posix.LOAD_QUESTION.rstrip())
            s.keys("n")
            s.wait_for("What is your first name?")
            s.type("aNNX")
            s.wait_for("What is your first name? aNNX")
            s.keys("BSpace")
            s.type("A")
            rows = s.wait_for("What is your first name? aNNA")
            self.assertIn("What is your first name? aNNA", [row.rstrip() for row in rows])
            self.assertNotIn("\x1b", s.text())
            s.command("ctrl-c")
            report = s.report()
            self.assertEqual(report["status"], CONTROL_C_EXIT)
            # The stream writes into the player's buffer, so its cursor moves on; nothing else
            # of the console changes.
            before, after = (re.sub(r"cursor \d+,\d+ ", "", report[which]) for which in ("before", "after"))
            self.assertEqual(after, before)
            self.assertEqual(s.wait_exit(), 0)
            before, after = s.terminal_settings()
            self.assertEqual(after, before)


if __name__ == "__main__":
    requirements.main(wine.WINE)
