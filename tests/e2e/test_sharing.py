"""A game shared from the command line: crisis --share prints the link for a recording, the
page's address and "#r=" and the recording deflated raw in base64url, which Python's zlib
decodes back to the recording byte for byte, and which crisis --replay replays as it replays
the file; the page's address from --page or CRISIS_PAGE, none built in; a file that is no
recording, a recording whose link would pass 256 KiB, and a link cut short, tampered with or of
other characters, each refused with why."""

import base64
import os
import random
import re
import subprocess
import time
import unittest
import zlib

import folders
import recordings
import requirements
from crisis_tmux import CRISIS
from crisis_tmux import write_save

TIMEOUT = 30
PAGE = "https://example.org/crisis/"
ENVIRONMENT = {name: value for name, value in os.environ.items() if name != "CRISIS_PAGE"}
ENVIRONMENT.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
BASE64URL = re.compile(r"[A-Za-z0-9_-]+")


def run(folder, arguments, env=None):
    result = subprocess.run([CRISIS, *arguments], cwd=folder, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=TIMEOUT, env=dict(ENVIRONMENT, **(env or {})))
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode()


def decoded(link):
    """The recording a link carries, as the page's script decodes it."""
    fragment = link.split("#r=", 1)[1]
    return zlib.decompress(base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4)), -15)


class InAFolder(folders.InAFolder):
    def link(self, path, page=PAGE):
        status, out, errors = run(self.folder, ["--share", path, "--page", page])
        self.assertEqual((status, errors), (0, ""))
        self.assertTrue(out.endswith("\n") and out.count("\n") == 1, out)
        return out[:-1]


class Links(InAFolder):
    def test_every_recordings_link_decodes_to_its_bytes_and_replays_as_its_file(self):
        for name in recordings.names():
            with self.subTest(name):
                link = self.link(recordings.path(name))
                page, fragment = link.split("#r=")
                self.assertEqual(page, PAGE)
                self.assertRegex(fragment, BASE64URL)  # and no padding
                with open(recordings.path(name), "rb") as file:
                    self.assertEqual(decoded(link), file.read())
                summary = recordings.LastScreen(name).summary() + "\n"
                self.assertEqual(run(self.folder, ["--replay", link, "--check"]), (0, summary, ""))
                self.assertEqual(os.listdir(self.folder), [])
        # Watched through plain text, a link's game is the file's, transcript and all.
        link = self.link(recordings.path("save"))
        status, out, errors = run(self.folder, ["--plain", "--fast", "--replay", link])
        with open(recordings.path("save", ".txt"), encoding="utf-8") as file:
            self.assertEqual((status, out), (0, file.read()))
        # A link shared again for another page carries the same recording.
        again = self.link(link, "http://127.0.0.1:8000/")
        self.assertEqual(again.split("#r=")[1], link.split("#r=")[1])

    def test_the_pages_address_is_page_or_crisis_page_and_none_is_built_in(self):
        path = recordings.path("save")
        status, out, _ = run(self.folder, ["--share", path], {"CRISIS_PAGE": "http://localhost:8000/"})
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("http://localhost:8000/#r="), out)
        status, out, _ = run(self.folder, ["--share", path, "--page", PAGE],
                             {"CRISIS_PAGE": "http://localhost:8000/"})
        self.assertTrue(out.startswith(PAGE + "#r="), out)
        without = ("crisis: --share needs the address where you serve the page: --page URL, or "
                   "CRISIS_PAGE=URL in the environment (the manual says how to serve it)")
        bad = ("crisis: the page's address (--page or CRISIS_PAGE) is a URL with no blank, control "
               "character or '#' in it")
        for arguments, env, mistake in (
                (["--share", path], {}, without),
                (["--share", path], {"CRISIS_PAGE": ""}, without),
                (["--share", path, "--page", PAGE + "#top"], {}, bad),
                (["--share", path], {"CRISIS_PAGE": PAGE + " x"}, bad),
                (["--share", path, "--page", PAGE + "\x1b[2J"], {}, bad),
                (["--share", path, "--plain"], {}, "crisis: --share prints a link and plays no game: "
                                                   "only --page goes with it"),
                (["--share", path, "--replay", path], {}, "crisis: --share prints a link and plays "
                                                          "no game: only --page goes with it"),
                (["--page", PAGE], {}, "crisis: --page is the address of --share's link: it needs "
                                       "--share FILE"),
        ):
            with self.subTest(arguments=arguments, env=env):
                status, out, errors = run(self.folder, arguments, env)
                self.assertEqual((status, out), (2, ""))
                self.assertEqual(errors.split("\n")[0], mistake)
                self.assertIn("Usage: crisis [OPTION]...", errors)

    def test_the_link_goes_to_standard_output_alone_and_a_failed_write_fails(self):
        with open("/dev/full", "wb") as full:
            result = subprocess.run([CRISIS, "--share", recordings.path("save"), "--page", PAGE],
                                    stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                    env=ENVIRONMENT)
        self.assertEqual((result.returncode, result.stderr), (1, b"crisis: No space left on device\n"))


