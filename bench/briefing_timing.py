#!/usr/bin/env python3
"""The briefing's typed-out part in the real terminal, against its nominal time, and its tones.

    bench/briefing_timing.py [--reference] [build folder] [runs]   (build/test and 1 unless given)

Plays crisis on a pseudo-terminal up to the end of the briefing (names Anna and Nova, the
code read off the screen and typed back) and times every typed-out character that shows on
the terminal (a typed space over a blank cell sends nothing). Each character has a slot of
60 ms, and two pauses of 500 ms stand between them; each character's lateness is measured
against the slot it falls in, anchored at the least late one, and the whole typed-out part
from its first character to its last against its nominal time. The tones go to SDL's disk
driver, whose file is read back: one burst of 30 ms (and a 1 ms fade) for every typed
character. The disk driver's clock is its sleeps between buffers, in whole milliseconds:
10 ms for the game's buffers of 512 samples (10.7 ms), so it runs some 6 % fast; the sound
follows the game's clock and makes up the difference in the gaps. Then the processor time the
game uses while it waits 3 s for a key at the prompt after the briefing, from the moment the
prompt shows, right after the last tone.

With --reference, each run of the game is followed by one of the game without a sound device
and one of bench/typing_reference, which types as many characters at the same pace with
nothing but absolute sleeps, measured alike: its lateness and processor time are the
near-limit of what the delays could cost. Processor time is given for the whole process and
for the game's own thread (the sound has threads of its own)."""

import array
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun, idle_cost, shown  # noqa: E402

RATE = 48000
CODE_LABEL = b"Your verification code is "
# The briefing's typed-out characters for a first name of four letters, spaces included.
TYPED_CHARACTERS = 16 + 11 + (5 + 4 + 58) + 576 + 25 + 12
SLOT_MS = 60
PAUSE_MS = 500
# The typed-out runs between the pauses, for the reference.
TYPED_RUNS = (16 + 11, (5 + 4 + 58) + 576 + 25, 12)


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


def report_tones(file, characters):
    samples = array.array("f")
    with open(file, "rb") as raw:
        samples.frombytes(raw.read())
    bursts = bursts_in(samples)
    # Letters typed before the device plays have no sound: it starts in the background.
    print(f"bursts of sound in the disk file: {len(bursts)} of {characters}")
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


def cpu_seconds(pid):
    """User and system time the process has used so far, and its main thread's time on a
    processor (the scheduler's count, finer than clock ticks)."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    with open(f"/proc/{pid}/task/{pid}/schedstat") as stat:
        main_thread = int(stat.read().split()[0]) / 1e9
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), main_thread


def play_to_the_briefing(run):
    run.wait_for(b"Press any key to continue")
    time.sleep(0.5)  # a player reads the title for longer than the sound takes to start
    run.send(b"x")
    run.wait_for(b"Do you wish to load a saved game?")
    run.send(b"n")
    run.wait_for(b"What is your first name?")
    run.send(b"Anna\r")
    run.wait_for(b"[No {The} in front of the name]")
    run.send(b"Nova\r")
    run.wait_for(b"Press any key to continue...")
    text = shown(run.output)
    start = text.index(CODE_LABEL) + len(CODE_LABEL)
    code = text[start:start + 5]
    run.send(b"k")
    run.wait_for(b"Enter your verification code.")
    return code


def typed_arrivals(run, after_chunk):
    """(ms, character) of every character shown after the code was typed back."""
    arrivals = []
    for at, data in run.chunks[after_chunk:]:
        for character in shown(data).decode("utf-8", "replace"):
            if character.strip():
                arrivals.append((at / 1e6, character))
    return arrivals


def slots(arrivals):
    """The slot of each arrival (pauses counted in), and how far it is from the slot's start."""
    placed, slot, pauses = [], 0, 0
    first = arrivals[0][0]
    for index, (at, _) in enumerate(arrivals):
        if index > 0:
            gap = at - arrivals[index - 1][0]
            # A pause leaves 500 ms, 20 ms more than a whole number of slots, in its gap.
            if gap > PAUSE_MS and abs((gap - PAUSE_MS) / SLOT_MS - round((gap - PAUSE_MS) / SLOT_MS)) < 0.25:
                pauses += 1
                gap -= PAUSE_MS
            slot += round(gap / SLOT_MS)
        placed.append((slot, at - first - slot * SLOT_MS - pauses * PAUSE_MS))
    return placed, pauses


