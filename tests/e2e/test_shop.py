"""The upgrade shop in the real terminal: its frame in box-drawing characters and colours,
a purchase, a refusal, and the way out to the hail."""

import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux, write_save

FRAME = [
    "┌──────────────┬───────────────┬──────────────┐",
    "│ Phaser POWER │ Shield POWER  │ Photon Torp. │",
    "│              │               │              │",
    "│  10 per unit │   1 per unit  │ 100 PER UNIT │",
    "└──────────────┴───────────────┴──────────────┘",
    "       1               2               3            Q to QUIT",
]


class Shop(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_the_frame_a_purchase_a_refusal_and_the_way_out(self):
        with CrisisSession() as s:
            write_save(s.folder, "SHOP", level=1, score=150, experience=0, torpedoes=2)
            s.wait_for("Press any key to continue")
            s.keys("x")
            s.wait_for("Do you wish to load a saved game?")
            s.keys("y")
            s.wait_for("What is the file name")
            s.type("SHOP")
            s.keys("Enter")
            s.wait_for("Enter your verification code!")
            s.type("AbC12")
            s.keys("Enter")
            rows = s.wait_for("Q to QUIT")
            self.assertEqual([row.rstrip() for row in rows[9:15]], FRAME)
            colours = s.colours()
            self.assertEqual(set(colours[9][:47]), {14})
            self.assertEqual(colours[10][9:14], [4] * 5)    # the first "POWER"
            self.assertEqual(colours[10][24:29], [4] * 5)   # the second
            self.assertEqual(colours[10][2:8], [14] * 6)    # "Phaser"

            s.keys("3")  # a torpedo for 100 of the 150 points: the frame again, nothing else
            s.wait_until(lambda: s.text().count("Q to QUIT") == 2, "the second frame")
            s.keys("3")  # 100 is not below the 50 left
            s.wait_for("You do not have enough score points.")
            s.keys("q")
            s.wait_for("[Q]uit game")
            s.keys("q")
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
