"""The day's game from the command line, the clock set through faketime: crisis --daily plays
the same campaign all day long in UTC, wherever the player's time zone puts the day, and
another the next day, seeded by the date as the number YYYYMMDD; its recording names the day
after its seed, its check says so, and it replays on any later day; a daily line that is no day
or not its seed's is refused; and --daily goes with neither --seed nor --replay."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import fake_clock
import requirements
from crisis_tmux import CRISIS

TIMEOUT = 30
BASE = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
# A new campaign and a wrong code typed after its briefing, which ends it (status 0: faketime
# would say a signal's end otherwise than the program).
WRONG_CODE_KEYS = b"xnAnna\nNova\nk!!!!!\nk"
CODE = re.compile(r"Your verification code is (.{5})  Press any key")


def run(folder, arguments, keys=b"", moment=None, zone="UTC"):
    command = [CRISIS, *arguments]
    environment = fake_clock.environment(BASE, zone)
    if moment is not None:
        command = fake_clock.command(moment, command)
    result = subprocess.run(command, cwd=folder, input=keys, capture_output=True, timeout=TIMEOUT,
                            env=environment)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode()


class InAFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-daily-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def code(self, arguments, moment=None, zone="UTC"):
        status, out, errors = run(self.folder, ["--plain", "--fast", *arguments], WRONG_CODE_KEYS,
                                  moment, zone)
        self.assertEqual(status, 0, errors)
        return CODE.search(out).group(1)


class TheDaysGame(InAFolder):
    def test_the_same_campaign_all_day_in_utc_and_another_the_next_day(self):
        first = self.code(["--daily"], "2027-01-04 00:00:00")
        self.assertEqual(self.code(["--daily"], "2027-01-04 23:59:59"), first)
        # The rule: the date as a number.
        self.assertEqual(self.code(["--seed", "20270104"]), first)
        next_day = self.code(["--daily"], "2027-01-05 00:00:00")
        self.assertNotEqual(next_day, first)
        self.assertEqual(self.code(["--seed", "20270105"]), next_day)
        # The day is UTC's, whatever day the player's clock shows: 23:00 UTC is the next day's
        # 13:00 at UTC+14, and 01:00 UTC the day before's 14:00 at UTC-11.
        for utc, zone, code in (("2027-01-04 23:00:00", "Pacific/Kiritimati", first),
                                ("2027-01-05 01:00:00", "Pacific/Pago_Pago", next_day)):
            with self.subTest(zone):
                local = fake_clock.local_moment(utc, zone)
                self.assertNotEqual(local[:10], utc[:10])
                self.assertEqual(self.code(["--daily"], local, zone), code)

    def test_its_recording_names_the_day_and_replays_on_any_later_day(self):
        recording = os.path.join(self.folder, "today.crec")
        status, _, errors = run(self.folder, ["--plain", "--fast", "--daily", "--record", recording],
                                WRONG_CODE_KEYS, "2027-01-04 12:00:05")
        self.assertEqual(status, 0, errors)
        self.assertTrue(errors.endswith("crisis: the game's recording is in %s\n" % recording), errors)
        with open(recording) as file:
            lines = file.read().split("\n")
        self.assertEqual(lines[2:4], ["seed 20270104", "daily 2027-01-04"])
        summary = ("The replay matches the recording: 0 turns, level 0, score 0, wrong code; "
                   "the day's game of 2027-01-04\n")
        for moment in ("2027-01-04 12:30:00", "2027-03-01 08:00:00", None):
            with self.subTest(moment):
                self.assertEqual(run(self.folder, ["--replay", recording, "--check"], moment=moment),
                                 (0, summary, ""))

    def test_a_daily_line_that_is_no_day_or_not_its_seeds_is_refused(self):
        recording = os.path.join(self.folder, "today.crec")
        run(self.folder, ["--plain", "--fast", "--daily", "--record", recording], WRONG_CODE_KEYS,
            "2027-01-04 12:00:05")
        with open(recording) as file:
            text = file.read()
        for name, changed, problem in (
                ("no day", text.replace("daily 2027-01-04", "daily 2027-02-30"),
                 "cannot be replayed: line 4: \"2027-02-30\" is no date: the day's game is "
                 "\"daily YYYY-MM-DD\""),
                ("another day's", text.replace("daily 2027-01-04", "daily 2027-01-05"),
                 "cannot be replayed: line 4: the day's game of 2027-01-05 has the seed 20270105, "
                 "not 20270104"),
                ("another seed", text.replace("seed 20270104", "seed 20270105"),
                 "cannot be replayed: line 4: the day's game of 2027-01-04 has the seed 20270104, "
                 "not 20270105")):
            with self.subTest(name):
                path = os.path.join(self.folder, "changed.crec")
                with open(path, "w") as file:
                    file.write(changed)
                self.assertEqual(run(self.folder, ["--replay", path, "--check"]),
                                 (1, "", "crisis: %s %s\n" % (path, problem)))
        # Elsewhere than after the seed, it is a step out of place.
        lines = text.split("\n")
        path = os.path.join(self.folder, "moved.crec")
        with open(path, "w") as file:
            file.write("\n".join(lines[:3] + lines[4:5] + lines[3:4] + lines[5:]))
        self.assertEqual(run(self.folder, ["--replay", path, "--check"]),
                         (1, "", "crisis: the replay leaves the recording before its first turn: "
                                 "line 5: the day's date belongs right after the seed\n"))

    def test_daily_goes_with_neither_seed_nor_replay(self):
        for arguments, mistake in (
                (["--daily", "--seed", "1"],
                 "the day's game takes its seed from the date: no --seed with it"),
                (["--replay", "x.crec", "--daily"],
                 "a replay takes its seed from the recording: no --daily with --replay")):
            with self.subTest(arguments):
                status, out, errors = run(self.folder, arguments)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(errors.split("\n")[0], "crisis: " + mistake)
                self.assertIn("Usage: crisis [OPTION]...", errors)


if __name__ == "__main__":
    requirements.main(requirements.FAKETIME)
