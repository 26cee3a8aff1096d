#!/usr/bin/env python3
"""Whole-program figures for crisis under a pseudo-terminal of 80x25:

  - time from exec until the title prompt is on the screen (median over the runs)
  - bytes sent to the terminal until then
  - peak memory (maximum resident set)
  - CPU time used while waiting 3 s for a key at the title (clock ticks, and the scheduler's
    finer count of it and of the times its threads were switched out)

With --reference (one or more), runs take crisis and each reference program in turn (a minimal
ncursesw program that draws the same picture, and the same picture in hand-made escape
sequences), and each figure is also given as the median of the ratios crisis / reference of
the runs side by side.

usage: whole_program.py [--runs N] [--idle SECONDS] [--reference PROGRAM]... [BINARY]
"""

import argparse
import os
import signal
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun, idle_cost, shown  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_BINARY = os.path.join(os.path.dirname(HERE), "build", "test", "crisis")
PROMPT = b"Press any key to continue"


def peak_memory_kib(pid):
    """VmHWM: the resident high-water mark of the program itself (reset at exec, unlike
    ru_maxrss, which would count the Python process it was forked from)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(binary, idle_seconds, env):
    run = PtyRun([binary], env=env)
    shown_at = run.wait_for(PROMPT)
    bytes_until_prompt = len(run.output)
    idle = None
    if idle_seconds > 0:
        time.sleep(1.0)  # let the last drawing and the sound's start in the background settle
        idle = idle_cost(run, idle_seconds)
    peak = peak_memory_kib(run.pid)
    os.kill(run.pid, signal.SIGTERM)
    run.wait_exit()
    return shown_at / 1e6, bytes_until_prompt, peak, idle


def measure(binary, runs, idle_seconds, env):
    figures = {"time": [], "bytes": [], "memory": []}
    idle = None
    for run in range(runs):
        milliseconds, size, memory, ticks = one_run(binary, idle_seconds if run == 0 else 0, env)
        figures["time"].append(milliseconds)
        figures["bytes"].append(size)
        figures["memory"].append(memory)
        if ticks is not None:
            idle = ticks
    return figures, idle


def report(name, figures, idle, idle_seconds):
    runs = len(figures["time"])
    print("%s: start-up to the title prompt: median %.2f ms, min %.2f ms over %d runs"
          % (name, statistics.median(figures["time"]), min(figures["time"]), runs))
    print("%s: bytes sent to the terminal until then: %d" % (name, statistics.median(figures["bytes"])))
    print("%s: peak memory: %d KiB (median)" % (name, statistics.median(figures["memory"])))
    if idle is not None:
        print("%s: CPU while waiting %.0f s at the title: %d clock ticks (%.2f ms, %d thread switches)"
              % (name, idle_seconds, *idle))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--idle", type=float, default=3.0, help="seconds of waiting measured once")
    parser.add_argument("--reference", action="append", default=[],
                        help="a program to compare with, run in turn with crisis (repeatable)")
    parser.add_argument("binary", nargs="?", default=DEFAULT_BINARY)
    options = parser.parse_args()
    env = {}
    if not options.reference:
        figures, idle = measure(options.binary, options.runs, options.idle, env)
        report("crisis", figures, idle, options.idle)
        return 0
    programs = [("crisis", options.binary)] + [
        (os.path.basename(reference), reference) for reference in options.reference]
    figures = {name: {"time": [], "bytes": [], "memory": []} for name, _ in programs}
    idle = {}
    for run in range(options.runs):
        for name, binary in programs:
            one, ticks = measure(binary, 1, options.idle if run == 0 else 0, env)
            for key in figures[name]:
                figures[name][key] += one[key]
            if ticks is not None:
                idle[name] = ticks
    for name, _ in programs:
        report(name, figures[name], idle.get(name), options.idle)
    ours = figures["crisis"]
    for name, _ in programs[1:]:
        theirs = figures[name]
        for key, label in (("time", "start-up"), ("bytes", "bytes to the title"),
                           ("memory", "peak memory")):
            ratios = [a / b for a, b in zip(ours[key], theirs[key]) if b]
            print("ratio crisis / %s, %s: median %.2fx over %d runs in turn"
                  % (name, label, statistics.median(ratios), len(ratios)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
