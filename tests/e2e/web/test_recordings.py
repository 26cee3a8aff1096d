"""Recordings on the page: every recording of tests/recordings opened with the file button and
replayed, the run ending on the screen it ends with, its beginning and its end with the check's
line said in the page's status line, and of a fast replay's text only its last screen's in the
log; a replay at its own pace stopped by a key; every game the page plays recorded and offered
while it plays, after it ends and after a crash, and replayed on the page again; a file that is
no recording refused with its line."""

import os
import shutil
import tempfile
import unittest

import crisis_page
from crisis_page import PageSession, serve

import recordings  # noqa: E402  (tests/e2e, on the path through crisis_page)

GAME_OVER = "The game is over. Press a key or click to play again."
# Every text the page's status line takes, in order, from the moment it is installed.
FOLLOW_STATUS = """
window.statusSaid = [];
new MutationObserver(() => window.statusSaid.push(document.getElementById("message").textContent))
  .observe(document.getElementById("message"), {childList: true, characterData: true, subtree: true});
"""


def normal(line):
    return " ".join(line.split())


def transcript_lines(name):
    """The lines of a recording's plain transcript as a reader has them: the line editor's
    erasing done, blanks collapsed, empty lines left out."""
    with open(recordings.path(name, ".txt"), encoding="utf-8") as file:
        text = file.read()
    lines = []
    for raw in text.split("\n"):
        line, at = [], 0
        for character in raw:
            if character == "\b":
                at = max(0, at - 1)
                continue
            line[at:at + 1] = [character]
            at += 1
        if normal("".join(line)):
            lines.append(normal("".join(line)))
    return lines


def text_of(s, element):
    return s.js("return document.getElementById(arguments[0]).textContent", element)


def offered_recording(s):
    """What "this game's recording" downloads now: the link made as a click makes it."""
    return s.js(
        "const link = document.getElementById('recording');"
        "link.dispatchEvent(new MouseEvent('click', {cancelable: true}));"
        "return fetch(link.href).then((response) => response.text());")


