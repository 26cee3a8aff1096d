#!/usr/bin/env python3
"""The memory the page's saved games take, in headless Chromium (figures, not pass/fail).

    bench/web_saves_memory.py [page folder] [MB a file]     (build/web and 60 unless given)

Five saved games of the given size (a save's ten lines, then zeros) are opened at once at the
load question; then the page is reloaded and lists them again. After each, the page's heap: the
JavaScript heap, the DOM's and the bytes of ArrayBuffers, as Chromium's DevTools protocol counts
them (Runtime.getHeapUsage), as it is and after a garbage collection. Then a file of 70 MiB is
opened at the load question: the time from the file given to the page's line about it, and that
the game still answers. The goal: the heap after the reload under twice the largest file.
"""

import os
import shutil
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "web"))
import crisis_page  # noqa: E402
from test_files import save_bytes  # noqa: E402

MIB = 1024 * 1024
FILES = ("ALPHA.OXL", "BRAVO.OXL", "CHARLIE.OXL", "DELTA.OXL", "ECHO.OXL")


def heap(s, collect):
    """The page's heap in bytes: the JavaScript heap, the DOM's, the ArrayBuffers' bytes."""
    if collect:
        s.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})
    usage = s.driver.execute_cdp_cmd("Runtime.getHeapUsage", {})
    return usage["usedSize"] + usage.get("embedderHeapUsedSize", 0) + usage.get("backingStorageSize", 0)


def heaps(s):
    return heap(s, False), heap(s, True)


def to_the_load_question(s):
    s.wait_for("Press any key to continue")
    s.type("x")
    s.cursor_after("Do you wish to load a saved game? ")


def make_file(folder, name, size):
    path = os.path.join(folder, name)
    with open(path, "wb") as file:
        file.write(save_bytes(first=name[:-4].capitalize().encode()))
        file.truncate(size)
    return path


def storage_line(s):
    return s.js("return document.getElementById('storage').textContent")


def mb(value):
    return "%.1f MB" % (value / 1e6)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "web")
    size = int(float(sys.argv[2] if len(sys.argv) > 2 else 60) * 1e6)
    os.environ["CRISIS_WEB_FOLDER"] = os.path.abspath(folder)
    files = tempfile.mkdtemp(prefix="crisis-saves-memory-")
    try:
        paths = [make_file(files, name, size) for name in FILES]
        big = make_file(files, "HUGE.OXL", 70 * MIB)
        with crisis_page.Server(os.path.abspath(folder)) as server, crisis_page.PageSession(server.url) as s:
            to_the_load_question(s)
            empty = heaps(s)
            start = time.monotonic()
            s.driver.find_element("id", "open").send_keys("\n".join(paths))
            s.wait_until(lambda: s.files() == sorted(FILES), "the five files in the list", timeout=300)
            opened_in = time.monotonic() - start
            opened = heaps(s)
            start = time.monotonic()
            s.reload()
            s.wait_until(lambda: s.files() == sorted(FILES), "the five files listed after the reload", timeout=300)
            listed_in = time.monotonic() - start
            reloaded = heaps(s)
            to_the_load_question(s)
            start = time.monotonic()
            s.upload(big)
            # The page says it refused it, or (as pages before did) stores it.
            s.wait_until(lambda: "HUGE.OXL" in storage_line(s) or "HUGE.OXL" in s.files(),
                         "the page's answer to the 70 MiB file", timeout=300)
            refused_in = time.monotonic() - start
            s.type("n")
            s.cursor_after("What is your first name? ")
            answered_in = time.monotonic() - start
            refusal = storage_line(s)
    finally:
        shutil.rmtree(files, ignore_errors=True)

    print("five files of %s each" % mb(size))
    print("| | heap as it is | after a garbage collection |")
    print("|---|---|---|")
    for what, (now, collected) in (("at the load question, nothing stored", empty),
                                   ("after opening the five files (%.1f s)" % opened_in, opened),
                                   ("after a reload, the five listed (%.1f s)" % listed_in, reloaded)):
        print("| %s | %s | %s |" % (what, mb(now), mb(collected)))
    print("goal: the heap after the reload under %s (twice the largest file): %s" %
          (mb(2 * size), "met" if reloaded[0] < 2 * size else "NOT met"))
    print("a 70 MiB file at the load question: its line after %.0f ms, the game's next question after %.0f ms"
          % (refused_in * 1000, answered_in * 1000))
    print("  " + (refusal or "(no line: the file was stored)"))


if __name__ == "__main__":
    main()
