"""The guide's "A first game", played as it says: the game of seed 1 in plain text, without
delays, pressed step by step as each step names its keys. Every text a step quotes is on the
screen by the time its keys are pressed, in the order the step gives it, after what the steps
before it quoted; the save of step 9 is the one step 10 loads.

The built program comes from CRISIS_BINARY, which the test preset sets."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
GUIDE = os.path.join(ROOT, "docs", "how-to-play.md")
sys.path.insert(0, os.path.join(ROOT, "docs"))
import make_guide  # noqa: E402

TIMEOUT = 60


class Typed:
    """Keys the step names in backquotes, typed as they are."""

    def __init__(self, text):
        self.text = text

    def names(self):
        return [self.text]


class Plain:
    """A key the step names in words ("press a key", "Enter")."""

    def __init__(self, text):
        self.text = text

    def names(self):
        return []


ENTER = Plain("\n")  # a line feed is Enter in a file of keys
A_KEY = Plain(" ")


class WonFights:
    """Every fight won the same way, until a text shows: `a` at the hail, a key, `f` until the
    round stops showing, and a key. Counts the fights."""

    def __init__(self, until):
        self.until = until
        self.fights = 0

    def names(self):
        return ["a", "f"]


class WonFight:
    """The fight under way won with `f`: pressed until the round stops showing."""

    def names(self):
        return ["f"]


ROUND_SHOWS = "[R]etreat!\n"


class Game:
    """A game of the program in plain text, replayed from its first key on each look: the
    same keys play the same game, so what it shows after each key is known exactly."""

    def __init__(self, folder, *arguments):
        self.folder = folder
        self.arguments = ["--plain", "--fast", *arguments]
        self.keys = ""
        self.seen = {}

    def press(self, keys):
        self.keys += keys

    def run(self):
        if self.keys not in self.seen:
            result = subprocess.run([os.environ["CRISIS_BINARY"], *self.arguments],
                                    input=self.keys.encode(), cwd=self.folder,
                                    capture_output=True, timeout=TIMEOUT)
            self.seen[self.keys] = (result.returncode, result.stdout.decode())
        return self.seen[self.keys]

    def screen(self):
        return self.run()[1]

    def win_fight(self):
        self.press("f")
        while self.screen().endswith(ROUND_SHOWS):
            self.press("f")

    def play(self, key):
        if isinstance(key, (Typed, Plain)):
            self.press(key.text)
        elif isinstance(key, WonFight):
            self.win_fight()
        else:
            while key.until not in self.screen():
                self.press("a" + A_KEY.text)
                self.win_fight()
                self.press(A_KEY.text)
                key.fights += 1


def walkthrough():
    """The guide's first game: its numbered steps, each as one line of text."""
    with open(GUIDE, encoding="utf-8") as file:
        blocks = make_guide.read_blocks(file.read())
    start = blocks.index(("heading", 2, "A first game"))
    steps = next(block for block in blocks[start:] if block[0] == "list" and block[1])
    return [make_guide.plain_marked(text) for _, text in steps[2]]


def flat(text):
    return " ".join(text.split())


class FirstGame(unittest.TestCase):
    def setUp(self):
        self.assertIn("CRISIS_BINARY", os.environ,
                      "CRISIS_BINARY names the built crisis (the test preset sets it)")
        folder = tempfile.TemporaryDirectory(prefix="crisis-first-game-")
        self.addCleanup(folder.cleanup)
        self.folder = folder.name
        self.steps = walkthrough()

    def check_step(self, number, game, keys, after):
        """Plays a step's keys; its quotes show in order, from `after` on. Returns where the
        last one ended."""
        step = self.steps[number - 1]
        with self.subTest(step=number):
            for key in keys:
                for name in key.names():
                    self.assertIn("`%s`" % name, step, "the step names the key it presses")
                game.play(key)
            screen = flat(game.screen())
            for quoted in re.findall(r'"([^"]+)"', step):
                found = screen.find(flat(quoted), after)
                self.assertNotEqual(found, -1, "%r after %r" % (quoted, screen[after:after + 300]))
                after = found + len(flat(quoted))
        return after

    def test_the_walkthrough_plays_as_written(self):
        self.assertEqual(len(self.steps), 10)
        self.assertIn("`crisis --seed 1`", self.steps[0])
        game = Game(self.folder, "--seed", "1")
        level_one = WonFights(until="You have just gained a level.")
        first_game = [
            [A_KEY, Typed("n")],
            [Typed("Anna"), ENTER, Typed("Nova"), ENTER, A_KEY],
            [Typed("0nxU{"), ENTER, A_KEY],
            [],
            [Typed("a"), A_KEY],
            [Typed("f"), Typed("r"), Typed("f"), A_KEY],
            [],
            [level_one, A_KEY, Typed("1"), Typed("1"), Typed("1"), Typed("q")],
            [Typed("s"), Typed("nova"), ENTER, A_KEY, WonFight(), A_KEY, Typed("q"), Typed("q")],
        ]
        after = 0
        for number, keys in enumerate(first_game, 1):
            before = game.screen()
            after = self.check_step(number, game, keys, after)
            self.assertTrue(game.screen().startswith(before), "a key took back what was shown")
        # The game's fights: the first one, of steps 5 and 6, and those of step 8.
        fights = re.search(r"The (\d+)(?:st|nd|rd|th) fight", self.steps[7])
        self.assertEqual(int(fights.group(1)), 1 + level_one.fights)
        self.assertEqual(game.run()[0], 0, "the game ends at the hail's q")
        self.assertIn("nova.OXL", os.listdir(self.folder))

        # The next time, with no seed: the saved ship.
        self.assertIn("`crisis`", self.steps[9])
        loaded = Game(self.folder)
        self.check_step(10, loaded, [A_KEY, Typed("y"), Typed("nova"), ENTER, Typed("0nxU{"),
                                     ENTER], 0)


if __name__ == "__main__":
    unittest.main()
