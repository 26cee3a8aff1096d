"""Seeds, recordings and replays from the command line: a seed plays the same game on every
device, the plain-text page's example starts a campaign from nothing, a recording is written as
the game goes and tells a failure at the end, a bad recording is refused with its line, a replay
that leaves its recording says where with status 1, a key stops a replay, and a replay's saves
go only where they are sent."""

import os
import re
import signal
import subprocess
import time
import unittest

import recordings
import requirements
from folders import InAFolder
from crisis_tmux import CRISIS, MANUAL, CrisisSession, require_tmux, start_new_campaign, write_save
from screen_texts import wrong_code_words

TIMEOUT = 30
ENVIRONMENT = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
SEED_ONE_KEYS = "xnAnna\nNova\nk"
CODE = re.compile(r"Your verification code is (.{5})  Press any key")


def run(folder, arguments, keys=b"", timeout=TIMEOUT):
    result = subprocess.run([CRISIS, *arguments], cwd=folder, input=keys, capture_output=True,
                            timeout=timeout, env=ENVIRONMENT)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode()


class Seeds(InAFolder):
    def code(self, seed):
        status, out, _ = run(self.folder, ["--plain", "--fast", "--seed", str(seed)],
                             SEED_ONE_KEYS.encode())
        self.assertEqual(status, -signal.SIGHUP)  # the keys end at the briefing's code
        return CODE.search(out).group(1), out

    def test_a_seed_plays_the_same_game_and_another_seed_another(self):
        first, transcript = self.code(1)
        self.assertEqual(self.code(1), (first, transcript))
        self.assertNotEqual(self.code(2)[0], first)
        self.assertNotEqual(self.code(18446744073709551615)[0], first)

    def test_the_terminal_plays_the_seed_as_plain_text_does(self):
        require_tmux(self)
        code, _ = self.code(1)
        with CrisisSession(args=["--seed", "1", "--fast"], folder=self.folder) as s:
            start_new_campaign(s)
            s.wait_for("Your verification code is " + code + "  Press any key to continue...")

    def test_the_plain_text_pages_example_starts_a_campaign_from_nothing(self):
        with open(os.path.join(recordings.ROOT, "docs", "plain-text.md")) as file:
            page = file.read()
        command = re.search(r"^    (printf .*\| build/release/crisis --plain --seed 1 .*)$", page,
                            re.M).group(1)
        # The program where the page's command finds it, as the Play line builds it.
        bin_folder = os.path.join(self.folder, "build", "release")
        os.makedirs(bin_folder)
        os.symlink(CRISIS, os.path.join(bin_folder, "crisis"))
        result = subprocess.run(["sh", "-c", command], cwd=self.folder, env=ENVIRONMENT,
                                capture_output=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.folder, "transcript.txt"), encoding="utf-8") as file:
            transcript = file.read()
        self.assertIn("Your verification code is " + self.code(1)[0], transcript)
        self.assertIn("GOOD LUCK!!!", transcript)
        self.assertTrue(transcript.rstrip("\n").endswith("[Q]uit game"), transcript[-200:])
        self.assertEqual(sorted(os.listdir(self.folder)), ["build", "transcript.txt"])


