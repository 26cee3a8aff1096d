"""The locale as the game reads it in a real terminal: box-drawing lines where the locale is
UTF-8, even when the UTF-8 locale named is not installed, and ASCII stand-ins elsewhere."""

import unittest

import requirements
from crisis_tmux import CrisisSession, require_tmux

NOT_INSTALLED = "xx_XX"  # a locale no system has


def box_drawing(text):
    return sum(0x2500 <= ord(character) <= 0x257F for character in text)


class Locale(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_the_title_draws_lines_only_in_a_utf8_locale(self):
        cases = (
            ("an installed UTF-8 locale", {"LC_ALL": "C.UTF-8"}, True),
            ("the C locale over a UTF-8 LANG", {"LC_ALL": "C", "LANG": "C.UTF-8"}, False),
            ("LANG names a UTF-8 locale that is not installed",
             {"LC_ALL": "", "LANG": NOT_INSTALLED + ".UTF-8"}, True),
            ("the same in another spelling", {"LC_ALL": "", "LANG": NOT_INSTALLED + ".utf8"}, True),
            ("LC_CTYPE, set first, names Latin-1 that is not installed",
             {"LC_ALL": "", "LC_CTYPE": NOT_INSTALLED + ".ISO-8859-1", "LANG": "C.UTF-8"}, False),
        )
        for what, env, utf8 in cases:
            with self.subTest(what), CrisisSession(env=env) as s:
                rows = s.wait_for("Press any key to continue")
                picture = "".join(rows[:19])
                if utf8:
                    self.assertGreater(box_drawing(picture), 100)
                else:
                    self.assertEqual(box_drawing(picture), 0)
                    self.assertTrue(all(" " <= c <= "~" for c in picture), picture)
                s.keys("C-c")
                s.wait_exit()


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
