"""Fights in the real terminal, from a saved campaign: one won, one lost, texts and colours.

The random values (the enemy's shields and weapon, each hit) are read off the screen.
"""

import os
import re
import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux, write_save

CAPTAIN_COLOURS = {
    "Pirate Numarg": 1, "Civillian Holisade": 2, "Pirate Chovlinsty": 3, "Pirate Barphaine": 4,
    "Pirate Kamlegor": 5, "Pirate Johnson": 6, "Pirate Toshlark": 7, "Pirate Insglar": 8,
    "Pirate Charade": 9,
}
# The taunts in the order of their draws, as the game's own tests read them.
with open(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "encounters", "taunts.txt")) as _taunts:
    TAUNTS = _taunts.read().splitlines()
MENU = ["Do you wish to", "[O]pen hailing frequincies", "[A]ttack", "[S]ave game", "[Q]uit game"]
WARNING = "Captain, they're raising shields and powering up the phaser banks!"
HAILING = re.compile(r"^Captian, (.+) is hailing us!!!$")
CODE = "Zq9!x"


def trimmed(rows):
    return [row.rstrip() for row in rows]


def last_row(rows, pattern):
    """The index and match of the last row matching the pattern."""
    for index in range(len(rows) - 1, -1, -1):
        match = re.fullmatch(pattern, rows[index].rstrip())
        if match:
            return index, match
    raise AssertionError("no row matches %r in:\n%s" % (pattern, "\n".join(trimmed(rows))))