class Refusals(InAFolder):
    def test_a_file_that_is_no_recording_is_refused_as_a_replay_refuses_it(self):
        write_save(self.folder, "SAVED")
        with open(recordings.path("save")) as file:
            good = file.read()
        broken = self.file("broken.crec", good.replace("\nturn 2 ", "\nturn 9 "))
        line = good[:good.index("\nturn 2 ")].count("\n") + 2
        for path, problem in (
                ("gone.crec", "cannot open it: No such file or directory"),
                (self.folder, "cannot open it: Is a directory"),
                ("SAVED.OXL", "line 1: this is not a recording: a recording starts with "
                              "\"crisis-recording 1\""),
                (broken, "line %d: turn 9 follows turn 1" % line)):
            with self.subTest(path):
                self.assertEqual(run(self.folder, ["--share", path, "--page", PAGE]),
                                 (1, "", "crisis: %s cannot be shared: %s\n" % (path, problem)))

    def test_a_files_name_reaches_the_messages_without_a_control_character(self):
        # An escape sequence in a name would reach the terminal as a control; UTF-8 stays.
        for name, shown in (("a\x1b[2Jb.crec", "a?[2Jb.crec"), ("c\x9bd.crec", "c??d.crec"),
                            ("r\u00e9cit.crec", "r\u00e9cit.crec")):
            for arguments, verb in ((["--replay", name, "--check"], "replayed"),
                                    (["--share", name, "--page", PAGE], "shared")):
                with self.subTest(name=name, verb=verb):
                    self.assertEqual(run(self.folder, arguments),
                                     (1, "", "crisis: %s cannot be %s: cannot open it: No such file "
                                             "or directory\n" % (shown, verb)))
        game = subprocess.run([CRISIS, "--plain", "--fast", "--record", "x\x1b]0;t\x07.crec"],
                              cwd=self.folder, input=b"xnAnna\nNova\nk!!!!!\nk", capture_output=True,
                              timeout=TIMEOUT, env=ENVIRONMENT)
        self.assertEqual(game.returncode, 0)
        self.assertTrue(game.stderr.endswith(b"crisis: the game's recording is in x?]0;t?.crec\n"),
                        game.stderr)

    def test_a_recording_whose_link_would_pass_256_kib_is_refused_quickly_with_its_size(self):
        # A recording cut off after its header and two megabytes of comments that deflate
        # cannot shrink much: a link of some 2 MB.
        chance = random.Random(31)
        comments = "".join("# %s\n" % base64.b64encode(chance.randbytes(3000)).decode()
                           for _ in range(500))
        path = self.file("long.crec", "crisis-recording 1\nprogram crisis 1.0.0\nseed 1\n" + comments)
        started = time.monotonic()
        status, out, errors = run(self.folder, ["--share", path, "--page", PAGE])
        self.assertLess(time.monotonic() - started, 10)
        self.assertEqual((status, out), (1, ""))
        size = int(re.fullmatch(r"crisis: %s cannot be shared: its link would be (\d+) characters "
                                r"long, and a link holds at most 262144 \(256 KiB\)\n"
                                % re.escape(path), errors).group(1))
        self.assertGreater(size, 1_900_000)
        # One that fits is shared.
        with open(path) as file:
            fitting = self.file("fits.crec", file.read()[:150_000])
        self.assertLessEqual(len(self.link(fitting)), 262144)

    def test_a_link_cut_short_tampered_with_or_of_other_characters_is_refused(self):
        link = self.link(recordings.path("level-3-with-the-shop"))
        fragment = link.split("#r=")[1]
        middle = len(fragment) // 2
        flipped = fragment[:middle] + ("A" if fragment[middle] != "A" else "B") + fragment[middle + 1:]
        damaged = "crisis: the link cannot be replayed: cannot open it: the link's recording is damaged: "
        for name, changed, errors in (
                ("cut short", PAGE + "#r=" + fragment[:middle - middle % 4],
                 damaged + "its deflate stream is cut short\n"),
                ("cut by a character", PAGE + "#r=" + fragment[:middle - middle % 4 + 1],
                 "crisis: the link cannot be replayed: cannot open it: the link's recording (after "
                 "\"#r=\") is not base64url: it holds a character other than A-Z, a-z, 0-9, - and "
                 "_, or is cut short\n"),
                ("padded", link + "==",
                 "crisis: the link cannot be replayed: cannot open it: the link's recording (after "
                 "\"#r=\") is not base64url: it holds a character other than A-Z, a-z, 0-9, - and "
                 "_, or is cut short\n"),
                ("more after it", link + "AAAA", damaged + "bytes follow the end of its deflate stream\n"),
                ("empty", PAGE + "#r=",
                 "crisis: the link cannot be replayed: cannot open it: the link's recording (after "
                 "\"#r=\") is not base64url: it holds a character other than A-Z, a-z, 0-9, - and "
                 "_, or is cut short\n"),
        ):
            with self.subTest(name):
                self.assertEqual(run(self.folder, ["--replay", changed, "--check"]), (1, "", errors))
        # A character changed inside: refused as the bytes it gives are refused, never replayed as
        # the game it was.
        status, out, errors = run(self.folder, ["--replay", PAGE + "#r=" + flipped, "--check"])
        self.assertEqual((status, out), (1, ""))
        self.assertRegex(errors, r"^crisis: (the link cannot be replayed|the replay leaves the "
                                 r"recording)")


if __name__ == "__main__":
    requirements.main()
