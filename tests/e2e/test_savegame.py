"""Saved games in the real terminal: a campaign saved at the hail and loaded in a later run,
a file that cannot be loaded, and a save that cannot be written.

A campaign is set under way by a .OXL file the test writes itself, so no briefing is played.
"""

import os
import shutil
import tempfile
import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux, write_save
from screen_texts import file_bytes, row_of

TITLE_PROMPT = "Press any key to continue"
LOAD_QUESTION = "Do you wish to load a saved game?"
LOAD_PROMPT = "What is the file name of the saved game?[No extension]"
SAVE_PROMPT = "What file do you want to save the game to?[No extension]"
CODE_PROMPT = "Enter your verification code!"
CODE = "Zq9!x"

# A level-0 ship strong enough to win its first fight with one phaser shot; too little
# experience for a level gain afterwards.
CAMPAIGN = dict(first="Anna", ship="Nova", score=77, experience=3, level=0, max_shields=30000,
                shields=29999, weapon=30000, torpedoes=3, code=CODE)


class SavedGames(unittest.TestCase):
    def setUp(self):
        require_tmux(self)
        self.folder = tempfile.mkdtemp(prefix="crisis-e2e-save-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def answer_title_and_load(self, s, name):
        s.wait_for(TITLE_PROMPT)
        s.keys("x")
        s.wait_for(LOAD_QUESTION)
        s.keys("y")
        s.wait_for(LOAD_PROMPT)
        s.type(name)
        s.keys("Enter")

    def enter_code(self, s):
        """Types the code and waits for the first turn, which clears the screen."""
        s.wait_for(CODE_PROMPT)
        s.type(CODE)
        s.keys("Enter")
        s.wait_until(lambda: CODE_PROMPT not in s.text(), "the first turn")
        return s.rows()

    def save_at_the_hail(self, s, name):
        """Picks the hail's save choice and types the name."""
        s.keys("s")
        s.wait_for(SAVE_PROMPT)
        s.type(name)
        s.keys("Enter")

    def play_out(self, s):
        """After the hail's choice (a save, or an attack): the enemy's report, one phaser shot
        that destroys the enemy, the pause after the victory, and a quit at the next turn's
        hail. Gives the exit status."""
        s.wait_for("Press any key to continue.")  # under the enemy's report
        s.keys("x")
        s.wait_for("[F]ire Phasers")
        s.keys("f")
        s.wait_for("You destroy")  # the enemy is gone; the game waits for a key
        s.keys("x")
        s.wait_for("[Q]uit game")  # the next turn's hail
        s.keys("q")
        return s.wait_exit()

    def assert_status_shows(self, rows, values):
        """The first turn's status report shows the loaded campaign."""
        text = "\n".join(row.rstrip() for row in rows)
        for line in ("%s's Stats...    Level %d" % (values["ship"], values["level"]),
                     "Shields %d/%d" % (values["shields"], values["max_shields"]),
                     "Weapon Level %d" % values["weapon"],
                     "%d torpedos" % values["torpedoes"],
                     "Your score is %d." % values["score"],
                     "Your verification code is %s" % values["code"]):
            self.assertIn(line, text)

    def test_a_campaign_saved_at_the_hail_loads_in_a_later_run(self):
        write_save(self.folder, "START", **CAMPAIGN)
        started = file_bytes(os.path.join(self.folder, "START.OXL"))
        self.assertEqual(len(started), 10 * 2 + len("AnnaNova77303000029999300003Zq9!x") + 140)

        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "START")
            self.assert_status_shows(self.enter_code(s), CAMPAIGN)
            self.save_at_the_hail(s, "CAMP")
            saved = os.path.join(self.folder, "CAMP.OXL")
            s.wait_until(lambda: os.path.exists(saved), "the saved file")
            # Written before the fight: the campaign as it was loaded, byte for byte.
            self.assertEqual(file_bytes(saved), started)
            self.assertEqual(self.play_out(s), 0)
        self.assertEqual(file_bytes(saved), started, "the fight does not touch the file")
        self.assertEqual(sorted(os.listdir(self.folder)), ["CAMP.OXL", "START.OXL"])

        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "CAMP")
            self.assert_status_shows(self.enter_code(s), CAMPAIGN)
            # Saved again at once, the loaded campaign gives the same file.
            self.save_at_the_hail(s, "AGAIN")
            again = os.path.join(self.folder, "AGAIN.OXL")
            s.wait_until(lambda: os.path.exists(again), "the second saved file")
            self.assertEqual(file_bytes(again), started)
            self.assertEqual(self.play_out(s), 0)

    def test_a_name_beyond_ascii_is_saved_as_typed_and_found_again(self):
        write_save(self.folder, "START", **CAMPAIGN)
        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "START")
            self.enter_code(s)
            self.save_at_the_hail(s, "café")
            s.wait_until(lambda: "café.OXL" in os.listdir(self.folder), "café.OXL on disk")
            self.assertEqual(self.play_out(s), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["START.OXL", "café.OXL"])
        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "café")
            self.assert_status_shows(self.enter_code(s), CAMPAIGN)
            s.keys("a")
            self.assertEqual(self.play_out(s), 0)

    def test_a_file_that_cannot_be_loaded_says_why_and_the_question_comes_again(self):
        write_save(self.folder, "GOOD", **CAMPAIGN)
        with open(os.path.join(self.folder, "BAD.OXL"), "wb") as file:
            file.write(b"Anna\r\nNova\r\nlots\r\n")
        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "NOSUCH")
            for message, next_name in (
                    ("Could not open NOSUCH.OXL: No such file or directory", "BAD"),
                    ("BAD.OXL is not a saved game: line 3 is not a number.", "GOOD")):
                rows = s.wait_for(message)
                row = row_of(rows, message)
                self.assertEqual(s.colour_at(row, 0), 12)
                self.assertEqual(rows[row + 1].rstrip(), LOAD_QUESTION)
                self.assertEqual(s.colour_at(row + 1, 0), 2)
                self.assertEqual(s.cursor(), (row + 1, len(LOAD_QUESTION) + 1))
                self.assertNotIn(CODE_PROMPT, s.text())
                s.keys("y")
                s.wait_until(lambda: row_of(s.rows(), LOAD_PROMPT) > row, "the name prompt")
                s.type(next_name)
                s.keys("Enter")
            self.assert_status_shows(self.enter_code(s), CAMPAIGN)
            s.keys("a")
            self.assertEqual(self.play_out(s), 0)

    def test_a_save_that_cannot_be_written_says_why_and_the_game_goes_on(self):
        write_save(self.folder, "START", **CAMPAIGN)
        with CrisisSession(folder=self.folder) as s:
            self.answer_title_and_load(s, "START")
            self.enter_code(s)
            self.save_at_the_hail(s, "nope/x")
            message = "The game could not be saved: No such file or directory"
            rows = s.wait_for(message)
            row = row_of(rows, message)
            self.assertEqual([r.rstrip() for r in rows[row - 2:row]], [SAVE_PROMPT, "nope/x"])
            self.assertEqual(s.colour_at(row, 0), 12)
            self.assertEqual(self.play_out(s), 0)
        self.assertEqual(os.listdir(self.folder), ["START.OXL"])


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