class Fight(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def load(self, s, **values):
        """Starts the saved campaign and waits for the first hail's menu."""
        write_save(s.folder, "FIGHT", code=CODE, **values)
        s.wait_for("Press any key to continue")
        s.keys("x")
        s.wait_for("Do you wish to load a saved game?")
        s.keys("y")
        s.wait_for("What is the file name of the saved game?[No extension]")
        s.type("FIGHT")
        s.keys("Enter")
        s.wait_for("Enter your verification code!")
        s.type(CODE)
        s.keys("Enter")
        if values.get("level", 0) > 0:
            s.wait_for("Q to QUIT")
            s.keys("q")
        return s.wait_for("[Q]uit game")

    def assert_colour(self, s, row, first, length, colour):
        self.assertEqual(s.colours()[row][first:first + length], [colour] * length,
                         "row %d: %r" % (row, s.rows()[row].rstrip()))

    def assert_round(self, s, rows, top, shields, enemy_shields, torpedoes):
        expected = ["", "Your sheilds %d" % shields, "His shields %d" % enemy_shields, "",
                    "Do you wish to..."]
        if torpedoes:
            expected.append("[L]aunch Photons")
        expected += ["[F]ire Phasers", "[R]etreat!"]
        self.assertEqual(trimmed(rows[top:top + len(expected)]), expected)
        for offset, text in enumerate(expected):
            self.assert_colour(s, top + offset, 0, len(text), 14)
        return top + len(expected)

    def test_a_fight_won_with_phasers_and_a_torpedo(self):
        with CrisisSession() as s:
            rows = self.load(s, level=0, score=0, experience=0, max_shields=40, shields=40,
                             weapon=20, torpedoes=1)
            hail_row, hail = last_row(rows, HAILING.pattern)
            captain = hail.group(1)
            colour = CAPTAIN_COLOURS[captain]
            self.assert_colour(s, hail_row, 0, 9, 14)
            self.assert_colour(s, hail_row, 9, len(captain), colour)
            self.assertEqual(trimmed(rows[hail_row + 1:hail_row + 7]), [""] + MENU)

            s.keys("o")
            s.wait_for("Press any key to continue.")
            rows = s.rows()
            report = last_row(rows, r"Press any key to continue\.")[0] - 4
            taunt_row = report - 2
            self.assertIn(rows[taunt_row].rstrip(), TAUNTS)
            self.assert_colour(s, taunt_row, 0, len(rows[taunt_row].rstrip()), colour)
            self.assertEqual(rows[taunt_row + 1].rstrip(), WARNING)
            self.assert_colour(s, taunt_row + 1, 0, len(WARNING), 14)

            # The enemy report: a level-0 enemy is one of the Rouge Vulkans.
            self.assertEqual(rows[report].rstrip(), "Rouge Vulkans")
            self.assert_colour(s, report, 0, 13, 1)
            ship_line = re.fullmatch(re.escape(captain) + r" of (The \w+)", rows[report + 1].rstrip())
            self.assertIsNotNone(ship_line, rows[report + 1])
            self.assert_colour(s, report + 1, 0, len(captain), colour)
            self.assert_colour(s, report + 1, len(captain), 4, 15)
            self.assert_colour(s, report + 1, len(captain) + 4, len(ship_line.group(1)), 1)
            weapon = int(re.fullmatch(r"Weapon Rating (\d+)", rows[report + 2].rstrip()).group(1))
            enemy = int(re.fullmatch(r"Shield Level (\d+)", rows[report + 3].rstrip()).group(1))
            self.assertTrue(4 <= weapon <= 6 and 23 <= enemy <= 28, (weapon, enemy))
            self.assert_colour(s, report + 2, 0, len(rows[report + 2].rstrip()), 4)
            self.assert_colour(s, report + 3, 0, len(rows[report + 3].rstrip()), 15)
            self.assert_colour(s, report + 4, 0, 26, 15)

            s.keys("x")
            rows = s.wait_for("[R]etreat!")
            after = self.assert_round(s, rows, 0, 40, enemy, torpedoes=True)

            # Phasers at level 0 always hit for the weapon level + 1; the enemy survives 21.
            s.keys("f")
            rows = s.wait_for("He destroys")
            self.assertEqual(rows[after].rstrip(), "You destroy 21 deflector shields.")
            hit = int(re.fullmatch(r"He destroys (\d+) deflector shields\.",
                                   rows[after + 1].rstrip()).group(1))
            self.assertTrue(weapon + 1 <= hit <= weapon + 10, (weapon, hit))
            self.assert_colour(s, after, 0, 33, 4)
            self.assert_colour(s, after + 1, 0, len(rows[after + 1].rstrip()), 4)

            s.wait_until(lambda: "[R]etreat!" in s.rows()[after + 9], "the second round")
            rows = s.rows()
            after = self.assert_round(s, rows, after + 2, 40 - hit, enemy - 21, torpedoes=True)
            s.keys("l")
            rows = s.wait_for("You destroy 50 deflector shields.")
            self.assertEqual(rows[after].rstrip(), "You destroy 50 deflector shields.")
            self.assert_colour(s, after, 0, 33, 14)

            # The torpedo's pause, then the hail's: the enemy is gone and the next turn begins,
            # with the shields repaired by 20 and a reward of 1 to 15.
            s.keys("x")
            s.keys("x")
            rows = s.wait_for("is hailing us!!!")
            text = "\n".join(trimmed(rows))
            self.assertIn("Shields %d/40" % min(40, 40 - hit + 20), text)
            score = int(re.search(r"Your score is (\d+)\.", text).group(1))
            self.assertTrue(1 <= score <= 15, score)
            self.assertIn("0 torpedos", text)

    def test_a_fight_lost_against_the_borgons(self):
        with CrisisSession() as s:
            # Level 9 meets the Borgons; with no shields the first return fire destroys the ship.
            rows = self.load(s, level=9, score=5, experience=0, max_shields=10, shields=0,
                             weapon=1, torpedoes=0)
            hail_row, hail = last_row(rows, HAILING.pattern)
            self.assertEqual(hail.group(1), "LaQuTips of Borgon")
            colour = s.colour_at(hail_row, 9)
            self.assertIn(colour, range(1, 10))

            s.keys("a")
            s.wait_for("Press any key to continue.")
            rows = s.rows()
            report = last_row(rows, r"Press any key to continue\.")[0] - 4
            self.assertEqual(trimmed(rows[report - 5:report]), MENU)  # no taunt, no warning
            self.assertEqual(rows[report].rstrip(), "BORGONS!!!")
            self.assert_colour(s, report, 0, 10, 15)
            self.assertEqual(rows[report + 1].rstrip(), "LaQuTips of Borgon of The Mother Collection")
            self.assert_colour(s, report + 1, 0, 18, colour)
            self.assert_colour(s, report + 1, 18, 4, 15)
            self.assert_colour(s, report + 1, 22, 21, 1)
            weapon = int(re.fullmatch(r"Weapon Rating (\d+)", rows[report + 2].rstrip()).group(1))
            enemy = int(re.fullmatch(r"Shield Level (\d+)", rows[report + 3].rstrip()).group(1))
            self.assertTrue(800 <= weapon <= 1199 and 4000 <= enemy <= 5999, (weapon, enemy))

            s.keys("x")
            rows = s.wait_for("[R]etreat!")
            after = self.assert_round(s, rows, 0, 0, enemy, torpedoes=False)
            self.assertNotIn("[L]aunch Photons", "\n".join(trimmed(rows)))

            # A retreat that cannot be paid for changes nothing: the same round again.
            s.keys("r")
            s.wait_until(lambda: "[R]etreat!" in s.rows()[after + 6], "the next round")
            after = self.assert_round(s, s.rows(), after, 0, enemy, torpedoes=False)

            s.keys("f")
            rows = s.wait_for("Your dead bub")
            shot = int(re.fullmatch(r"You destroy (\d+) deflector shields\.",
                                    rows[after].rstrip()).group(1))
            self.assertTrue(2 <= shot <= 55, shot)
            hit = int(re.fullmatch(r"He destroys (\d+) deflector shields\.",
                                   rows[after + 1].rstrip()).group(1))
            self.assertTrue(weapon + 1 <= hit <= weapon + 10, (weapon, hit))
            self.assertEqual(rows[after + 2].rstrip(), "Your dead bub")
            for row in (after, after + 1, after + 2):
                self.assert_colour(s, row, 0, len(rows[row].rstrip()), 4)

            s.keys("x")
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
