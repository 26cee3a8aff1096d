"""How soon the game acts when a saved game goes on and on, or a signal comes mid-read: the
whole program on a pseudo-terminal of 80x25, loading a sparse file of 100 GB.

- refusal: from the Enter that ends the file name to "larger than 64 MiB" on the screen;
- signal: from SIGTERM, sent right after that Enter, to the program's end.

usage: python3 bench/ending_latency.py BUILT_CRISIS [ROUNDS]
"""

import os
import signal
import statistics
import sys
import tempfile
import time

from pty_run import PtyRun

TITLE_PROMPT = b"Press any key to continue"
LOAD_PROMPT = b"What is the file name of the saved game?"
REFUSAL = b"is larger than 64 MiB."


def start_load(crisis, folder):
    run = PtyRun([crisis], folder=folder)
    run.wait_for(TITLE_PROMPT)
    run.send(b"x")
    run.wait_for(b"Do you wish to load a saved game?")
    run.send(b"y")
    run.wait_for(LOAD_PROMPT)
    run.send(b"HUGE")
    time.sleep(0.05)  # the name shown before Enter, so Enter starts the read at once
    return run


def refusal_ms(crisis, folder):
    run = start_load(crisis, folder)
    sent = time.perf_counter_ns()
    run.send(b"\r")
    shown = run.wait_for(REFUSAL)
    os.kill(run.pid, signal.SIGTERM)
    run.wait_exit()
    return (shown + run.started - sent) / 1e6


def signal_ms(crisis, folder):
    run = start_load(crisis, folder)
    run.send(b"\r")
    time.sleep(0.005)  # inside the read
    sent = time.perf_counter_ns()
    os.kill(run.pid, signal.SIGTERM)
    status = run.wait_exit()
    assert status == -signal.SIGTERM, status
    return (time.perf_counter_ns() - sent) / 1e6


def main():
    crisis = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory(prefix="crisis-bench-") as folder:
        with open(os.path.join(folder, "HUGE.OXL"), "wb") as file:
            file.truncate(100 << 30)
        for name, measure in (("refusal", refusal_ms), ("signal", signal_ms)):
            times = sorted(measure(crisis, folder) for _ in range(rounds))
            print("%-8s median %6.1f ms  max %6.1f ms  (%d rounds)"
                  % (name, statistics.median(times), times[-1], rounds))


if __name__ == "__main__":
    main()
