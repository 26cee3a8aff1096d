"""Files opened from the computer in the page: a saved campaign played through a fight, hostile
bytes in its names drawn as glyphs only, and a file that is no saved game refused."""

import os
import re
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PageSession, serve

CODE = "Zq9!x"


def save_bytes(first=b"Anna", ship=b"Nova", score=0, experience=0, level=0, max_shields=40,
               shields=40, weapon=20, torpedoes=1, code=CODE.encode()):
    values = [first, ship] + [str(v).encode() for v in
                              (score, experience, level, max_shields, shields, weapon, torpedoes)] + [code]
    return b"".join(v + b"\r\n" for v in values) + b" " * 140


class OpenedFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-web-files-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def put(self, s, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as file:
            file.write(data)
        s.upload(path)
        stored = re.sub(r"\.[^.]*$", "", name) + ".OXL"
        s.wait_until(lambda: stored in s.files(), "%s in storage" % stored)

    def load(self, s, name, code=CODE):
        s.wait_for("Press any key to continue")
        s.type("x")
        s.cursor_after("Do you wish to load a saved game? ")
        s.type("y")
        s.wait_for("What is the file name of the saved game?[No extension]")
        s.line(name)

    def test_a_fight_won_with_phasers_and_a_torpedo(self):
        with serve() as url, PageSession(url) as s:
            self.put(s, "fight.oxl", save_bytes())
            self.load(s, "fight")
            s.wait_for("Enter your verification code!")
            s.line(CODE)
            s.wait_for("[Q]uit game")
            s.type("o")
            s.wait_for("Press any key to continue.")
            text = s.text()
            self.assertIn("Captain, they're raising shields and powering up the phaser banks!", text)
            self.assertIn("Rouge Vulkans", text)
            enemy = int(re.search(r"Shield Level (\d+)", text).group(1))
            weapon = int(re.search(r"Weapon Rating (\d+)", text).group(1))
            s.type("x")
            s.wait_for("[R]etreat!")
            self.assertIn("[L]aunch Photons", s.text())
            # Phasers at level 0 hit for the weapon level + 1; a torpedo destroys 50.
            s.type("f")
            s.wait_for("He destroys")
            text = s.text()
            self.assertIn("You destroy 21 deflector shields.", text)
            hit = int(re.search(r"He destroys (\d+) deflector shields\.", text).group(1))
            self.assertTrue(weapon + 1 <= hit <= weapon + 10, (weapon, hit))
            s.wait_for("His shields %d" % (enemy - 21))
            s.type("l")
            s.wait_for("You destroy 50 deflector shields.")
            row = next(i for i, r in enumerate(s.rows()) if r.startswith("You destroy 50"))
            self.assertEqual(s.screen()["colours"][row][:33], [14] * 33)
            s.type("x")
            s.type("x")
            s.wait_for("is hailing us!!!")
            text = s.text()
            self.assertIn("Shields %d/40" % min(40, 40 - hit + 20), text)
            self.assertIn("0 torpedos", text)
            score = int(re.search(r"Your score is (\d+)\.", text).group(1))
            self.assertTrue(1 <= score <= 15, score)

    def test_the_shop_of_a_campaign_under_way(self):
        with serve() as url, PageSession(url) as s:
            self.put(s, "SHOP.OXL", save_bytes(level=1, score=500, max_shields=95, shields=60))
            self.load(s, "SHOP")
            s.wait_for("Enter your verification code!")
            s.line(CODE)
            s.wait_for("Q to QUIT")
            self.assertIn("Shields 60/95", s.text())
            s.type("q")
            s.wait_for("[Q]uit game")
            s.type("q")
            s.wait_until(lambda: s.ended() == 0, "the end of the game")

    def test_hostile_bytes_are_glyphs_and_a_non_save_is_refused(self):
        with serve() as url, PageSession(url) as s:
            # Escape sequences, bell, backspace, line feed and high bytes in the ship's name.
            self.put(s, "HOSTILE.OXL", save_bytes(ship=b"X\x1b[2J\x07\x08\n\x01\x7f\xe9\x1b]0;t\x07"))
            # Dropped on the page rather than opened with the button.
            s.js("const data = new DataTransfer();"
                 "data.items.add(new File([arguments[0]], 'NOTES.OXL'));"
                 "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true}));",
                 "Anna\r\nNova\r\n12abc\r\n")
            s.wait_until(lambda: "NOTES.OXL" in s.files(), "the dropped file in storage")
            self.load(s, "NOTES")
            s.wait_for("NOTES.OXL is not a saved game: line 3 is not a number.")
            rows = s.rows()
            row = next(i for i, r in enumerate(rows) if r.startswith("NOTES.OXL is not"))
            self.assertEqual(s.screen()["colours"][row][:10], [12] * 10)
            self.assertEqual(rows[row + 1].rstrip(), "Do you wish to load a saved game?")
            s.type("y")
            s.wait_until(lambda: s.screen()["cursor"][1] == row + 4, "the file name prompt")
            s.line("HOSTILE")
            s.wait_for("Enter your verification code!")
            s.line(CODE)
            s.wait_for("[Q]uit game")
            rows = s.rows()
            self.assertEqual(rows[0].rstrip(),
                             "X\u2190[2J\u2022\u25d8\u25d9\u263a\u2302\u0398\u2190]0;t\u2022's Stats...    Level 0")
            self.assertEqual(rows[1].rstrip(), "Shields 40/40")
            self.assertIsNone(s.ended())


if __name__ == "__main__":
    crisis_page.main()
