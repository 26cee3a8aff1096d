"""Progress of a long test, for the person watching the test run.

CTest keeps a test's output until the test ends (and shows it only on failure), so a line of
progress goes straight to the terminal the run was started from; without one (CI, a log) it
goes to standard error with the rest of the test's output.
"""

import os
import sys


def report(test, message):
    line = "    %s: %s\n" % (test, message)
    try:
        descriptor = os.open("/dev/tty", os.O_WRONLY | os.O_NOCTTY)
    except OSError:
        sys.stderr.write(line)
        sys.stderr.flush()
        return
    try:
        os.write(descriptor, line.encode())
    finally:
        os.close(descriptor)
