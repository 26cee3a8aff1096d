"""A new campaign in the real terminal: the title, the names, the code read off the screen and
typed back, the whole typed-out briefing, and the first turn's status report."""

import sys
import time
import unittest

import progress
import requirements
from crisis_tmux import CrisisSession, require_tmux

CODE_LABEL = "Your verification code is "
# 60 ms a typed character and two half-second pauses, for a first name of four letters.
TYPED_CHARACTERS = 16 + 11 + (5 + 4 + 58) + 576 + 25 + 12
NOMINAL_SECONDS = (60 * TYPED_CHARACTERS + 1000) / 1000.0


REPORT_EVERY = 5.0  # seconds between progress lines during the briefing


def wait_for_the_briefing(s, text, timeout):
    """Waits for the briefing's last text, telling the person watching how far it has come."""
    started = time.monotonic()
    while True:
        try:
            return s.wait_for(text, timeout=REPORT_EVERY)
        except AssertionError:
            elapsed = time.monotonic() - started
            if elapsed > timeout:
                raise
            row, _ = s.cursor()
            progress.report("e2e.test_new_campaign", "the briefing is typing, %2.0f of about %.0f s (line %d of 24)"
                            % (elapsed, NOMINAL_SECONDS, row + 1))


def is_box_drawing(character):
    return 0x2500 <= ord(character) <= 0x257F


class NewCampaign(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def check_title(self, s):
        rows = s.wait_for("Press any key to continue")
        self.assertEqual(rows[21].rstrip(), "Press any key to continue")
        self.assertEqual(s.cursor(), (22, 0))
        self.assertEqual(rows[19].strip() + rows[20].strip(), "")
        self.assertEqual(rows[18][56:].strip(), "", "only 56 cells of row 19 are drawn")
        picture = "".join(rows[:19])
        for character in picture:
            self.assertTrue(" " <= character <= "~" or is_box_drawing(character),
                            "%r (U+%04X) in the picture" % (character, ord(character)))
        self.assertGreater(sum(map(is_box_drawing, picture)), 100)
        colours = s.colours()
        self.assertEqual(colours[0][0], 7)
        self.assertGreaterEqual(len({c for row in colours[:19] for c in row if c is not None}), 6)
        self.assertEqual(colours[21][:25], [15] * 25)

    def test_from_the_title_to_the_first_status_report(self):
        with CrisisSession() as s:
            self.check_title(s)
            s.keys("x")
            s.wait_for("Do you wish to load a saved game? ")
            s.keys("n")
            s.wait_for("What is your first name? ")
            s.type("aNNA")
            s.keys("Enter")
            s.wait_for("[No {The} in front of the name] ")
            s.type("nOVA")
            s.keys("Enter")
            rows = s.wait_for("  Press any key to continue...")
            line = next(row for row in rows if CODE_LABEL in row)
            start = line.index(CODE_LABEL) + len(CODE_LABEL)
            code = line[start:start + 5]
            self.assertEqual(line[start + 5:].rstrip(), "  Press any key to continue...")
            self.assertTrue(all("!" <= c <= "}" for c in code), repr(code))
            self.assertEqual(s.colour_at(rows.index(line), 0), 9)

            s.keys("k")
            rows = s.wait_for("Enter your verification code.")
            self.assertEqual(rows[0].rstrip(),
                             "     Hi Anna, you have just beamed up from Rakash 4. After saving")
            self.assertEqual(rows[2].rstrip(),
                             "commision you as Captain of The Nova. The Nova is a Crisis type")
            self.assertEqual([s.colour_at(3, 0), s.colour_at(3, 20), s.colour_at(3, 30)], [14, 4, 14])

            s.type(code)
            s.keys("Enter")
            started = time.monotonic()
            rows = wait_for_the_briefing(s, "GOOD LUCK!!!", timeout=NOMINAL_SECONDS + 60)
            elapsed = time.monotonic() - started
            # A figure for the log, not a check: the last "!" shows one 60 ms slot before the end.
            print("\nthe briefing's last character showed %.2f s after the code (nominal %.2f s)"
                  % (elapsed, NOMINAL_SECONDS - 0.06), file=sys.stderr)
            self.assertEqual(rows[9].rstrip(), code)
            self.assertEqual(rows[10].rstrip(), " " * 24 + "This mission is TOP SECRET!")
            self.assertEqual(rows[12].rstrip(),
                             "     Anna your mission is very important and is a vital part of the")
            self.assertEqual(rows[21].rstrip(), "unit our scientists made.")
            self.assertEqual(rows[23].rstrip(), " " * 34 + "GOOD LUCK!!!")
            self.assertEqual([s.colour_at(10, 24), s.colour_at(10, 40), s.colour_at(23, 34)], [7, 4, 2])

            s.keys("k")
            rows = s.wait_for("'s Stats...")
            self.assertEqual(rows[0].rstrip(), "Nova's Stats...    Level 0")
            self.assertEqual(rows[3].rstrip(), "5 torpedos")
            self.assertEqual(rows[7].rstrip(), CODE_LABEL + code)
            self.assertEqual([s.colour_at(row, 0) for row in range(8)], [9, 14, 4, 12, 14, 14, 14, 14])
            shields = rows[1].split()[1].split("/")
            self.assertEqual(shields[0], shields[1])
            self.assertTrue(36 <= int(shields[0]) <= 50, rows[1])
            self.assertTrue(3 <= int(rows[2].split()[2]) <= 15, rows[2])

            s.keys("q")  # quits at the hail
            self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
