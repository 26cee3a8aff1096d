"""The recordings of tests/recordings on Windows, under Wine: each replayed by crisis.exe on no
device (--check prints the summary line the POSIX build prints) and through plain text (the
transcript beside it, the Linux build's, byte for byte), in an empty folder that stays empty,
as tests/e2e/replay_recording.py replays them on POSIX; the games of new campaigns recorded
again on Windows from their seeds and keys, giving the same recording byte for byte, which
then replays there; and in Wine's console, a replay's last screen (or, through plain text, its
last line) held until a key, and a key of the player's stopping a replay at its own pace.

Only recordings that neither load nor save are recorded again: the reasons of a refused load
or save are the system's own words, which differ between Linux and Windows.
"""

import os
import re
import subprocess
import time
import unittest

import windows_session  # noqa: F401  (puts the e2e folder on the path)
import recordings
import requirements
from screen_texts import file_bytes, replay_over, wrong_code_words
from windows_session import (CRISIS_EXE, WINDOWS_MANUAL, InWine, WineSession, plain_environment,
                             require, run)
import wine

TIMEOUT = 120
BOOT = 60.0  # Wine's first start of a program in a fresh prefix takes a while
LIGHT_GREY = 7


_KEY_TOKEN = re.compile(r"<([A-Za-z]+|\d+)(?:\*(\d+))?>|(.)", re.S)
_KEY_BYTES = {"Enter": b"\n", "Space": b" "}


def key_file(name):
    """The recording's seed and its keys as a key file for --plain, or None where it loads or
    saves a file or holds a key beyond Enter, Space and printable ASCII."""
    with open(recordings.path(name), encoding="utf-8") as file:
        lines = file.read().split("\n")
    if any(line.startswith(("load ", "save ")) for line in lines):
        return None
    seed = next(int(line.split()[1]) for line in lines if line.startswith("seed "))
    keys = b""
    for line in (line[len("keys "):] for line in lines if line.startswith("keys ")):
        for match in _KEY_TOKEN.finditer(line):
            name_, repeat, character = match.groups()
            if character is not None:
                if not " " < character < "\x7f":
                    return None
                keys += character.encode()
                continue
            if name_.isdigit() and 32 <= int(name_) < 127:
                key = bytes([int(name_)])
            elif name_ in _KEY_BYTES:
                key = _KEY_BYTES[name_]
            else:
                return None
            keys += key * int(repeat or 1)
    return seed, keys


def difference(got, want):
    """Where two transcripts part, for the failure's message."""
    got, want = got.decode("utf-8", "replace").split("\n"), want.decode("utf-8", "replace").split("\n")
    line = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return "the transcript differs at line %d:\n  replayed: %r\n  recorded: %r" % (
        line + 1, got[line] if line < len(got) else None, want[line] if line < len(want) else None)


