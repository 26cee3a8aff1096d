#!/usr/bin/env python3
"""How long a shared game's link is: a campaign of N turns played from a new start by the steady
player of tools/make-recordings that shops and fires torpedoes (its level-3 game, quitting at
the hail of turn N), recorded by the game itself, then crisis --share's link for it, decoded
back with Python's zlib and compared with the recording byte for byte.

    bench/share_link_size.py [--turns N] [--page URL] [BINARY]   (100 turns, build/test/crisis)

It prints the recording's size, its raw deflate and gzip's sizes, and the link's length; the
goal for 100 turns is a link under 4 KB."""

import argparse
import base64
import gzip
import importlib.machinery
import importlib.util
import os
import signal
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_BINARY = os.path.join(ROOT, "build", "test", "crisis")
GOAL = 4000


def make_recordings_module():
    path = os.path.join(ROOT, "tools", "make-recordings")
    loader = importlib.machinery.SourceFileLoader("make_recordings", path)
    found = importlib.util.spec_from_loader("make_recordings", loader)
    module = importlib.util.module_from_spec(found)
    loader.exec_module(module)
    return module


def record(binary, folder, turns):
    """The campaign of `turns` turns, played prompt by prompt as make-recordings plays, then
    once more with --record: the recording's path."""
    made = make_recordings_module()

    class Turns(made.LevelThree):
        def done(self, game, history):
            return game.turn >= turns

    player = Turns()
    keys, history = "", []
    for _ in range(made.MOST_RUNS):
        status, transcript = made.play(binary, folder, player.seed, keys)
        if status == 0:
            break
        if status != -signal.SIGHUP:
            sys.exit("the game ended with status %d" % status)
        game = made.Game(transcript)
        more = player.keys(game, history)
        if more is None:
            sys.exit("the game waits for a key the player does not know: %r" % transcript[-300:])
        history.append((game.prompt, more))
        keys += more
    recording = os.path.join(folder, "game.crec")
    status, _ = made.play(binary, folder, player.seed, keys, record=recording)
    if status != 0:
        sys.exit("the recorded game ended with status %d" % status)
    return recording


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--turns", type=int, default=100)
    parser.add_argument("--page", default="https://example.org/crisis/")
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    arguments = parser.parse_args()
    binary = os.path.abspath(arguments.binary)
    with tempfile.TemporaryDirectory(prefix="crisis-share-size-") as folder:
        recording = record(binary, folder, arguments.turns)
        with open(recording, "rb") as file:
            data = file.read()
        check = subprocess.run([binary, "--replay", recording, "--check"], capture_output=True,
                               text=True, check=True).stdout.strip()
        link = subprocess.run([binary, "--share", recording, "--page", arguments.page],
                              capture_output=True, text=True, check=True).stdout.strip()
    fragment = link.split("#r=", 1)[1]
    deflated = base64.urlsafe_b64decode(fragment + "=" * (-len(fragment) % 4))
    if zlib.decompress(deflated, -15) != data:
        sys.exit("the link does not decode to the recording")
    print(check)
    print("recording: %d bytes; raw deflate %d bytes; gzip -9 %d bytes"
          % (len(data), len(deflated), len(gzip.compress(data, 9))))
    print("link: %d characters (the address %d, the fragment %d); goal for 100 turns: under %d"
          % (len(link), len(arguments.page), len(fragment) + 3, GOAL))


if __name__ == "__main__":
    main()