class Recordings(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="crisis-web-recordings-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def replay(self, s, path, fast=True):
        if fast != s.js("return document.getElementById('fast').checked"):
            s.js("document.getElementById('fast').click()")
        s.upload(path)

    def assert_last_screen(self, s, name):
        """The run ends on the recording's last screen, which stays."""
        expected = recordings.LastScreen(name)
        s.wait_until(lambda: s.ended() is not None, "the end of the replay of " + name, timeout=60)
        self.assertEqual([row.rstrip() for row in s.rows()], [row.rstrip() for row in expected.rows])
        screen = s.screen()
        self.assertEqual(screen["colours"], expected.colours)
        self.assertEqual(screen["cursor"], [expected.cursor[1] + 1, expected.cursor[0] + 1])
        return expected

    def test_every_recording_replays_on_the_page_as_the_game_it_recorded(self):
        with serve() as url, PageSession(url) as s:
            s.js(FOLLOW_STATUS)
            for name in recordings.names():
                with self.subTest(name):
                    s.js("window.statusSaid = []")
                    before = len(s.log_lines())
                    self.replay(s, recordings.path(name))
                    expected = self.assert_last_screen(s, name)
                    self.assertEqual(s.ended(), 0)
                    begun = "Replaying %s.crec without delays; a key stops it." % name
                    ended = "The replay of %s.crec has ended. %s. %s" % (name, expected.summary(), GAME_OVER)
                    self.assertEqual([said for said in s.js("return window.statusSaid") if said],
                                     [begun, ended])
                    tree = s.accessibility()
                    self.assertEqual(tree.text(tree.find("status")), ended)
                    self.assertEqual(text_of(s, "reason"), "")
                    self.assertEqual(s.files(), [], "a replay writes no saved game")
                    # The log holds the text of the last screen alone (since it was cleared, what
                    # fits its rows), not the whole game read at once.
                    lines = s.log_lines()[before:]
                    self.assertTrue(0 < len(lines) <= 25, lines)
                    self.assertEqual(lines, transcript_lines(name)[-len(lines):])
                    self.assertEqual(lines[-1], normal([row for row in expected.rows if row.strip()][-1]))

    def test_a_game_of_the_page_is_recorded_and_replays_on_the_page(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            self.assertEqual(offered_recording(s).split("\n")[:4],
                             ["crisis-recording 1", "program crisis %s (web page)"
                              % os.environ["CRISIS_VERSION"],
                              s.js("return window.crisis.recording()").split("\n")[2], "keys x"])
            crisis_page.name_a_new_campaign(s)
            crisis_page.end_with_a_wrong_code(s)
            recorded = offered_recording(s)
            self.assertIn("\nkeys kwrong<Enter>\n", recorded)
            self.assertIn("\nend wrong-code status 0 turns 0 level 0 score 0 state ", recorded)
            path = os.path.join(self.folder, "page.crec")
            with open(path, "w", encoding="utf-8") as file:
                file.write(recorded)
            self.replay(s, path)
            s.wait_until(lambda: s.ended() == 0, "the end of the replay")
            self.assertIn("forgetting.", s.text())
            self.assertTrue(text_of(s, "message").startswith(
                "The replay of page.crec has ended. The replay matches the recording: 0 turns, level 0, "
                "score 0, wrong code."))

    def test_a_replay_at_its_own_pace_types_the_briefing_and_a_key_stops_it(self):
        with serve() as url, PageSession(url) as s:
            self.replay(s, recordings.path("destroyed"), fast=False)
            self.assertEqual(text_of(s, "message"), "Replaying destroyed.crec at its own pace; a key stops it.")
            # Some forty seconds of typing are left: the key comes long before its end.
            s.wait_for("This mission is", timeout=30)
            self.assertIsNone(s.ended())
            # At its own pace, the log reads each line as it comes.
            self.assertIn("Enter your verification code.", s.log_lines())
            s.type("x")
            s.wait_until(lambda: s.ended() == 0, "the replay's stop")
            self.assertEqual(text_of(s, "reason"),
                             "The replay stopped before its first turn: a key was pressed.")
            self.assertEqual(text_of(s, "message"), "The replay of destroyed.crec has ended. " + GAME_OVER)
            self.assertNotIn("GOOD LUCK", s.text())

    def test_the_recording_is_offered_after_a_crash(self):
        with serve() as url, PageSession(url) as s:
            s.wait_for("Press any key to continue")
            s.type("x")
            s.cursor_after("Do you wish to load a saved game? ")
            # As the browser raises it for an error of the page's own script.
            s.js("window.dispatchEvent(new ErrorEvent('error', {message: 'a test crash', "
                 "filename: new URL('crisis.js', location.href).href}))")
            s.wait_until(lambda: s.ended() == 1, "the crash")
            self.assertEqual(offered_recording(s).split("\n")[3], "keys x")

    def test_a_file_that_is_no_recording_it_replays_is_refused_with_its_line(self):
        with serve() as url, PageSession(url) as s:
            for text, reason in (
                    ("crisis-recording 2\nprogram crisis 2.0.0\nseed 1\n",
                     "This is no recording to replay: line 1: a recording of version 2, newer than "
                     "this program replays (version 1)."),
                    ("crisis-recording 1\nprogram crisis\nseed 1\nkeys x\nturn 7 level 0\n",
                     "The replay leaves the recording before its first turn: line 5: a turn is "
                     "\"turn N level L score S state HHHHHHHH\"."),
                    # An editor's changes: still a recording, refused as one, not as a save.
                    ("\ufeffcrisis-recording 1\nprogram crisis\nseed 1\n",
                     "This is no recording to replay: line 1: the recording starts with a "
                     "byte-order mark (EF BB BF), which an editor added: a recording is UTF-8 "
                     "without one."),
                    ("crisis-recording 1\rprogram crisis\rseed 1\r",
                     "This is no recording to replay: line 1: the recording's lines end in a "
                     "carriage return alone (CR): a recording's lines end in LF, or CR LF."),
                    ("\n  crisis-recording 1\nprogram crisis\nseed 1\n",
                     "This is no recording to replay: line 1: this is not a recording: a "
                     "recording starts with \"crisis-recording 1\"."),
            ):
                with self.subTest(reason[:40]):
                    path = os.path.join(self.folder, "bad.crec")
                    with open(path, "w", encoding="utf-8", newline="") as file:
                        file.write(text)
                    self.replay(s, path)
                    s.wait_until(lambda: s.ended() == 1, "the refusal")
                    self.assertEqual(text_of(s, "reason"), reason)


if __name__ == "__main__":
    crisis_page.main()