class Replays(InWine):
    """Every recording, on no device and through plain text; one wineserver for them all."""

    def replay(self, name, *options):
        """The replay in the empty folder, which it must leave empty."""
        result = run(self.folder, ["--replay", recordings.path(name), *options])
        self.assertEqual(os.listdir(self.folder), [], "the replay wrote into its folder")
        return result

    def test_every_recording_holds_on_no_device(self):
        for name in recordings.names():
            with self.subTest(name):
                expected = recordings.LastScreen(name).summary() + "\n"
                self.assertEqual(self.replay(name, "--check"), (0, expected.encode(), b""))

    def test_every_recording_plays_the_linux_builds_transcript_through_plain_text(self):
        for name in recordings.names():
            with self.subTest(name):
                status, out, errors = self.replay(name, "--plain", "--fast")
                words = replay_over(recordings.LastScreen(name).summary())
                self.assertEqual((status, errors), (0, words.encode()))
                transcript = file_bytes(recordings.path(name, ".txt"))
                self.assertTrue(out == transcript, difference(out, transcript))

    def test_a_replay_without_tones_opens_no_sound_device(self):
        # With Wine's ALSA driver in place, waveOut opened on this machine, which has no sound
        # card, fills standard error with the driver's complaints.
        with_alsa = wine.environment()
        name = recordings.names()[0]
        words = replay_over(recordings.LastScreen(name).summary()).encode()
        for options, said in ((("--check",), b""), (("--plain", "--fast"), words)):
            with self.subTest(" ".join(options)):
                status, _, errors = run(self.folder, ["--replay", recordings.path(name), *options],
                                        env=with_alsa)
                self.assertEqual((status, errors), (0, said))

    def test_a_new_campaign_recorded_on_windows_is_the_recording_made_on_linux(self):
        again = [name for name in recordings.names() if key_file(name) is not None]
        self.assertGreaterEqual(len(again), 3, "recordings that neither load nor save")
        for name in again:
            with self.subTest(name):
                seed, keys = key_file(name)
                keys_path = os.path.join(self.folder, "keys")
                with open(keys_path, "wb") as file:
                    file.write(keys)
                # A name beyond ASCII: the command line reaches the program in UTF-16.
                made = os.path.join(self.folder, "récit.crec")
                status, out, errors = run(self.folder, ["--plain", "--fast", "--seed", str(seed),
                                                        "--record", "récit.crec"], stdin=keys_path)
                said = wrong_code_words(WINDOWS_MANUAL) if name == "wrong-code" else ""
                said += "crisis: the game's recording is in récit.crec\n"
                self.assertEqual((status, errors), (0, said.encode()))
                transcript = file_bytes(recordings.path(name, ".txt"))
                self.assertTrue(out == transcript, difference(out, transcript))
                self.assertEqual(file_bytes(made).decode(), file_bytes(recordings.path(name)).decode())
                expected = recordings.LastScreen(name).summary() + "\n"
                self.assertEqual(run(self.folder, ["--replay", "récit.crec", "--check"]),
                                 (0, expected.encode(), b""))
                os.remove(made)
                os.remove(keys_path)

    def test_a_replays_saves_go_to_the_folder_named_and_names_windows_refuses_say_why(self):
        saves = os.path.join(self.folder, "saves")
        os.mkdir(saves)
        for name, saved, said in (
                # The second save, to no/such, was refused when it was recorded.
                ("save", ["SLOT.OXL"], b""),
                ("hostile-names", [],
                 b"crisis: the replayed game's save a<b>[??].OXL was not written: A Windows file "
                 b"name holds none of \\ / : * ? \" < > |\n")):
            with self.subTest(name):
                status, out, errors = run(self.folder, ["--replay", recordings.path(name), "--check",
                                                        "--saves-to", "saves"])
                expected = recordings.LastScreen(name).summary() + "\n"
                self.assertEqual((status, out, errors), (0, expected.encode(), said))
                self.assertEqual(sorted(os.listdir(saves)), saved)
                for file in saved:
                    lines = file_bytes(os.path.join(saves, file)).split(b"\r\n")
                    self.assertEqual(len(lines), 11, "a saved game's ten lines")
                    os.remove(os.path.join(saves, file))
        self.assertEqual(os.listdir(self.folder), ["saves"])

    def test_a_replays_save_writes_through_no_link_in_its_folder_and_the_replay_goes_on(self):
        # Wine shows a POSIX link as the file it names: the save must still not reach it.
        saves = os.path.join(self.folder, "saves")
        os.mkdir(saves)
        victim = os.path.join(self.folder, "victim")
        with open(victim, "wb") as file:
            file.write(b"the player's own")
        for kind, make, reason in (
                ("a symbolic link", lambda slot: os.symlink("../victim", slot),
                 b"It is a symbolic link or junction, which a replay never follows"),
                ("a hard link", lambda slot: os.link(victim, slot),
                 b"It has other hard links, which a replay never writes through")):
            with self.subTest(kind):
                slot = os.path.join(saves, "SLOT.OXL")
                make(slot)
                status, out, errors = run(self.folder, ["--replay", recordings.path("save"), "--check",
                                                        "--saves-to", "saves"])
                expected = recordings.LastScreen("save").summary() + "\n"
                self.assertEqual((status, out), (0, expected.encode()))
                self.assertEqual(errors, b"crisis: the replayed game's save SLOT.OXL was not written: "
                                         + reason + b"\n")
                self.assertEqual(file_bytes(victim), b"the player's own")
                self.assertEqual(os.listdir(saves), ["SLOT.OXL"])
                os.remove(slot)

    def test_a_recording_that_is_none_or_that_the_game_leaves_says_so_with_status_one(self):
        with open(recordings.path("wrong-code"), encoding="utf-8") as file:
            text = file.read()
        with open(os.path.join(self.folder, "astray.crec"), "w", encoding="utf-8") as file:
            file.write(text.replace("\nkeys Nova<Enter>\n", "\nkeys Nora<Enter>\n"))
        with open(os.path.join(self.folder, "other.crec"), "wb") as file:
            file.write(b"crisis-recording 99\n")
        for path, said in (
                ("missing.crec", "crisis: missing.crec cannot be replayed: cannot open it: "),
                ("other.crec", "crisis: other.crec cannot be replayed: line 1: "),
                ("CON", "crisis: CON cannot be replayed: cannot open it: Windows keeps this "
                        "name for a device\n"),
                ("CONIN$", "crisis: CONIN$ cannot be replayed: cannot open it: Windows keeps this "
                           "name for a device\n"),
                ("astray.crec", "crisis: the replay leaves the recording before its first turn: "
                                "the screen at the last key is not the recorded one")):
            with self.subTest(path):
                status, out, errors = run(self.folder, ["--replay", path, "--check"])
                self.assertEqual((status, out), (1, b""))
                self.assertTrue(errors.decode().startswith(said), errors.decode())

    def test_a_run_whose_output_is_gone_is_recorded_to_that_end_and_checks(self):
        keys = os.path.join(self.folder, "keys")
        with open(keys, "wb") as file:
            file.write(b"xnAnna\nNova\nk0nxU{\nk")
        # A pipe whose reader has left before the game writes a byte.
        reader, gone = os.pipe()
        os.close(reader)
        try:
            with open(keys, "rb") as given:
                ended = subprocess.run(["wine", CRISIS_EXE, "--plain", "--fast", "--seed", "1",
                                        "--record", "gone.crec"], cwd=self.folder, stdin=given,
                                       stdout=gone, stderr=subprocess.DEVNULL, timeout=TIMEOUT,
                                       env=plain_environment())
        finally:
            os.close(gone)
        self.assertEqual(ended.returncode, 129)
        with open(os.path.join(self.folder, "gone.crec"), encoding="utf-8") as file:
            self.assertIn("\nend output-gone status 129 shows ", file.read())
        self.assertEqual(run(self.folder, ["--replay", "gone.crec", "--check"]),
                         (0, b"The replay matches the recording: 0 turns, level 0, score 0, "
                             b"its output gone\n", b""))


