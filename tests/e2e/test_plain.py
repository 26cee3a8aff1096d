"""Plain text (crisis --plain): a whole game as a transcript, keys from a pipe and from a file,
a screen reader's view of the lines, and standard input and output closed or gone. The real
terminal's line editing and Ctrl-C are test_plain_terminal's, which need tmux."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

import requirements
from crisis_tmux import CRISIS, write_save

TIMEOUT = 10.0

TITLE = ["  The Federation's last hope is a Crisis type spaceship.", "", "",
         "Press any key to continue", ""]
LOAD_QUESTION = "Do you wish to load a saved game? "
SAVE_PROMPT = "What file do you want to save the game to?[No extension]"
LOAD_PROMPT = "What is the file name of the saved game?[No extension]"
ROUND_MENU = "[R]etreat!\n"
ANY = re.compile(r".+")
NUMBER = r"(-?\d+)"
BOX_DRAWING = re.compile("[\u2500-\u257f]")


# The briefing's screen, as the game's own tests read it, for a first name, a ship and a code.
with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "campaign", "briefing.txt")) as _briefing:
    BRIEFING = _briefing.read().splitlines()


def briefing(first, ship, code):
    return [line.replace("{FIRST}", first).replace("{SHIP}", ship).replace("{CODE}", code)
            for line in BRIEFING]


def status(ship, level, shields, weapon, torpedoes, score, code):
    return ["%s's Stats...    Level %d" % (ship, level), "Shields %d/%d" % shields,
            "Weapon Level %d" % weapon, "%d torpedos" % torpedoes, "Your shields are up.",
            "Your weapon system is available.", "Your score is %d." % score,
            "Your verification code is " + code, ""]


HAIL = [re.compile(r"Captian, .+ is hailing us!!!"), "", "Do you wish to",
        "[O]pen hailing frequincies", "[A]ttack", "[S]ave game", "[Q]uit game"]
ENEMY = [ANY, re.compile(r".+ of .+"), re.compile(r"Weapon Rating \d+"),
         re.compile(r"Shield Level \d+"), "Press any key to continue.", ""]


def fight_round(shields, his, torpedoes):
    lines = ["", "Your sheilds %d" % shields, "His shields %d" % his, "", "Do you wish to..."]
    return lines + (["[L]aunch Photons"] if torpedoes > 0 else []) + ["[F]ire Phasers", "[R]etreat!"]


class PlainRun:
    """crisis --plain with its keys through a pipe: the test reads the transcript as it goes
    and answers what it reads (the verification code is random)."""

    def __init__(self, folder, env=None, options=()):
        variables = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        variables.update(env or {})
        self.process = subprocess.Popen([CRISIS, "--plain", *options], cwd=folder, env=variables,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
        self.output = bytearray()
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        while True:
            chunk = os.read(self.process.stdout.fileno(), 4096)
            if not chunk:
                return
            with self._lock:
                self.output += chunk

    def send(self, text):
        self.process.stdin.write(text.encode("utf-8"))
        self.process.stdin.flush()

    def text(self):
        with self._lock:
            return self.output.decode("utf-8")

    def wait_for(self, pattern, timeout=TIMEOUT, count=1):
        """Waits until the transcript holds the text (or pattern) `count` times; gives the last match."""
        deadline = time.monotonic() + timeout
        while True:
            text = self.text()
            found = list(re.finditer(pattern if isinstance(pattern, re.Pattern) else re.escape(pattern), text))
            if len(found) >= count:
                return found[count - 1]
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise AssertionError("%r did not come within %.0f s; the transcript:\n%s"
                                     % (pattern, timeout, text))
            time.sleep(0.02)

    def finish(self, timeout=TIMEOUT):
        self.process.stdin.close()
        status = self.process.wait(timeout)
        self._reader.join(timeout)
        self.errors = self.process.stderr.read()
        self.process.stdout.close()
        self.process.stderr.close()
        return status


def run_with_key_file(folder, keys, env=None):
    """crisis --plain with a file of keys as its standard input; its status and transcript."""
    path = os.path.join(folder, "keys")
    with open(path, "wb") as file:
        file.write(keys)
    variables = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    variables.update(env or {})
    with open(path, "rb") as stdin:
        result = subprocess.run([CRISIS, "--plain"], cwd=folder, env=variables, stdin=stdin,
                                capture_output=True, timeout=60)
    return result.returncode, result.stdout


class Transcripts(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-plain-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def assert_lines(self, transcript, expected):
        """Every line of the transcript, in order: a text exactly or a pattern in full."""
        lines = transcript.split("\n")
        self.assertEqual(lines[-1], "", "the transcript ends with a line end")
        lines = lines[:-1]
        for index, (line, wanted) in enumerate(zip(lines, expected)):
            if isinstance(wanted, re.Pattern):
                self.assertRegex(line, "^(?:%s)$" % wanted.pattern, "line %d" % (index + 1))
            else:
                self.assertEqual(line, wanted, "line %d" % (index + 1))
        self.assertEqual(len(lines), len(expected), "\n".join(lines))

    def assert_screen_reader_view(self, transcript):
        """What a screen reader or braille display reads: the lines as the game wrote them."""
        self.assertNotIn("\x1b", transcript)
        self.assertNotIn("\r", transcript)
        for line in transcript.split("\n"):
            # The line editor's erase is backspace-space-backspace; a reader sees its result.
            while "\b \b" in line:
                line = re.sub("[^\x08]\x08 \x08", "", line, count=1)
            self.assertNotIn("\b", line)
            self.assertFalse(re.fullmatch("[ \u2500-\u257f]*", line) and BOX_DRAWING.search(line),
                             "a line of box drawing: %r" % line)
            # No padding to the screen's width: at most the one space that ends a prompt.
            self.assertFalse(line.endswith("  "), "padded: %r" % line)

    def test_a_whole_new_campaign_briefing_turn_fight_save_and_quit(self):
        # Without the briefing's typing delays: its pace is the terminal's test's, and the
        # benchmarks'; the words are the same.
        run = PlainRun(self.folder, options=["--fast"])
        run.wait_for("Press any key to continue\n")
        run.send("x")
        run.wait_for(LOAD_QUESTION)
        run.send("n")
        run.wait_for("What is your first name? ")
        run.send("aNNX\x7fA\n")
        run.wait_for("[No {The} in front of the name] ")
        run.send("nOVA\r\n")
        code = run.wait_for(re.compile(r"Your verification code is (.{5})  Press any key")).group(1)
        run.send("k")
        run.wait_for("Enter your verification code.\n")
        run.send(code + "\n")
        run.wait_for("GOOD LUCK!!!")
        run.send("k")
        first = run.wait_for(re.compile(r"Shields (\d+)/\d+\nWeapon Level (\d+)\n"))
        shields, weapon = int(first.group(1)), int(first.group(2))
        run.wait_for("[Q]uit game\n")
        run.send("s")
        run.wait_for(SAVE_PROMPT + "\n")
        run.send("plain\n")
        run.wait_for("Press any key to continue.\n")
        run.send("k")
        # Torpedoes: the enemy at level 0 has no more than 29 shields, and one does 50 damage.
        run.wait_for(ROUND_MENU)
        run.send("l")
        run.wait_for("deflector shields.\n")
        run.send("k")   # the torpedo's pause
        run.send("k")   # the pause after the fight
        second = run.wait_for(re.compile(r"Your score is (\d+)\.\n"), count=2)
        run.wait_for("[Q]uit game\n", count=2)
        run.send("q")
        self.assertEqual(run.finish(), 0, run.errors)

        transcript = run.text()
        score = int(second.group(1))
        his = int(re.search(r"His shields (\d+)", transcript).group(1))
        expected = (TITLE + [LOAD_QUESTION, "What is your first name? aNNX\b \bA",
                                 "What is the name of your ship?[No {The} in front of the name] nOVA",
                                 "Your verification code is %s  Press any key to continue..." % code, ""]
                    + briefing("Anna", "Nova", code) + [""]
                    + status("Nova", 0, (shields, shields), weapon, 5, 0, code) + [""] + HAIL
                    + [SAVE_PROMPT, "plain", ANY,
                       "Captain, they're raising shields and powering up the phaser banks!"]
                    + ENEMY + fight_round(shields, his, 5)
                    + [re.compile(r"You destroy 5\d deflector shields\."), ""]
                    + status("Nova", 0, (shields, shields), weapon, 4, score, code) + [""] + HAIL
                    + [""])
        self.assert_lines(transcript, expected)
        self.assert_screen_reader_view(transcript)
        self.assertNotIn(b"\x1b", run.output)
        self.assertTrue(1 <= score <= 15, score)

        # The save is the campaign as it stood at the hail, in the game's own format.
        with open(os.path.join(self.folder, "plain.OXL"), "rb") as file:
            saved = file.read()
        write_save(self.folder, "expected", first="Anna", ship="Nova", score=0, experience=0,
                   level=0, max_shields=shields, shields=shields, weapon=weapon, torpedoes=5,
                   code=code)
        with open(os.path.join(self.folder, "expected.OXL"), "rb") as file:
            self.assertEqual(saved, file.read())

    def load_keys(self, code="AbC12", name="TEST"):
        return "x" + "y" + name + "\n" + code + "\n"

    def test_a_key_file_plays_a_loaded_campaign_to_its_quit(self):
        write_save(self.folder, "TEST", level=1, score=120, experience=-15, max_shields=95,
                   shields=95, weapon=21, torpedoes=9)
        # The shop buys a phaser unit and is left; the hail quits.
        status_code, out = run_with_key_file(self.folder, (self.load_keys() + "1qq").encode())
        self.assertEqual(status_code, 0)
        transcript = out.decode("utf-8")
        shop = ["\u2502 Phaser POWER \u2502 Shield POWER  \u2502 Photon Torp. \u2502",
                "\u2502  10 per unit \u2502   1 per unit  \u2502 100 PER UNIT \u2502",
                "       1               2               3            Q to QUIT "]
        self.assert_lines(transcript, TITLE + [
            LOAD_QUESTION, LOAD_PROMPT, "TEST", "Enter your verification code!", "AbC12", ""]
            + status("Nova", 1, (95, 95), 21, 9, 120, "AbC12") + shop + shop + [""] + HAIL + [""])
        self.assert_screen_reader_view(transcript)

    def test_keys_that_run_out_end_the_run_as_a_hang_up(self):
        write_save(self.folder, "TEST")
        for name, keys, last in (
                ("at the title", "", "Press any key to continue"),
                ("in the middle of a typed line", "xyTE", "What is the file name of the saved game?[No extension]"),
                ("at the hail, after a file's CR LF line ends", "xyTEST\r\nAbC12\r\nq", "[Q]uit game"),
        ):
            with self.subTest(name):
                status_code, out = run_with_key_file(self.folder, keys.encode())
                self.assertEqual(status_code, -signal.SIGHUP)  # a shell reports 129
                lines = out.decode("utf-8").split("\n")
                self.assertIn(last, lines)

    def test_without_utf8_the_stream_is_ascii(self):
        write_save(self.folder, "TEST", level=1, score=120)
        status_code, out = run_with_key_file(self.folder, (self.load_keys() + "qq").encode(),
                                             env={"LANG": "C", "LC_ALL": "C"})
        self.assertEqual(status_code, 0)
        self.assertTrue(all(byte < 128 for byte in out), out)
        self.assertIn(b"\n| Phaser POWER | Shield POWER  | Photon Torp. |\n", out)
        self.assertNotIn(b"+----", out)
        self.assert_screen_reader_view(out.decode("ascii"))

    def test_a_closed_standard_input_ends_the_run_as_a_hang_up(self):
        result = subprocess.run(["sh", "-c", 'exec "$0" --plain <&-', CRISIS], cwd=self.folder,
                                env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"),
                                capture_output=True, timeout=30)
        self.assertEqual(result.returncode, -signal.SIGHUP)
        self.assertEqual(result.stdout.split(b"\n")[:len(TITLE)],
                         [line.encode() for line in TITLE])
        self.assertEqual(result.stderr, b"")

    def test_a_closed_standard_output_or_error_is_opened_on_dev_null(self):
        # Whatever the game opens first (its wake-up pipe, a save file) must not take the
        # place of the closed one; the game is looked at once it has saved.
        for closed in (1, 2):
            with self.subTest(closed=closed):
                write_save(self.folder, "TEST")
                saved = os.path.join(self.folder, "OUT.OXL")
                game = subprocess.Popen(["sh", "-c", 'exec "$0" --plain %d>&-' % closed, CRISIS],
                                        cwd=self.folder, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL if closed == 2 else None,
                                        env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
                try:
                    game.stdin.write((self.load_keys() + "qsOUT\n").encode())
                    game.stdin.flush()
                    deadline = time.monotonic() + TIMEOUT
                    while not os.path.exists(saved) and time.monotonic() < deadline:
                        time.sleep(0.02)
                    self.assertTrue(os.path.exists(saved), "the game did not save")
                    self.assertEqual(os.readlink("/proc/%d/fd/%d" % (game.pid, closed)), "/dev/null")
                    game.stdin.close()
                    self.assertEqual(game.wait(TIMEOUT), -signal.SIGHUP)
                finally:
                    game.kill()
                    game.wait()
                os.remove(saved)

    def test_output_whose_reader_has_gone_ends_the_run_as_a_hang_up(self):
        # As `crisis --plain < keys | head -c 10` with keys that never end: a typed letter and
        # its erasing, over and over, each written out.
        game = subprocess.Popen([CRISIS, "--plain"], cwd=self.folder, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))

        def feed():
            try:
                game.stdin.write(b"xn")
                while game.poll() is None:
                    game.stdin.write(b"A\x7f" * 512)
                    game.stdin.flush()
            except (BrokenPipeError, ValueError):
                pass  # the game has ended
        feeder = threading.Thread(target=feed, daemon=True)
        self.assertEqual(game.stdout.read(10), TITLE[0][:10].encode())
        game.stdout.close()
        feeder.start()
        try:
            status = game.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the game went on playing with nobody reading")
        finally:
            game.kill()
            feeder.join(TIMEOUT)
            try:
                game.stdin.close()
            except BrokenPipeError:
                pass
        self.assertEqual(status, -signal.SIGHUP)

    def test_it_needs_no_terminal_and_no_terminal_type(self):
        for term in (None, "dumb", "nosuchterm"):
            with self.subTest(term):
                env = {"TERM": term} if term else {}
                variables = {k: v for k, v in os.environ.items() if k != "TERM"}
                variables.update(env, LANG="C.UTF-8")
                result = subprocess.run([CRISIS, "--plain"], cwd=self.folder, env=variables,
                                        input=b"xnq", capture_output=True, timeout=30)
                self.assertEqual(result.returncode, -signal.SIGHUP)
                self.assertTrue(result.stdout.startswith(TITLE[0].encode()), result.stdout)
                self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    requirements.main()
