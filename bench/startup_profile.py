#!/usr/bin/env python3
"""Where a program's processor time goes on its way to the title prompt, by library.

    bench/startup_profile.py [--runs N] PROGRAM...      (needs linux-perf)

Each program is started N times (200 unless given) on a pseudo-terminal of 80x25, as
bench/whole_program.py starts it, and ended as soon as its title prompt is on the screen, all
under `perf record`. The samples of the program itself (not of this script) are summed by
shared object and by function: the kernel's part is the exec, the mapping of the libraries,
the page faults and the system calls; the dynamic loader's is the loading and relocating of
the shared libraries. The end of each run (the teardown after the kill) is counted too, alike
for every program."""

import argparse
import collections
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun  # noqa: E402

FREQUENCY = 20000
SAMPLE = re.compile(r"^\s*(\S+)\s+(\S+)\s+(.*?)\s+\((.*)\)$")


def run_to_title(program, runs):
    for _ in range(runs):
        run = PtyRun([program])
        run.wait_for(b"Press any key to continue")
        os.kill(run.pid, signal.SIGKILL)
        run.wait_exit()


def profile(program, runs, folder):
    data = os.path.join(folder, "perf.data")
    subprocess.run(["perf", "record", "-q", "-F", str(FREQUENCY), "-o", data, "--",
                    sys.executable, os.path.abspath(__file__), "--play", str(runs), program],
                   check=True, stdout=subprocess.DEVNULL)
    script = subprocess.run(["perf", "script", "-i", data, "-F", "comm,ip,sym,dso"],
                            check=True, capture_output=True, text=True).stdout
    comm = os.path.basename(program)[:15]
    libraries, functions = collections.Counter(), collections.Counter()
    for line in script.splitlines():
        match = SAMPLE.match(line)
        if not match or match.group(1) != comm:
            continue
        function = re.sub(r"\+0x[0-9a-f]+$", "", match.group(3))
        library = os.path.basename(match.group(4))
        libraries[library] += 1
        functions[(library, function)] += 1
    return libraries, functions


def report(program, runs, libraries, functions):
    def ms(samples):
        return samples / FREQUENCY / runs * 1000

    total = sum(libraries.values())
    print("%s: %.3f ms of processor time a run, %d runs" % (program, ms(total), runs))
    for library, samples in libraries.most_common(8):
        print("  %-32s %.3f ms  %4.1f%%" % (library, ms(samples), 100 * samples / total))
    print("  the busiest functions outside the kernel:")
    shown = 0
    for (library, function), samples in functions.most_common():
        if "kernel" in library:
            continue
        print("    %-60s %.3f ms" % ((function + " (" + library + ")")[:60], ms(samples)))
        shown += 1
        if shown == 12:
            break


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--play", type=int, help=argparse.SUPPRESS)
    parser.add_argument("programs", nargs="+")
    options = parser.parse_args()
    if options.play:
        run_to_title(options.programs[0], options.play)
        return 0
    if shutil.which("perf") is None:
        print("perf is missing: install linux-perf", file=sys.stderr)
        return 1
    with tempfile.TemporaryDirectory() as folder:
        for program in options.programs:
            program = os.path.abspath(program)
            libraries, functions = profile(program, options.runs, folder)
            report(program, options.runs, libraries, functions)
    return 0


if __name__ == "__main__":
    sys.exit(main())
