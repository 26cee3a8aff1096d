#!/usr/bin/env python3
"""Where a program's processor time goes on its way to the title prompt, by library.

    bench/startup_profile.py [--runs N] PROGRAM...      (needs linux-perf)

Each program is started N times (200 unless given) on a pseudo-terminal of 80x25, as
bench/whole_program.py starts it, and ended as soon as its title prompt is on the screen, all
under `perf record`. The samples of the program itself (not of this script) are summed by
shared object and by function: the kernel's part is the exec, the mapping of the libraries,
the page faults and the system calls; the dynamic loader's is the loading and relocating of
the shared libraries. The end of each run (the kernel's teardown after the kill) is told
apart by the kernel's call chain and counted on its own."""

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
FRAME = re.compile(r"^\s*(\S+)\s+(.*?)\s+\((.*)\)$")


def run_to_title(program, runs):
    for _ in range(runs):
        run = PtyRun([program])
        run.wait_for(b"Press any key to continue")
        os.kill(run.pid, signal.SIGKILL)
        run.wait_exit()


def kernel_entry(function):
    """What the kernel was doing for the program: a system call, a page fault or the exec."""
    if function in ("asm_exc_page_fault", "exc_page_fault"):
        return "page faults"
    if function.startswith(("__x64_sys_", "__se_sys_", "__do_sys_")):
        return "system call " + function.split("sys_", 1)[1]
    if function in ("ret_from_fork", "ret_from_fork_asm"):
        return "new process or thread"
    return None


def samples(script, comm):
    """(library, function, teardown) of each sample of the program: its innermost frame, and
    whether the kernel was ending the process (the kill after the title)."""
    frames, current = [], None
    for line in script.splitlines() + [""]:
        if not line.strip():
            if current == comm and frames:
                library, function = frames[0]
                names = [f for _, f in frames]
                if "kernel" in library:
                    function = next((kernel_entry(f) for f in reversed(names) if kernel_entry(f)),
                                    function)
                yield library, function, any(f in ("do_exit", "do_group_exit") for f in names)
            frames, current = [], None
        elif not line.startswith((" ", "\t")):
            current = line.split()[0]
        else:
            match = FRAME.match(line)
            if match:
                frames.append((os.path.basename(match.group(3)),
                               re.sub(r"\+0x[0-9a-f]+$", "", match.group(2))))


def profile(program, runs, folder):
    data = os.path.join(folder, "perf.data")
    subprocess.run(["perf", "record", "-q", "-g", "-F", str(FREQUENCY), "-o", data, "--",
                    sys.executable, os.path.abspath(__file__), "--play", str(runs), program],
                   check=True, stdout=subprocess.DEVNULL)
    script = subprocess.run(["perf", "script", "-i", data, "-F", "comm,ip,sym,dso"],
                            check=True, capture_output=True, text=True).stdout
    libraries, functions = collections.Counter(), collections.Counter()
    teardown = 0
    for library, function, ending in samples(script, os.path.basename(program)[:15]):
        if ending:
            teardown += 1
            continue
        libraries[library] += 1
        functions[(library, function)] += 1
    return libraries, functions, teardown


def report(program, runs, libraries, functions, teardown):
    def ms(count):
        return count / FREQUENCY / runs * 1000

    total = sum(libraries.values())
    print("%s: %.3f ms of processor time a run to the title, %d runs (and %.3f ms ending it)"
          % (program, ms(total), runs, ms(teardown)))
    for library, samples in libraries.most_common(8):
        print("  %-32s %.3f ms  %4.1f%%" % (library, ms(samples), 100 * samples / total))
    for title, in_kernel in (("what the kernel did for it", True),
                             ("the busiest functions outside the kernel", False)):
        print("  %s:" % title)
        busiest = [(key, count) for key, count in functions.most_common()
                   if ("kernel" in key[0]) == in_kernel]
        for (library, function), count in busiest[:10]:
            name = function if in_kernel else "%s (%s)" % (function, library)
            print("    %-60s %.3f ms" % (name[:60], ms(count)))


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
            report(program, options.runs, *profile(program, options.runs, folder))
    return 0


if __name__ == "__main__":
    sys.exit(main())
