"""tools/compare-builds on builds that differ on purpose: a wrapper around the built program that
changes one thing (a byte of the transcript, the terminal's colours, a file left in the game's
folder) must be found, with the game, the step and the difference; the build against itself
finds nothing. One short game a case keeps it to seconds."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

import requirements
from crisis_tmux import CRISIS, ROOT

TOOL = os.path.join(ROOT, "tools", "compare-builds")
GAME = "new-campaign-quit-at-first-hail"  # the hail shows after key 20, the end of the briefing

# Runs the build with its output through a filter, and ends as the build did.
FILTERED = textwrap.dedent("""\
    #!%(python)s
    import os, signal, subprocess, sys
    result = subprocess.run([%(crisis)r] + sys.argv[1:], stdout=subprocess.PIPE)
    os.write(1, result.stdout.replace(b"Captian", b"Captain"))
    %(after)s
    if result.returncode < 0:
        signal.signal(-result.returncode, signal.SIG_DFL)
        os.kill(os.getpid(), -result.returncode)
    sys.exit(result.returncode)
    """)


class CompareBuilds(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-compare-test-")

    def wrapper(self, text):
        path = os.path.join(self.folder, "crisis-%d" % len(os.listdir(self.folder)))
        with open(path, "w") as file:
            file.write(text)
        os.chmod(path, 0o755)
        return path

    def filtered(self, after=""):
        return self.wrapper(FILTERED % {"python": sys.executable, "crisis": CRISIS, "after": after})

    def compare(self, new, *options):
        result = subprocess.run([sys.executable, TOOL, "-j", "2", "--games", GAME, *options, CRISIS, new],
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.stderr, "")
        return result.returncode, result.stdout

    def test_a_build_against_itself_differs_in_nothing(self):
        status, out = self.compare(CRISIS)
        self.assertEqual(status, 0, out)
        self.assertRegex(out, r"compare-builds: 1 games in plain text \(2 runs; 2 replays of them and "
                              r"of 0 recordings\), 1 games and 0 replays in the terminal \(2\d screens\) "
                              r"compared in [\d.]+ s: no differences\n$")

    def test_a_changed_word_in_the_transcript_is_shown_from_the_key_that_shows_it(self):
        status, out = self.compare(self.filtered(), "--plain-only")
        self.assertEqual(status, 1, out)
        self.assertIn("DIFF plain %s: --plain: standard output from key 20 ('k') on\n" % GAME, out)
        self.assertIn("  - Captian, Pirate Kamlegor is hailing us!!!\n"
                      "  + Captain, Pirate Kamlegor is hailing us!!!\n", out)
        # The recording and the replay's --check line are the program's own, so the same.
        self.assertNotIn("the recording\n", out)
        self.assertNotIn("--check", out)
        self.assertTrue(out.endswith(": 3 differences\n"), out)

    def test_a_file_left_in_the_games_folder_is_named(self):
        status, out = self.compare(self.filtered('open("extra.OXL", "wb").write(b"x")'), "--plain-only")
        self.assertEqual(status, 1, out)
        self.assertIn("DIFF plain %s: --plain: files in its folder\n"
                      "  extra.OXL: only NEW has it (file)\n" % GAME, out)

    def test_colours_that_differ_where_the_text_is_the_same_are_found_from_the_first_screen(self):
        sixteen = self.wrapper("#!/bin/sh\nTERM=xterm exec %s \"$@\"\n" % CRISIS)
        status, out = self.compare(sixteen, "--terminal-only")
        self.assertEqual(status, 1, out)
        first = out.split("\n")[2:5]
        self.assertRegex(first[0], r"^DIFF terminal %s: the screen at the start \(and 2\d later screens\)$"
                         % GAME)
        self.assertRegex(first[1], r"^  row 1: OLD .*\\e\[38;5;248m")
        self.assertRegex(first[2], r"^         NEW .*\\e\[37m")


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
