#!/usr/bin/env python3
"""Runs the game's link and fails it where the optimiser found a name of Asyncify's only-list
missing from the module: the list (make_asyncify_list.py) was read off another module, and a
function that waits could go uninstrumented. The linker's messages pass through.

usage: link_checked.py LINK_COMMAND...
"""

import subprocess
import sys

MISSING = "onlylist contained a non-existing function name"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    link = subprocess.run(sys.argv[1:], capture_output=True, text=True)
    sys.stdout.write(link.stdout)
    sys.stderr.write(link.stderr)
    if link.returncode != 0:
        return link.returncode
    if MISSING in link.stdout or MISSING in link.stderr:
        sys.stderr.write("link_checked.py: Asyncify's list names a function the module does not have: "
                         "the list was made from another module\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
