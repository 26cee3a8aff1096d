#!/usr/bin/env python3
"""Checks that the sources' includes run one way, down the floors of the program:

    console < game < the game's folders (campaign, encounters, combat, upkeep, savegame)
            < recording < the rooms every system shares (platform/text, platform/null,
              platform/sound) < program < the systems (platform/posix, platform/windows,
              platform/browser) < the systems' mains < tests and bench

A file may include files on its own floor or below. A system's folder includes no other
system's. The plain code (everything below the systems) includes the C++ standard library's
headers only, never a system's (<unistd.h>, <sys/stat.h>, <emscripten.h>), so it builds and plays
the same on every system. No circle of files may include itself, nor a circle of folders (two
folders of one floor that include each other). Every quoted include must name a file of the
tree. The one library's header plain code may include is zlib's, portable C that every native
system links in alike. With --dot, prints the folders' includes for Graphviz instead.

usage: check_includes.py [--dot] [SOURCE_TREE]
"""

import os
import re
import sys

FLOORS = [
    ("console", ["src/console/"]),
    ("game", ["src/game/"]),
    ("the game's folders", ["src/campaign/", "src/encounters/", "src/combat/", "src/upkeep/",
                            "src/savegame/"]),
    ("recording", ["src/recording/"]),
    ("the shared rooms", ["src/platform/text/", "src/platform/null/", "src/platform/sound/"]),
    ("program", ["src/program/"]),
    ("the systems", ["src/platform/posix/", "src/platform/windows/", "src/platform/browser/"]),
    ("the mains", ["src/main.cpp", "src/platform/windows/windows_main.cpp",
                   "src/platform/browser/web_main.cpp"]),
    ("tests and bench", ["tests/", "bench/"]),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# The systems' folders: each holds all of its system, and none includes another's.
SYSTEMS = {"platform/posix", "platform/windows", "platform/browser"}
# The POSIX program's main stands at the top of src/, and counts as its system's.
MAIN_OF_SYSTEM = {"src/main.cpp": "platform/posix"}
# The plain code, which includes no system's headers.
PLAIN_CODE = ["src/console/", "src/game/", "src/campaign/", "src/encounters/", "src/combat/",
              "src/upkeep/", "src/savegame/", "src/recording/", "src/platform/text/",
              "src/platform/null/", "src/platform/sound/", "src/program/"]
# A library's headers, not a system's: zlib, built the same on every native system.
LIBRARY_HEADERS = {"zlib.h"}
SOURCE = (".cpp", ".hpp", ".h")
# Where a quoted include is looked for, after the including file's own folder.
SEARCH = ["src", "tests"]


def floor_of(path):
    """A file named on a floor stands there, whatever floor its folder is on."""
    for number, (_, prefixes) in enumerate(FLOORS):
        if path in prefixes:
            return number
    for number, (_, prefixes) in enumerate(FLOORS):
        if any(p.endswith("/") and path.startswith(p) for p in prefixes):
            return number
    return None


def folder_of(path):
    """src/platform/posix/x.cpp -> platform/posix; src/main.cpp -> main; tests/x/y -> tests."""
    parts = path.split("/")
    if parts[0] != "src":
        return parts[0]
    if len(parts) == 2:
        return parts[1].rsplit(".", 1)[0]
    if parts[1] == "platform" and len(parts) > 3:
        return "platform/" + parts[2]
    return parts[1]


def system_of(path):
    """The system whose folder holds the file, or None."""
    if path in MAIN_OF_SYSTEM:
        return MAIN_OF_SYSTEM[path]
    folder = folder_of(path)
    return folder if folder in SYSTEMS else None


def is_plain_code(path):
    return any(path.startswith(prefix) for prefix in PLAIN_CODE)


def is_system_header(name):
    """A header of the system rather than of the C++ standard library: <unistd.h>, <sys/x>."""
    return (name.endswith(".h") or "/" in name) and name not in LIBRARY_HEADERS


def sources(root):
    found = []
    for top in ("src", "tests", "bench"):
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SOURCE):
                    found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def read(root, path):
    with open(os.path.join(root, path), encoding="utf-8") as file:
        return file.read()


def includes(root, path):
    """The tree's files that path includes, and the quoted names that name no file."""
    names = INCLUDE.findall(read(root, path))
    resolved, missing = [], []
    for name in names:
        for base in [os.path.dirname(path)] + SEARCH:
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(os.path.join(root, candidate)):
                resolved.append(candidate)
                break
        else:
            missing.append(name)
    return resolved, missing


def find_circle(graph):
    """One circle of the graph as a list of its nodes (the first repeated at the end), or None."""
    state = {}
    for start in sorted(graph):
        if state.get(start):
            continue
        stack = [(start, iter(sorted(graph[start])))]
        path = [start]
        state[start] = "open"
        while stack:
            node, children = stack[-1]
            child = next(children, None)
            if child is None:
                state[node] = "done"
                stack.pop()
                path.pop()
            elif state.get(child) == "open":
                return path[path.index(child):] + [child]
            elif child not in state:
                state[child] = "open"
                stack.append((child, iter(sorted(graph.get(child, ())))))
                path.append(child)
    return None


def check(root):
    problems = []
    files = {}
    for path in sources(root):
        resolved, missing = includes(root, path)
        files[path] = resolved
        problems += ["%s includes \"%s\", which is no file of the tree" % (path, m) for m in missing]
        floor = floor_of(path)
        if floor is None:
            problems.append("%s is on no floor: place its folder in %s" % (path, __file__))
            continue
        for target in resolved:
            target_floor = floor_of(target)
            if target_floor is not None and target_floor > floor:
                problems.append("%s (%s) includes %s, a floor up (%s)"
                                % (path, FLOORS[floor][0], target, FLOORS[target_floor][0]))
            elif (system_of(target) and system_of(path) and system_of(path) != system_of(target)):
                problems.append("%s includes %s, another system's" % (path, target))
        if is_plain_code(path):
            problems += ["%s (plain code) includes <%s>, a system's header" % (path, name)
                         for name in SYSTEM_INCLUDE.findall(read(root, path))
                         if is_system_header(name)]
    circle = find_circle(files)
    if circle:
        problems.append("a circle of files: " + " -> ".join(circle))
    folders = folder_graph(files)
    circle = find_circle(folders)
    if circle:
        problems.append("a circle of folders: " + " -> ".join(circle))
    return problems, files


def folder_graph(files):
    graph = {}
    for path, targets in files.items():
        edges = graph.setdefault(folder_of(path), set())
        for target in targets:
            if folder_of(target) != folder_of(path):
                edges.add(folder_of(target))
    return graph


def dot(files):
    lines = ["digraph includes {", "  rankdir=BT;"]
    for folder, targets in sorted(folder_graph(files).items()):
        if folder in ("tests", "bench"):
            continue
        for target in sorted(targets):
            lines.append('  "%s" -> "%s";' % (folder, target))
    lines.append("}")
    return "\n".join(lines)


def main(arguments):
    want_dot = "--dot" in arguments
    arguments = [a for a in arguments if a != "--dot"]
    root = arguments[0] if arguments else os.path.join(os.path.dirname(__file__), "..", "..")
    problems, files = check(root)
    if want_dot:
        print(dot(files))
    for problem in problems:
        print(problem, file=sys.stderr)
    if not problems and not want_dot:
        print("includes: %d files, each including its own floor or below, no circle" % len(files))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
