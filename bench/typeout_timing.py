#!/usr/bin/env python3
"""The typed-out text's timing on the real terminal, and its tones on SDL's disk driver.

    bench/typeout_timing.py [build folder] [letters]     (build/test and 700 unless given)

Drives tests/typeout_probe, which types letters with the briefing's rhythm (tone on, letter,
30 ms, tone off, 30 ms), on a pseudo-terminal, and times each letter's arrival on the
terminal: the whole text against its nominal time (60 ms a letter) and each letter's
lateness against a steady rhythm of 60 ms anchored at the least late letter. 700 letters is about the length of the
briefing's typed-out part. The tones go to SDL's disk driver, whose file is read back for the
number and the lengths of the bursts of sound (with buffers of 480 samples, 10 ms, since
the disk driver's clock is its sleeps of whole milliseconds between buffers)."""

import array
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun, shown  # noqa: E402

RATE = 48000


def letter_arrivals(run):
    """The arrival time (ns) of each typed letter, in order."""
    text, times = b"", []
    for at, data in run.chunks:
        visible = shown(data)
        text += visible
        times += [at] * len(visible)
    start = text.index(b"Typing:") + len(b"Typing:")
    end = text.index(b"Done", start)
    return [times[i] for i in range(start, end) if 97 <= text[i] <= 122]


def bursts_in(samples):
    """(start, end) sample of every run of sound."""
    bursts, start = [], None
    for i, value in enumerate(samples):
        if value != 0.0 and start is None:
            start = i
        elif value == 0.0 and start is not None:
            bursts.append((start, i))
            start = None
    return bursts


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def lateness(times_ms, period_ms):
    """How late each event is against a steady rhythm anchored at the earliest of them."""
    offsets = [at - period_ms * k for k, at in enumerate(times_ms)]
    anchor = min(offsets)
    return [offset - anchor for offset in offsets]


def report_letters(arrivals, letters):
    times = [at / 1e6 for at in arrivals]
    late = lateness(times, 60)
    span = times[-1] - times[0]
    print(f"letters shown: {len(times)} of {letters}")
    print(f"first to last letter: {span:.2f} ms, nominal {60 * (letters - 1)} ms, "
          f"off by {span - 60 * (letters - 1):+.2f} ms")
    print(f"lateness of each letter (ms): median {statistics.median(late):.3f}, "
          f"p99 {percentile(late, 0.99):.3f}, max {max(late):.3f}")


def report_tones(file, letters):
    samples = array.array("f")
    with open(file, "rb") as raw:
        samples.frombytes(raw.read())
    bursts = bursts_in(samples)
    # The first letters come before the device plays: the sound starts in the background.
    print(f"bursts of sound in the disk file: {len(bursts)} of {letters} "
          f"(the first {letters - len(bursts)} letters came before the device played)")
    if len(bursts) < 2:
        return
    lengths = [(end - start) * 1000 / RATE for start, end in bursts]
    gaps = [(bursts[i + 1][0] - bursts[i][1]) * 1000 / RATE for i in range(len(bursts) - 1)]
    spacing = [(bursts[i + 1][0] - bursts[i][0]) * 1000 / RATE for i in range(len(bursts) - 1)]
    print(f"burst length (ms; 30 ms tone, 1 ms fade): median {statistics.median(lengths):.3f}, "
          f"min {min(lengths):.3f}, max {max(lengths):.3f}")
    print(f"gap (ms): median {statistics.median(gaps):.3f}, min {min(gaps):.3f}, max {max(gaps):.3f}")
    # The disk driver's clock is its sleeps between buffers, a little slow; the sound follows
    # the game's clock and makes up the difference in the gaps.
    print(f"start to start (ms): median {statistics.median(spacing):.3f}, "
          f"min {min(spacing):.3f}, max {max(spacing):.3f}")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/test")
    letters = int(sys.argv[2]) if len(sys.argv) > 2 else 700
    probe = os.path.join(build, "tests", "typeout_probe")
    with tempfile.TemporaryDirectory() as folder:
        file = os.path.join(folder, "sound.raw")
        # Buffers of 10 ms: the disk driver sleeps whole milliseconds between buffers.
        run = PtyRun([probe, str(letters), "480"], folder=folder,
                     env={"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": file})
        run.wait_for(b"Done", timeout=letters * 0.06 + 30)
        run.send(b" ")
        run.wait_exit()
        report_letters(letter_arrivals(run), letters)
        report_tones(file, letters)


if __name__ == "__main__":
    main()
