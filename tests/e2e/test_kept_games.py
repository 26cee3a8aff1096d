"""Every game kept without asking for a recording, the clock set through faketime: --keep, or
CRISIS_KEEP_GAMES=1, keeps a new game's recording in the state folder ($XDG_STATE_HOME, else
~/.local/state, then crisis/games), named by its time in UTC and its seed, in folders the owner's
alone; the closing words name the file, in the real terminal too; nothing is kept by default,
nor with --record, nor of a replay; a hundred and one games leave the last hundred; and a link
planted where the game's file goes is never followed."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import fake_clock
import requirements
from crisis_tmux import CrisisSession, require_tmux, start_new_campaign
from crisis_tmux import CRISIS

TIMEOUT = 30
BASE = {name: value for name, value in os.environ.items()
        if name not in ("CRISIS_KEEP_GAMES", "XDG_STATE_HOME")}
BASE.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
# A new campaign and a wrong code typed after its briefing, which ends it.
WRONG_CODE_KEYS = b"xnAnna\nNova\nk!!!!!\nk"
MOMENT = "2027-01-04 12:00:05"


class InAFolder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-kept-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.state = os.path.join(self.folder, "state")
        self.games = os.path.join(self.state, "crisis", "games")

    def play(self, arguments, env=None, moment=MOMENT, keys=WRONG_CODE_KEYS):
        """A game played at `moment` with the state folder in the test's folder: its status and
        its closing words."""
        environment = fake_clock.environment(dict(BASE, XDG_STATE_HOME=self.state, **(env or {})))
        result = subprocess.run(fake_clock.command(moment, [CRISIS, "--plain", "--fast", *arguments]),
                                cwd=self.folder, input=keys, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=TIMEOUT, env=environment)
        return result.returncode, result.stderr.decode()

    def kept(self):
        return sorted(os.listdir(self.games)) if os.path.exists(self.games) else []


class Keeping(InAFolder):
    def test_keep_puts_the_game_in_the_state_folder_named_by_its_time_and_seed(self):
        status, errors = self.play(["--keep", "--seed", "42"])
        self.assertEqual(status, 0, errors)
        name = "2027-01-04T12-00-05Z-42.crec"
        self.assertEqual(self.kept(), [name])
        path = os.path.join(self.games, name)
        self.assertTrue(errors.endswith("crisis: the game is kept in %s\n" % path), errors)
        for folder in (self.state, os.path.dirname(self.games), self.games):
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        check = subprocess.run([CRISIS, "--replay", path, "--check"], capture_output=True,
                               text=True, timeout=TIMEOUT)
        self.assertEqual((check.returncode, check.stdout),
                         (0, "The replay matches the recording: 0 turns, level 0, score 0, wrong code\n"))
        # The day's game is named by its seed, the date.
        self.play(["--keep", "--daily"], moment="2027-01-04 12:00:06")
        self.assertIn("2027-01-04T12-00-06Z-20270104.crec", self.kept())

    def test_the_setting_keeps_every_new_game_and_nothing_is_kept_otherwise(self):
        for name, arguments, env, kept in (
                ("by default", [], {}, []),
                ("the setting off", [], {"CRISIS_KEEP_GAMES": "0"}, []),
                ("the setting on", ["--seed", "1"], {"CRISIS_KEEP_GAMES": "1"},
                 ["2027-01-04T12-00-05Z-1.crec"]),
                ("the setting with --record", ["--seed", "2", "--record", "mine.crec"],
                 {"CRISIS_KEEP_GAMES": "1"}, []),
        ):
            with self.subTest(name):
                shutil.rmtree(self.state, ignore_errors=True)
                status, errors = self.play(arguments, env)
                self.assertEqual(status, 0, errors)
                self.assertEqual(self.kept(), kept)
                self.assertEqual(os.path.exists(self.state), bool(kept))
        self.assertTrue(errors.endswith("crisis: the game's recording is in mine.crec\n"), errors)
        # Nor is a replay kept, the setting on.
        shutil.rmtree(self.state, ignore_errors=True)
        status, errors = self.play(["--replay", "mine.crec"], {"CRISIS_KEEP_GAMES": "1"}, keys=b"")
        self.assertEqual((status, self.kept()), (0, []), errors)

    def test_without_xdg_state_home_the_games_go_to_the_homes_local_state(self):
        home = os.path.join(self.folder, "home")
        os.mkdir(home)
        for state in (None, "", "relative/state"):
            with self.subTest(state):
                env = dict(HOME=home)
                if state is not None:
                    env["XDG_STATE_HOME"] = state
                environment = fake_clock.environment(dict(BASE, **env))
                result = subprocess.run(fake_clock.command(MOMENT, [CRISIS, "--plain", "--fast",
                                                                   "--keep", "--seed", "3"]),
                                        cwd=self.folder, input=WRONG_CODE_KEYS, capture_output=True,
                                        timeout=TIMEOUT, env=environment)
                self.assertEqual(result.returncode, 0, result.stderr)
                games = os.path.join(home, ".local", "state", "crisis", "games")
                self.assertEqual(os.listdir(games), ["2027-01-04T12-00-05Z-3.crec"])
                shutil.rmtree(os.path.join(home, ".local"))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "relative")))

    def test_a_hundred_and_one_games_leave_the_last_hundred(self):
        names = []
        for game in range(101):
            moment = "2027-01-04 10:%02d:%02d" % divmod(game, 60)
            status, errors = self.play(["--keep", "--seed", str(1000 - game)], moment=moment)
            self.assertEqual(status, 0, errors)
            names.append("2027-01-04T10-%02d-%02dZ-%d.crec" % (*divmod(game, 60), 1000 - game))
        self.assertEqual(self.kept(), names[1:])

    def test_a_link_planted_where_the_games_file_goes_is_never_followed(self):
        os.makedirs(self.games)
        victim = os.path.join(self.folder, "victim")
        with open(victim, "w") as file:
            file.write("the player's own")
        planted = os.path.join(self.games, "2027-01-04T12-00-05Z-7.crec")
        os.symlink(victim, planted)
        status, errors = self.play(["--keep", "--seed", "7"])
        self.assertEqual(status, 0, errors)
        kept = os.path.join(self.games, "2027-01-04T12-00-05Z-7-2.crec")
        self.assertTrue(errors.endswith("crisis: the game is kept in %s\n" % kept), errors)
        with open(victim) as file:
            self.assertEqual(file.read(), "the player's own")
        self.assertEqual(os.readlink(planted), victim)
        with open(kept) as file:
            self.assertTrue(file.read().startswith("crisis-recording 1\n"))

    def test_a_games_folder_that_cannot_be_made_is_told_and_the_game_plays_on(self):
        with open(self.state, "w") as file:
            file.write("a file where the folder would be")
        status, errors = self.play(["--keep"])
        self.assertEqual(status, 0)
        self.assertTrue(errors.endswith(
            "crisis: the recording could not be written: the games folder %s could not be made: "
            "Not a directory\n" % self.games), errors)
        self.assertNotIn("is kept in", errors)

    def test_keep_goes_with_neither_record_nor_replay(self):
        for arguments, mistake in (
                (["--keep", "--record", "x.crec"],
                 "--record names where the game's recording goes: no --keep with it"),
                (["--replay", "x.crec", "--keep"],
                 "a replay is no new game to keep: no --keep with --replay")):
            with self.subTest(arguments):
                status, errors = self.play(arguments)
                self.assertEqual(status, 2)
                self.assertEqual(errors.split("\n")[0], "crisis: " + mistake)

    def test_the_terminal_names_the_kept_game_once_it_is_given_back(self):
        require_tmux(self)
        with CrisisSession(args=["--keep", "--seed", "1", "--fast"], folder=self.folder,
                           env={"XDG_STATE_HOME": self.state}) as s:
            start_new_campaign(s)
            s.keys("k")
            s.wait_for("Enter your verification code")
            s.type("!!!!!")
            s.keys("Enter")
            s.wait_for("Mission aborted.")
            s.keys("k")
            self.assertEqual(s.wait_exit(TIMEOUT), 0)
            [name] = self.kept()
            s.wait_for_wrapped("crisis: the game is kept in " + os.path.join(self.games, name))


if __name__ == "__main__":
    requirements.main(requirements.FAKETIME)