class Recording(InAFolder):
    def cut_off(self, recording, how):
        """A game recorded with its keys typed up to its name, then ended by `how`."""
        game = subprocess.Popen([CRISIS, "--plain", "--seed", "1", "--record", recording],
                                cwd=self.folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=ENVIRONMENT)
        try:
            game.stdin.write(b"xnAn")
            game.stdin.flush()
            deadline = time.monotonic() + TIMEOUT
            def written():
                if not os.path.exists(recording):
                    return ""
                with open(recording) as file:
                    return file.read()
            while "keys xnAn" not in written():
                self.assertLess(time.monotonic(), deadline, written())
                time.sleep(0.02)
            game.send_signal(how)
            self.assertEqual(game.wait(TIMEOUT), -how)
        finally:
            game.kill()
            game.stdin.close()
            game.stderr.close()
        with open(recording) as file:
            return file.read()

    def test_a_recording_is_written_as_the_game_goes_and_a_signal_loses_no_key(self):
        # The signal that ends the run is recorded where it came, and the replay ends there.
        recording = os.path.join(self.folder, "cut.crec")
        start = "crisis-recording 1\nprogram crisis %s\nseed 1\nkeys xnAn\n" % os.environ["CRISIS_VERSION"]
        text = self.cut_off(recording, signal.SIGTERM)
        self.assertTrue(text.startswith(start + "end signal status 143 shows "), text[:200])
        status, out, errors = run(self.folder, ["--replay", recording, "--check"])
        self.assertEqual((status, errors), (0, ""))
        self.assertEqual(out, "The replay matches the recording: 0 turns, level 0, score 0, ended by "
                              "a signal (status 143)\n")
        # Killed, the run leaves no end: the replay matches as far as the recording goes.
        recording = os.path.join(self.folder, "killed.crec")
        text = self.cut_off(recording, signal.SIGKILL)
        self.assertEqual(text, start.rstrip("\n"))
        status, out, errors = run(self.folder, ["--replay", recording, "--check"])
        self.assertEqual((status, errors), (3, ""))
        self.assertEqual(out, "The replay matches the recording as far as it goes: the recording "
                              "stops before its first turn without the game's end\n")

    def test_a_recording_that_cannot_be_written_says_why_at_the_end_and_the_game_plays_on(self):
        for target, reason in (("no/such/folder.crec", "No such file or directory"),
                               ("/dev/null", "Not a regular file"),
                               (".", "Is a directory")):
            with self.subTest(target):
                status, out, errors = run(self.folder, ["--plain", "--fast", "--record", target],
                                          b"xnAnna\nNova\nk!!!!!\nk")
                self.assertEqual(status, 0)
                self.assertIn("Mission aborted.", out)
                self.assertEqual(errors, wrong_code_words(MANUAL) +
                                 "crisis: the recording could not be written: %s\n" % reason)


class Endings(InAFolder):
    """However the run ends, its recording says so, and checks: keys that run out, an output that
    is gone; a recording that cannot be written says why on every way out; a recording never
    goes where the program's output or a save goes."""

    KEYS = b"xnAnna\nNova\nk0nxU{\nk"  # seed 1's new campaign, up to its first hail

    def test_a_run_the_device_ends_is_recorded_to_that_end_and_checks(self):
        keys = self.file("keys", self.KEYS)
        printed = os.path.join(self.folder, "out.txt")
        # An output that is gone: a pipe whose reader has left before the game writes a byte.
        reader, gone = os.pipe()
        os.close(reader)
        cases = [
            ("keys that run out", "ran-out.crec", printed, "its keys ran out", "keys-ran-out"),
            ("an output that is gone", "gone.crec", gone, "its output gone", "output-gone"),
        ]
        for name, recording, output, said, end in cases:
            with self.subTest(name):
                with open(keys, "rb") as given, \
                        (open(output, "wb") if isinstance(output, str) else open(output, "wb", closefd=False)) as out:
                    subprocess.run([CRISIS, "--plain", "--fast", "--seed", "1", "--record", recording],
                                   cwd=self.folder, env=ENVIRONMENT, timeout=TIMEOUT, stdin=given,
                                   stdout=out, stderr=subprocess.DEVNULL)
                with open(os.path.join(self.folder, recording)) as file:
                    self.assertIn("\nend %s status 129 shows " % end, file.read())
                status, out, errors = run(self.folder, ["--replay", recording, "--check"])
                self.assertEqual((status, errors), (0, ""))
                self.assertTrue(out.startswith("The replay matches the recording: ") and
                                out.endswith(", %s\n" % said), out)
        os.close(gone)
        # The transcript of keys that ran out, replayed, is the one the run printed.
        with open(printed, "rb") as file:
            transcript = file.read()
        replayed = subprocess.run([CRISIS, "--replay", "ran-out.crec", "--plain", "--fast"],
                                  cwd=self.folder, capture_output=True, env=ENVIRONMENT,
                                  timeout=TIMEOUT, stdin=subprocess.DEVNULL)
        self.assertEqual((replayed.returncode, replayed.stdout), (0, transcript))

    def test_a_recording_that_cannot_be_written_says_so_however_the_run_ends(self):
        keys = self.file("keys", self.KEYS)
        cases = [
            ("keys that run out", "", "no/such/folder.crec", "No such file or directory"),
            # A file-size limit of 1 KiB: the recording's first lines go, then the limit stops it.
            ("keys that run out over a file-size limit", "ulimit -f 1; ", "full.crec",
             "File too large"),
            ("a signal", "", "gone/x.crec", "No such file or directory"),
        ]
        for name, limit, target, reason in cases:
            with self.subTest(name):
                command = '%sexec "$0" --plain --fast --seed 1 --record %s < keys' % (limit, target)
                if name == "a signal":
                    # Killed while the briefing types out, before the keys run out.
                    command = '"$0" --plain --seed 1 --record %s < keys & sleep 1; kill $!; wait $!' % target
                result = subprocess.run(["sh", "-c", command, CRISIS], cwd=self.folder,
                                        env=ENVIRONMENT, timeout=TIMEOUT, capture_output=True)
                self.assertIn(b"crisis: the recording could not be written: " + reason.encode(),
                              result.stderr)
                self.assertNotIn(b"recording is in", result.stderr, "a file it is not in")

    def test_a_recording_is_never_the_programs_output_nor_a_saved_game(self):
        cases = [
            ("standard output", '"$0" --plain --record /dev/stdout < /dev/null > out.txt',
             "crisis: /dev/stdout cannot take the recording: it is the program's output"),
            ("the file standard output goes to",
             '"$0" --plain --record out.txt < /dev/null > out.txt',
             "crisis: out.txt cannot take the recording: it is the program's output"),
            ("a saved game's name", '"$0" --plain --record SLOT.oxl < /dev/null > out.txt',
             "crisis: a recording named NAME.OXL would be a saved game's file"),
        ]
        for name, command, said in cases:
            with self.subTest(name):
                result = subprocess.run(["sh", "-c", command, CRISIS], cwd=self.folder,
                                        env=ENVIRONMENT, timeout=TIMEOUT, capture_output=True)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.decode().startswith(said), result.stderr)
                self.assertEqual(sorted(os.listdir(self.folder)), ["out.txt"])
                with open(os.path.join(self.folder, "out.txt"), "rb") as file:
                    self.assertEqual(file.read(), b"", "the game started")


