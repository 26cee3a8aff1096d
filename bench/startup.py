#!/usr/bin/env python3
"""Start-up to the title and peak memory of the game, with and without sound, side by side.

    bench/startup.py [build folder] [runs]     (build/test and 30 unless given)

Runs crisis (sound through SDL2, loaded in the background) and crisis_silent (the same game
built without sound) in turn on a pseudo-terminal: the time from starting the program to the
title's prompt on the terminal, and the peak resident memory half a second later, when the
sound has started; then the time from a Ctrl-C to the end of the run. With sound it runs as
a player's machine here would (SDL finds no device), with SDL's disk driver as a device that
plays, and with a sound server that never answers (SDL's start-up is held up for 30 s)."""

import os
import socket
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun  # noqa: E402


def peak_memory(pid):
    """The process's peak resident memory so far, in MB (the exec started it afresh)."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_once(program, env, folder):
    run = PtyRun([program], env=env, folder=folder)
    title = run.wait_for(b"Press any key to continue")
    time.sleep(0.5)
    peak = peak_memory(run.pid)
    quit_at = time.perf_counter_ns()
    run.send(b"\x03")
    status = run.wait_exit()
    if status != -2:
        raise RuntimeError(f"{program} ended with {status}")
    return title / 1e6, peak, (time.perf_counter_ns() - quit_at) / 1e6


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/test")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    with tempfile.TemporaryDirectory() as folder:
        variants = [
            ("without sound", os.path.join(build, "bench", "crisis_silent"), {}),
            ("with sound, no device", os.path.join(build, "crisis"), {}),
            ("with sound, disk device",
             os.path.join(build, "crisis"),
             {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(folder, "sound.raw")}),
            ("with sound, server hung",
             os.path.join(build, "crisis"),
             {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": "unix:" + os.path.join(folder, "pulse")}),
        ]
        # A sound server that takes connections and never answers them.
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(os.path.join(folder, "pulse"))
        server.listen(64)
        results = {name: ([], [], []) for name, _, _ in variants}
        for _ in range(runs):
            for name, program, env in variants:
                for figures, figure in zip(results[name], run_once(program, env, folder)):
                    figures.append(figure)
        server.close()
    print(f"{runs} runs each, interleaved")
    print(f"{'':26}{'title: median':>15}{'p90':>8}{'min':>8}{'peak memory':>14}{'exit: median':>15}{'max':>8}")
    for name, (times, memory, exits) in results.items():
        times.sort()
        p90 = times[int(0.9 * (len(times) - 1))]
        print(f"{name:26}{statistics.median(times):12.2f} ms{p90:8.2f}{times[0]:8.2f}"
              f"{statistics.median(memory):11.1f} MB{statistics.median(exits):12.2f} ms{max(exits):8.2f}")


if __name__ == "__main__":
    main()
