#!/usr/bin/env python3
"""Bytes crisis sends the terminal for one whole turn, on a pseudo-terminal of 80x25.

    bench/turn_bytes.py [--runs N] [BINARY]      (5 runs of build/test/crisis unless given)

A turn is the status report, the shop from level 1 on (left with "Q" at once), the hail,
"A", the enemy report, its pause, the fight screen and one round, "F", whose phaser shot
destroys the enemy (the saved ship's weapon is strong enough). The campaign comes from a
saved game written here: the first turn is the one after the load and its code, the second
the one after a won fight. The enemy's names and numbers are drawn at random, so the figures
are the median and the largest of the runs. The bytes of a turn are those written from the key that starts
it until the game waits for the key after the fight.

The terminal's screen is followed through the turn by a small emulator of the few sequences
xterm's description uses, so the figure comes with a check that the turn left no old text:
every row shows exactly what the fight wrote."""

import argparse
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun, shown  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(os.path.dirname(HERE), "build", "test", "crisis")
CODE = b"Zq9!x"


def save_file(level):
    values = [b"Anna", b"Nova", b"5000", b"0", str(level).encode(), b"100", b"100", b"30000",
              b"5", CODE]
    return b"".join(value + b"\r\n" for value in values) + b" " * 140


class Emulator:
    """The visible text of an 80x25 xterm, for the sequences crisis sends it."""

    SEQUENCE = re.compile(r"\x1b\[([0-9;?]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78]")

    def __init__(self):
        self.rows = [[" "] * 80 for _ in range(25)]
        self.row = self.column = 0
        self.pending = False

    def scroll(self):
        self.rows = self.rows[1:] + [[" "] * 80]

    def put(self, char):
        if self.pending:
            self.pending = False
            self.column = 0
            if self.row == 24:
                self.scroll()
            else:
                self.row += 1
        self.rows[self.row][self.column] = char
        if self.column == 79:
            self.pending = True
        else:
            self.column += 1

    def feed(self, data):
        text = data.decode("utf-8", "replace")
        at = 0
        while at < len(text):
            if text[at] == "\x1b":
                match = self.SEQUENCE.match(text, at)
                if match:
                    self.control(match)
                    at = match.end()
                else:
                    at += 1
                continue
            char = text[at]
            at += 1
            if char == "\n":
                self.pending = False
                if self.row == 24:
                    self.scroll()
                else:
                    self.row += 1
            elif char == "\r":
                self.pending = False
                self.column = 0
            elif char == "\b":
                self.pending = False
                self.column = max(0, self.column - 1)
            elif ord(char) >= 32:
                self.put(char)

    def control(self, match):
        if match.group(2) is None:
            return
        numbers = [int(n) if n else 0 for n in match.group(1).lstrip("?").split(";")]
        final = match.group(2)
        if final == "H":
            self.row = max(numbers[0], 1) - 1
            self.column = max(numbers[1] if len(numbers) > 1 else 1, 1) - 1
            self.pending = False
        elif final == "J" and numbers[0] in (0, 2, 3):
            start = self.row if numbers[0] == 0 else 0
            if numbers[0] == 0:
                self.rows[self.row][self.column:] = [" "] * (80 - self.column)
                start += 1
            for row in range(start, 25):
                self.rows[row] = [" "] * 80
        elif final == "K":
            if numbers[0] == 0:
                self.rows[self.row][self.column:] = [" "] * (80 - self.column)
            elif numbers[0] == 1:
                self.rows[self.row][:self.column + 1] = [" "] * (self.column + 1)
            else:
                self.rows[self.row] = [" "] * 80
            self.pending = False
        elif final == "X":
            count = max(numbers[0], 1)
            end = min(80, self.column + count)
            self.rows[self.row][self.column:end] = [" "] * (end - self.column)

    def text(self):
        return ["".join(row).rstrip() for row in self.rows]


def settle(run, seconds=0.15):
    """Reads until the program has written nothing for a while: it waits for a key."""
    last = len(run.output)
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        run._read(0.01)
        if len(run.output) != last:
            last = len(run.output)
            until = time.monotonic() + seconds


def turn(run, screen, start_key, level):
    """Plays one turn from the key that starts it; its bytes and the screen at its end."""
    before = len(run.output)
    run.send(start_key)
    settle(run)
    if level > 0:
        run.send(b"q")
        settle(run)
    for key in (b"a", b" ", b"f"):
        run.send(key)
        settle(run)
    data = run.output[before:]
    screen.feed(data)
    if b"You destroy" not in shown(data):
        raise RuntimeError("the turn did not end with the winning shot")
    return len(data)


def check_screen(screen):
    """The fight screen shows the round and the shot, and nothing of the turn before it."""
    rows = [row for row in screen.text() if row]
    expected_start = ["Your sheilds", "His shields", "Do you wish to...", "[L]aunch Photons",
                      "[F]ire Phasers", "[R]etreat!", "You destroy"]
    problems = []
    if len(rows) != len(expected_start):
        problems.append("rows shown: %r" % rows)
    for row, start in zip(rows, expected_start):
        if not row.startswith(start):
            problems.append("row %r should start %r" % (row, start))
    return problems


def measure(binary, level, folder):
    with open(os.path.join(folder, "TURN.OXL"), "wb") as file:
        file.write(save_file(level))
    run = PtyRun([binary], folder=folder)
    run.wait_for(b"Press any key to continue")
    run.send(b" ")
    run.wait_for(b"load a saved game")
    run.send(b"y")
    run.wait_for(b"file name")
    run.send(b"TURN\r")
    run.wait_for(b"verification code!")
    run.send(CODE)
    settle(run)
    screen = Emulator()
    screen.feed(run.output)
    figures = []
    for start_key in (b"\r", b" "):
        figures.append(turn(run, screen, start_key, level))
        problems = check_screen(screen)
        if problems:
            raise RuntimeError("old text left on the screen: " + "; ".join(problems))
    run.send(b"\x03")
    run.wait_exit()
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    options = parser.parse_args()
    binary = os.path.abspath(options.binary)
    with tempfile.TemporaryDirectory() as folder:
        for level, shop in ((0, ""), (3, ", with the shop")):
            runs = [measure(binary, level, folder) for _ in range(options.runs)]
            figures = []
            for which in (0, 1):
                sizes = [run[which] for run in runs]
                figures.append("%d (largest %d)" % (statistics.median(sizes), max(sizes)))
            print("level %d%s: a whole turn sends %s bytes after a load, %s after a won fight,"
                  " median of %d runs; no old text left on screen"
                  % (level, shop, figures[0], figures[1], options.runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
