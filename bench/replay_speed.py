#!/usr/bin/env python3
"""How fast crisis --replay FILE --check replays: turns a second, on no device, the whole
program timed from its start to its end (reading the recording, playing every turn and checking
every checkpoint, the last screen and the end).

    bench/replay_speed.py [--turns N] [--runs R] [BINARY]   (100,000 turns, 5 runs of build/test/crisis)

The recording is made here by the game itself: a strong ship at level 10 loaded from a saved
game (where no race is drawn any more, so the enemies barely fire back) plays N turns of the
shop's two purchases, an attack, a phaser shot and the pauses, from keys in a file, with
--plain --fast --record; then it quits. The figure is the median of the runs, and the
slowest."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(os.path.dirname(HERE), "build", "test", "crisis")
CODE = "Zq9!x"
GOAL = 20000


def save_file():
    values = ["Vera", "Endurance", 3000, 0, 10, 30000, 30000, 6100, 5, CODE]
    return b"".join(str(value).encode() + b"\r\n" for value in values) + b" " * 140


def make_recording(binary, folder, turns):
    with open(os.path.join(folder, "HIGH.OXL"), "wb") as file:
        file.write(save_file())
    # The title, the load and its code; then each turn: two phaser units bought (their cost in
    # experience keeps the level where it is, so the 16-bit growth of the levels never wraps),
    # the shop left, the attack, the enemy's pause, a shot, the pause after the fight (a key out
    # of step falls on a menu that ignores it). Then, wherever the game is, keys that end the
    # fight and quit at the next hail.
    keys = "xyHIGH\n" + CODE + "\n" + "11qakfk" * turns + "fkqq" * 50
    keys_path = os.path.join(folder, "keys")
    with open(keys_path, "w") as file:
        file.write(keys)
    recording = os.path.join(folder, "long.crec")
    with open(keys_path, "rb") as stdin:
        result = subprocess.run([binary, "--plain", "--fast", "--seed", "2026", "--record",
                                 recording], cwd=folder, stdin=stdin, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, env=dict(os.environ, LANG="C.UTF-8"))
    if result.returncode != 0:
        sys.exit("the recorded game ended with status %d: %s" % (result.returncode, result.stderr))
    return recording


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--turns", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="crisis-replay-speed-") as folder:
        recording = make_recording(os.path.abspath(arguments.binary), folder, arguments.turns)
        size = os.path.getsize(recording)
        seconds = []
        summary = ""
        for _ in range(arguments.runs):
            started = time.perf_counter()
            result = subprocess.run([arguments.binary, "--replay", recording, "--check"],
                                    capture_output=True, text=True, cwd=folder)
            seconds.append(time.perf_counter() - started)
            if result.returncode != 0:
                sys.exit("the replay failed: %s" % result.stderr)
            summary = result.stdout.strip()
    turns = int(summary.split(": ")[1].split(" ")[0])
    median = statistics.median(seconds)
    print(summary)
    print("recording: %d turns, %.1f MB" % (turns, size / 1e6))
    print("replay --check: median %.3f s (slowest %.3f s) of %d runs" % (median, max(seconds), len(seconds)))
    print("turns a second: %.0f (slowest run %.0f); goal %d" % (turns / median, turns / max(seconds), GOAL))


if __name__ == "__main__":
    main()