class Refusals(InAFolder):
    def check(self, path):
        return run(self.folder, ["--replay", path, "--check"])

    def test_a_file_that_is_no_recording_is_refused_before_the_game_with_its_line(self):
        write_save(self.folder, "SAVED")
        fifo = os.path.join(self.folder, "fifo")
        os.mkfifo(fifo)
        sparse = self.file("sparse.crec", b"crisis-recording 1\nprogram crisis\nseed 1\n")
        with open(sparse, "r+b") as file:
            file.truncate(100 * 1024 ** 3)  # 100 GB of zeros, none of them on the disk
        cases = [
            ("gone.crec", "cannot open it: No such file or directory"),
            (self.folder, "cannot open it: Is a directory"),
            (fifo, "cannot open it: Not a regular file"),
            ("SAVED.OXL", 'line 1: this is not a recording: a recording starts with "crisis-recording 1"'),
            (self.file("new.crec", "crisis-recording 3\nprogram crisis 3.0\nseed 1\n"),
             "line 1: a recording of version 3, newer than this program replays (version 1)"),
            (self.file("seed.crec", "crisis-recording 1\nprogram crisis\nseed -1\n"),
             "line 3: the seed is not a number from 0 to 18446744073709551615"),
        ]
        for path, problem in cases:
            with self.subTest(path):
                started = time.monotonic()
                status, out, errors = self.check(path)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(errors, "crisis: %s cannot be replayed: %s\n" % (path, problem))
                self.assertLess(time.monotonic() - started, 5)
        # A huge file breaks off where its line does, reading no further.
        status, _, errors = self.check(sparse)
        self.assertEqual(status, 1)
        self.assertEqual(errors, "crisis: the replay leaves the recording before its first turn: "
                                 "line 4: the line is longer than 4096 bytes\n")

    def test_a_replay_that_leaves_its_recording_says_where_with_status_one(self):
        with open(recordings.path("save")) as file:
            text = file.read()
        state = re.search(r"^turn 2 .* state ([0-9a-f]{8})$", text, re.M).group(1)
        broken = text.replace("state " + state, "state " + ("0" * 8 if state != "0" * 8 else "1" * 8))
        path = self.file("astray.crec", broken)
        line = broken[:broken.index("state " + "0" * 8)].count("\n") + 1
        expected = ("crisis: the replay leaves the recording at turn 2: the game's state is not "
                    "the one line %d records" % line)
        status, out, errors = self.check(path)
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(errors.startswith(expected), errors)
        # Through plain text, the transcript goes as far as the game went with the recording.
        status, out, errors = run(self.folder, ["--plain", "--fast", "--replay", path])
        self.assertEqual(status, 1)
        self.assertTrue(errors.startswith(expected), errors)
        with open(recordings.path("save", ".txt")) as file:
            self.assertTrue(file.read().startswith(out))

    def test_options_that_do_not_go_together_are_refused_with_status_two(self):
        for arguments, mistake in (
                (["--seed"], "--seed needs its N"),
                (["--seed", "x1"], "--seed takes a decimal number from 0 to 18446744073709551615, not 'x1'"),
                (["--seed", "18446744073709551616"],
                 "--seed takes a decimal number from 0 to 18446744073709551615, not '18446744073709551616'"),
                (["--seed", "-1"], "--seed takes a decimal number from 0 to 18446744073709551615, not '-1'"),
                (["--record"], "--record needs its FILE"),
                (["--check"], "--check replays a recording: it needs --replay FILE"),
                (["--record", "a", "--replay", "b"], "--record and --replay do not go together"),
                (["--replay", "b", "--seed", "1"],
                 "a replay takes its seed from the recording: no --seed with --replay"),
                (["--replay", "b", "--check", "--plain"], "--check replays on no device: no --plain with it"),
                (["--saves-to", "d"], "--saves-to is where a replay's saves go: it needs --replay FILE"),
        ):
            with self.subTest(arguments):
                status, out, errors = run(self.folder, arguments)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(errors.split("\n")[0], "crisis: " + mistake)
                self.assertIn("Usage: crisis [OPTION]...", errors)