def time_typing(run, start_keys, last_text, characters):
    """Sends the keys that start the typing and times every character shown until the last
    text: a dictionary of the figures."""
    typed_from = len(run.chunks)
    cpu_before, thread_before = cpu_seconds(run.pid)
    run.send(start_keys)
    run.wait_for(last_text, timeout=characters * SLOT_MS / 1000 + 30)
    cpu_after, thread_after = cpu_seconds(run.pid)
    arrivals = typed_arrivals(run, typed_from)
    placed, pauses = slots(arrivals)
    offsets = [offset for _, offset in placed]
    anchor = min(offsets)
    late = [offset - anchor for offset in offsets]
    span = arrivals[-1][0] - arrivals[0][0]
    return {
        "shown": len(arrivals), "last_slot": placed[-1][0], "pauses": pauses, "span": span,
        "nominal": placed[-1][0] * SLOT_MS + pauses * PAUSE_MS,
        "median": statistics.median(late), "p99": percentile(late, 0.99), "max": max(late),
        "sent": sum(len(data) for _, data in run.chunks[typed_from:]),
        "cpu": cpu_after - cpu_before, "thread": thread_after - thread_before,
    }


def report_typing(name, figures, characters):
    print(f"{name}: characters shown: {figures['shown']}, in slots 0 to {figures['last_slot']} "
          f"(it types {characters} characters), pauses {figures['pauses']}")
    print(f"{name}: first to last character: {figures['span']:.2f} ms, "
          f"nominal {figures['nominal']} ms, off by {figures['span'] - figures['nominal']:+.2f} ms")
    print(f"{name}: lateness of each character (ms): median {figures['median']:.3f}, "
          f"p99 {figures['p99']:.3f}, max {figures['max']:.3f}")
    print(f"{name}: bytes sent to the terminal while typing: {figures['sent']}, "
          f"{figures['sent'] / characters:.2f} a typed character")
    print(f"{name}: processor time while typing: {figures['cpu']:.2f} s "
          f"({100 * figures['cpu'] / (figures['span'] / 1000):.1f} % of one core), "
          f"its main thread {1000 * figures['thread']:.1f} ms "
          f"({1000 * figures['thread'] / characters:.3f} ms a typed character)")


def run_game(build, folder, sound=True):
    file = os.path.join(folder, "sound.raw")
    name = "game" if sound else "game without sound"
    driver = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": file} if sound else \
        {"SDL_AUDIODRIVER": "nosuchdriver"}
    run = PtyRun([os.path.join(build, "crisis")], folder=folder,
                 env=dict(driver, TERM="screen-256color"))
    code = play_to_the_briefing(run)
    # A typed space over a blank cell sends nothing: "GOOD", then "LUCK!!!".
    figures = time_typing(run, code + b"\r", b"LUCK!!!", TYPED_CHARACTERS)
    waiting = idle_cost(run, 3)
    run.send(b"k")
    run.wait_for(b"'s Stats...")
    run.send(b"q")
    run.wait_exit()
    report_typing(name, figures, TYPED_CHARACTERS)
    print("%s: CPU while waiting 3 s at the prompt after the briefing: %d clock ticks "
          "(%.2f ms, %d thread switches)" % (name, *waiting))
    if sound:
        report_tones(file, TYPED_CHARACTERS)
    return figures


def run_reference(build, folder):
    program = os.path.join(build, "bench", "typing_reference")
    run = PtyRun([program] + [str(length) for length in TYPED_RUNS], folder=folder)
    run.wait_for(b"Press a key to type")
    last = bytes([ord("a") + len(TYPED_RUNS) - 1]) * TYPED_RUNS[-1]
    figures = time_typing(run, b"k", last, sum(TYPED_RUNS))
    run.send(b"k")
    run.wait_exit()
    report_typing("reference", figures, sum(TYPED_RUNS))
    return figures


def main():
    arguments = sys.argv[1:]
    with_reference = "--reference" in arguments
    arguments = [argument for argument in arguments if argument != "--reference"]
    build = os.path.abspath(arguments[0] if arguments else "build/test")
    runs = int(arguments[1]) if len(arguments) > 1 else 1
    ratios = []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as folder:
            game = run_game(build, folder)
            if with_reference:
                silent = run_game(build, folder, sound=False)
                reference = run_reference(build, folder)
                ratios.append((silent["thread"] / reference["thread"],
                               game["thread"] / reference["thread"]))
    if ratios:
        # Without a sound device the game has one thread only, as the reference has.
        print("processor time while typing, against the reference: the game without sound "
              "%.2fx, the game's own thread with sound %.2fx (medians over %d runs)"
              % (statistics.median(r[0] for r in ratios), statistics.median(r[1] for r in ratios),
                 len(ratios)))


if __name__ == "__main__":
    main()
