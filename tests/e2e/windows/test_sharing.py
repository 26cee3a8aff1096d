"""Sharing and keeping games on Windows, under Wine: crisis.exe --share prints the link the POSIX
build prints for a recording (Python's zlib decodes it back to the recording byte for byte),
--replay replays a link as the file, the page's address comes from CRISIS_PAGE as well, and
--keep keeps a new game in %LOCALAPPDATA%\\crisis\\games (the prefix's own), the last hundred of
them, and names it in the closing words."""

import base64
import os
import re
import shutil
import subprocess
import unittest
import zlib

import windows_session  # noqa: F401  (puts the e2e folder on the path)
import recordings
import requirements
from screen_texts import file_bytes, wrong_code_words
from windows_session import PLAIN_TIMEOUT, WINDOWS_MANUAL, InWine, plain_environment
import wine

PAGE = "https://example.org/crisis/"
WRONG_CODE_KEYS = b"xnAnna\nNova\nk!!!!!\nk"


def run(folder, arguments, stdin=None, extra=None):
    return windows_session.run(folder, arguments, stdin, plain_environment(extra))


class Sharing(InWine):
    def test_a_recordings_link_is_the_posix_builds_and_replays_as_its_file(self):
        for name in ("save", "level-3-with-the-shop"):
            with self.subTest(name):
                status, out, errors = run(self.folder, ["--share", recordings.path(name)],
                                          extra={"CRISIS_PAGE": PAGE})
                self.assertEqual((status, errors), (0, b""))
                link = out.decode()
                self.assertTrue(link.startswith(PAGE + "#r=") and link.endswith("\n"), link)
                fragment = link[len(PAGE) + 3:-1]
                self.assertRegex(fragment, r"^[A-Za-z0-9_-]+$")
                recording = zlib.decompress(
                    base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4)), -15)
                self.assertEqual(recording, file_bytes(recordings.path(name)))
                expected = recordings.LastScreen(name).summary() + "\n"
                self.assertEqual(run(self.folder, ["--replay", link[:-1], "--check"]),
                                 (0, expected.encode(), b""))
        status, _, errors = run(self.folder, ["--share", recordings.path("save")])
        self.assertEqual(status, 2)
        self.assertTrue(errors.startswith(b"crisis: --share needs the address where you serve the "
                                          b"page"), errors)

    def local_app_data(self):
        """The prefix's %LOCALAPPDATA%, as Windows names it and as this machine does (Wine sets
        it for its programs whatever the environment says)."""
        shown = subprocess.run(["wine", "cmd", "/c", "echo", "%LOCALAPPDATA%"], capture_output=True,
                               text=True, timeout=PLAIN_TIMEOUT, env=plain_environment(), check=True)
        windows = shown.stdout.strip()
        self.assertRegex(windows, r"^[A-Z]:\\")
        unix = subprocess.run(["winepath", "-u", windows], capture_output=True, text=True,
                              timeout=PLAIN_TIMEOUT, env=plain_environment(), check=True).stdout.strip()
        return windows, unix

    def test_a_kept_game_goes_to_localappdata_the_last_hundred_of_them(self):
        windows_local, local = self.local_app_data()
        self.addCleanup(shutil.rmtree, os.path.join(local, "crisis"), True)
        games = os.path.join(local, "crisis", "games")
        os.makedirs(games)
        # A hundred games kept before, the oldest first.
        older = ["2026-12-%02dT10-00-00Z-%d.crec" % (1 + i // 10, i) for i in range(100)]
        for name in older:
            with open(os.path.join(games, name), "w") as file:
                file.write("an older game")
        keys = os.path.join(self.folder, "keys")
        with open(keys, "wb") as file:
            file.write(WRONG_CODE_KEYS)
        status, _, errors = run(self.folder, ["--plain", "--fast", "--seed", "42", "--keep"], keys)
        self.assertEqual(status, 0, errors)
        new = sorted(set(os.listdir(games)) - set(older))
        self.assertEqual(len(new), 1, os.listdir(games))
        self.assertRegex(new[0], r"^\d{4}-\d\d-\d\dT\d\d-\d\d-\d\dZ-42\.crec$")
        self.assertEqual(sorted(os.listdir(games)), sorted(older[1:] + new))
        place = windows_local + "\\crisis\\games\\" + new[0]
        self.assertEqual(errors.decode(), wrong_code_words(WINDOWS_MANUAL) +
                         "crisis: the game is kept in %s\n" % place)
        self.assertEqual(run(self.folder, ["--replay", os.path.join(games, new[0]), "--check"]),
                         (0, b"The replay matches the recording: 0 turns, level 0, score 0, "
                             b"wrong code\n", b""))


if __name__ == "__main__":
    requirements.main(wine.WINE)