class Replays(InAFolder):
    def test_a_replays_saves_go_to_the_folder_named_and_nowhere_else(self):
        saves = os.path.join(self.folder, "saves")
        os.mkdir(saves)
        status, out, errors = run(self.folder, ["--replay", recordings.path("save"), "--check",
                                                "--saves-to", saves])
        self.assertEqual((status, errors), (0, ""))
        self.assertEqual(sorted(os.listdir(self.folder)), ["saves"])
        self.assertEqual(os.listdir(saves), ["SLOT.OXL"])
        with open(os.path.join(saves, "SLOT.OXL"), "rb") as file:
            self.assertTrue(file.read().startswith(b"Anna\r\nNova\r\n0\r\n"))
        status, out, errors = run(self.folder, ["--replay", recordings.path("save"), "--check",
                                                "--saves-to", os.path.join(self.folder, "gone")])
        self.assertEqual(status, 0)
        self.assertEqual(errors, "crisis: the replayed game's save SLOT.OXL was not written: "
                                 "No such file or directory\n")

    def test_a_replays_save_writes_through_no_link_in_its_folder_and_the_replay_goes_on(self):
        saves = os.path.join(self.folder, "saves")
        os.mkdir(saves)
        victim = self.file("victim", b"the player's own")
        for kind, make in (("a symbolic link", os.symlink), ("a hard link", os.link)):
            with self.subTest(kind):
                slot = os.path.join(saves, "SLOT.OXL")
                make("../victim" if make is os.symlink else victim, slot)
                status, out, errors = run(self.folder, ["--replay", recordings.path("save"), "--check",
                                                        "--saves-to", "saves"])
                self.assertEqual((status, out), (0, recordings.LastScreen("save").summary() + "\n"))
                reason = ("It is a symbolic link, which a replay never follows" if make is os.symlink
                          else "It has other hard links, which a replay never writes through")
                self.assertEqual(errors, "crisis: the replayed game's save SLOT.OXL was not written: "
                                         + reason + "\n")
                with open(victim, "rb") as file:
                    self.assertEqual(file.read(), b"the player's own")
                self.assertEqual(os.listdir(saves), ["SLOT.OXL"])
                os.remove(slot)

    def test_a_key_in_the_input_stops_a_replay(self):
        # The key waits in a file from the start: through a pipe written after the start, a
        # replay without delays may end before the key comes (it did on two busy cores).
        keys = self.file("keys", b"x")
        with open(keys, "rb") as stdin:
            result = subprocess.run([CRISIS, "--plain", "--fast", "--replay",
                                     recordings.path("destroyed")], cwd=self.folder, stdin=stdin,
                                    capture_output=True, timeout=TIMEOUT, env=ENVIRONMENT)
        status, errors = result.returncode, result.stderr.decode()
        self.assertEqual(status, 0)
        self.assertEqual(errors, "crisis: the replay stopped before its first turn: a key was pressed\n")

    def test_a_replay_at_its_own_pace_in_the_terminal_stops_at_a_key_and_says_so(self):
        require_tmux(self)
        with CrisisSession(args=["--replay", recordings.path("destroyed")], folder=self.folder) as s:
            s.wait_for("This mission is", timeout=TIMEOUT)
            self.assertFalse(s.exited())
            s.keys("x")
            self.assertEqual(s.wait_exit(TIMEOUT), 0)
            s.wait_for("crisis: the replay stopped before its first turn: a key was pressed")
            self.assertNotIn("GOOD LUCK", s.text())


if __name__ == "__main__":
    requirements.main()
