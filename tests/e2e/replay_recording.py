"""Replays one recording of tests/recordings on one device and checks that it is the recorded
game: on no device (--check prints its summary), through plain text (the transcript beside the
recording, byte for byte) or in the real terminal through tmux (the screen the recording ends
with, glyphs, colours and cursor, held until a key ends the game with status 0).

usage: replay_recording.py null|plain|terminal NAME
"""

import os
import subprocess
import sys
import tempfile

import recordings
import requirements
from crisis_tmux import CRISIS, CrisisSession
from screen_texts import replay_over

TIMEOUT = 60


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def run(name, *options):
    """The replay in an empty folder of its own, which it must leave empty."""
    with tempfile.TemporaryDirectory(prefix="crisis-replay-") as folder:
        result = subprocess.run([CRISIS, "--replay", recordings.path(name), *options], cwd=folder,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT,
                                env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
        if os.listdir(folder):
            fail("the replay wrote into its folder: %s" % os.listdir(folder))
    return result


def on_no_device(name):
    result = run(name, "--check")
    expected = recordings.LastScreen(name).summary() + "\n"
    if (result.returncode, result.stdout.decode(), result.stderr) != (0, expected, b""):
        fail("status %d, printed %r (expected %r), errors %r"
             % (result.returncode, result.stdout.decode(), expected, result.stderr.decode()))


def through_plain_text(name):
    result = run(name, "--plain", "--fast")
    with open(recordings.path(name, ".txt"), "rb") as file:
        transcript = file.read()
    words = replay_over(recordings.LastScreen(name).summary()).encode()
    if result.returncode != 0 or result.stderr != words:
        fail("status %d, errors %r (expected %r)"
             % (result.returncode, result.stderr.decode(), words.decode()))
    if result.stdout != transcript:
        got, want = result.stdout.decode().split("\n"), transcript.decode().split("\n")
        line = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        fail("the transcript differs at line %d:\n  replayed: %r\n  recorded: %r"
             % (line + 1, got[line] if line < len(got) else None,
                want[line] if line < len(want) else None))


def in_the_terminal(name):
    if requirements.TERMINAL.opted_out():
        print("skipped: %s=1" % requirements.TERMINAL.opt_out)
        sys.exit(requirements.SKIPPED)
    if not requirements.TERMINAL.present():
        fail(requirements.TERMINAL.missing_message())
    expected = recordings.LastScreen(name)
    with CrisisSession(args=["--replay", recordings.path(name), "--fast"]) as s:
        s.wait_until(lambda: [row.rstrip() for row in s.rows()] ==
                     [row.rstrip() for row in expected.rows],
                     "the recording's last screen:\n" + "\n".join(r.rstrip() for r in expected.rows),
                     timeout=TIMEOUT)
        colours = s.colours()
        for row in range(25):
            for column in range(80):
                if expected.rows[row][column].strip() and \
                        colours[row][column] != expected.colours[row][column]:
                    fail("row %d column %d is in colour %s, recorded %d"
                         % (row + 1, column + 1, colours[row][column],
                            expected.colours[row][column]))
        if s.cursor() != expected.cursor:
            fail("the cursor is at %s, recorded %s" % (s.cursor(), expected.cursor))
        if s.exited():
            fail("the replay did not hold its last screen")
        s.keys("x")
        status = s.wait_exit(TIMEOUT)
        if status != 0:
            fail("the replay ended with status %d:\n%s" % (status, s.text()))
        # Once the terminal is given back, the replay's closing words, wrapped at its width.
        s.wait_for_wrapped(replay_over(expected.summary()).rstrip("\n"), timeout=TIMEOUT)


DEVICES = {"null": on_no_device, "plain": through_plain_text, "terminal": in_the_terminal}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in DEVICES or sys.argv[2] not in recordings.names():
        fail(__doc__)
    DEVICES[sys.argv[1]](sys.argv[2])
    print("%s on %s: the recorded game" % (sys.argv[2], sys.argv[1]))