class InWinesConsole(unittest.TestCase):
    """A replay on the console device, in Wine's console in a real terminal (tmux)."""

    def setUp(self):
        require(self)

    def test_a_replay_holds_the_recordings_last_screen_until_a_key(self):
        name = "retreats"
        expected = recordings.LastScreen(name)
        with WineSession(CRISIS_EXE, args=["--replay", recordings.path(name), "--fast"],
                         check=True) as s:
            s.wait_until(lambda: [row.rstrip() for row in s.rows()] ==
                         [row.rstrip() for row in expected.rows],
                         "the recording's last screen:\n" + "\n".join(r.rstrip() for r in expected.rows),
                         timeout=BOOT)
            # Wine's console draws light grey, the console's own colour, in the terminal's
            # default colour, which tmux reports as none.
            colours = [[LIGHT_GREY if colour is None else colour for colour in row]
                       for row in s.colours()]
            for row in range(25):
                for column in range(80):
                    if expected.rows[row][column].strip():
                        self.assertEqual(colours[row][column], expected.colours[row][column],
                                         "row %d column %d" % (row + 1, column + 1))
            self.assertEqual(s.cursor(), expected.cursor)
            self.assertFalse(os.path.exists(s.report_file), "the replay holds its last screen")
            s.keys("x")
            report = s.report()
            self.assertEqual(report["status"], 0)
            # Its closing words go into the player's buffer, given back, which moves its cursor.
            before, after = (re.sub(r"cursor \d+,\d+ ", "", report[which]) for which in ("before", "after"))
            self.assertEqual(after, before, "the console given back")
            self.assertEqual(s.wait_exit(), 0)
            s.wait_for_wrapped(replay_over(expected.summary()).rstrip("\n"))
            self.assertEqual(os.listdir(s.folder), [])

    def test_plain_text_in_the_console_holds_the_replays_end_until_a_key(self):
        with WineSession(CRISIS_EXE, args=["--replay", recordings.path("wrong-code"), "--plain",
                                           "--fast"], check=True) as s:
            s.wait_for("forgetting.", timeout=BOOT)
            # The stream stays in the player's buffer either way: a replay that did not hold
            # would have ended, and been reported, well within this.
            time.sleep(1)
            self.assertFalse(os.path.exists(s.report_file), "a player at the console watches")
            s.keys("x")
            report = s.report()
            self.assertEqual(report["status"], 0)
            self.assertEqual(s.wait_exit(), 0)

    def test_a_key_of_the_players_stops_a_replay_at_its_own_pace(self):
        # The long campaign at the pace it was played: its briefing alone types for a minute.
        with WineSession(CRISIS_EXE, args=["--replay", recordings.path("level-3-with-the-shop")],
                         check=True) as s:
            s.wait_for("Hi Anna", timeout=BOOT)
            s.keys("x")
            report = s.report()
            self.assertEqual(report["status"], 0)
            # Its last word goes into the player's buffer, given back, which moves its cursor.
            before, after = (re.sub(r"cursor \d+,\d+ ", "", report[which]) for which in ("before", "after"))
            self.assertEqual(after, before, "the console given back")
            self.assertEqual(s.wait_exit(), 0)
            s.wait_for("crisis: the replay stopped before its first turn: a key was pressed")


if __name__ == "__main__":
    requirements.main(wine.WINE)
