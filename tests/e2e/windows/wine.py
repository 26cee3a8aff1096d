"""Wine for the Windows build's tests: a fresh prefix that the test run makes in a temporary
folder, the environment every Windows program gets there (no window, no debug output, no Mono
or Gecko to fetch, so nothing reaches for the network), and the prefix's wineserver ended at
the end of every test.

usage: wine.py create STATE                     makes the prefix; the file STATE keeps its path
       wine.py remove STATE                     ends its wineserver and removes it
       wine.py run STATE PROGRAM [ARGUMENT...]  runs a Windows program in it, then ends the
                                                wineserver; exits with the program's status
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

import requirements  # noqa: E402  (the e2e folder's)

WINE = requirements.Need("wine", "tools/install-deps --windows", "CRISIS_SKIP_WINDOWS_TESTS",
                         lambda: all(shutil.which(name) for name in ("wine", "wineserver")))

# Where the test run's prefix is noted: the build folder's file, named by CRISIS_WINE_STATE.
STATE = os.environ.get("CRISIS_WINE_STATE", "")

BOOT_TIMEOUT = 240


def prefix(state=None):
    with open(state or STATE) as file:
        return file.read().strip()


def environment(state=None, extra=None):
    """The variables every Windows program of the tests runs with."""
    variables = {name: value for name, value in os.environ.items()
                 if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WINEDEBUG", "WINEDLLOVERRIDES")}
    variables.update({
        "WINEPREFIX": os.path.join(prefix(state), "prefix"),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    })
    variables.update(extra or {})
    return variables


def end_server(variables):
    """Ends the prefix's wineserver and every program it still holds."""
    subprocess.run(["wineserver", "-k"], env=variables, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)
    # -k sends the signal; the server is gone once -w returns.
    subprocess.run(["wineserver", "-w"], env=variables, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=60)


def start_server(variables):
    """Starts the prefix's wineserver to stay until end_server, and Wine's own services with
    it, none of them holding a test's pipes. The services the first program of a server starts
    inherit its standard streams and keep them until the server ends, some seconds after its
    last program: a test that reads a program's output through a pipe would wait that long for
    its end at every run."""
    quiet = dict(env=variables, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, timeout=BOOT_TIMEOUT)
    subprocess.run(["wineserver", "-p"], **quiet)
    subprocess.run(["wine", "cmd", "/c", "exit"], **quiet)


def create(state):
    if not WINE.present():
        print(WINE.missing_message(), file=sys.stderr)
        return 1
    folder = tempfile.mkdtemp(prefix="crisis-wine-")
    with open(state, "w") as file:
        file.write(folder + "\n")
    variables = environment(state)
    started = time.monotonic()
    boot = subprocess.run(["wine", "wineboot", "-i"], env=variables, stdin=subprocess.DEVNULL,
                          capture_output=True, text=True, timeout=BOOT_TIMEOUT)
    end_server(variables)
    if boot.returncode != 0 or not os.path.isdir(os.path.join(variables["WINEPREFIX"], "drive_c")):
        print("wineboot failed (%d):\n%s" % (boot.returncode, boot.stderr), file=sys.stderr)
        return 1
    print("prefix %s made in %.1f s" % (variables["WINEPREFIX"], time.monotonic() - started))
    return 0


def remove(state):
    if not os.path.exists(state):
        return 0
    folder = prefix(state)
    if os.path.isdir(folder):
        end_server(environment(state))
        shutil.rmtree(folder, ignore_errors=True)
    os.remove(state)
    return 0


def run(state, command):
    variables = environment(state)
    try:
        return subprocess.run(["wine"] + command, env=variables, stdin=subprocess.DEVNULL).returncode
    finally:
        end_server(variables)


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "create":
        return create(arguments[1])
    if len(arguments) >= 2 and arguments[0] == "remove":
        return remove(arguments[1])
    if len(arguments) >= 3 and arguments[0] == "run":
        return run(arguments[1], arguments[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
