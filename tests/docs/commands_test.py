"""Every command the README and the pages of docs/ show runs as written: each page's shell
blocks run in order, in a copy of the clone (its files as they are now, its build/ left out),
after the README's, with no keys on standard input. A block ends with status 0, or with the
status its mark gives; a block marked skip (a build, an install, a server) is not run, but its
shell syntax and the files of the clone it names are checked, and the test build's files stand
in for what it makes. docs/writing.md describes the marks.

The test build's files come from CRISIS_BINARY and CRISIS_MANUAL, which the test preset sets."""

import glob
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
TIMEOUT = 120

# What the test build makes that a skipped block's build would: by the file's name.
STAND_INS = {"crisis": "CRISIS_BINARY", "crisis.6.gz": "CRISIS_MANUAL"}
# The folders of the clone whose files a command may name.
CLONE_FOLDERS = (".ci", "bench", "cmake", "docs", "src", "tests", "tools")

MARK = re.compile(r"^<!-- docs-test (.*) -->$")
FENCE = re.compile(r"^```\s*(\S*)\s*$")
LIST_LINE = re.compile(r"^(- |\d+\. |  \S)")


class Block:
    """A shell block of a page: its commands, where it starts, and what its mark says."""

    def __init__(self, page, line, text, mark):
        self.page, self.line, self.text = page, line, text
        self.skip, self.makes, self.status = False, [], 0
        words = re.sub(r"\([^)]*\)", " ", mark or "").split()
        for word in words:
            if word == "skip":
                self.skip = True
            elif word.startswith("makes="):
                self.makes = word[len("makes="):].split(",")
            elif re.fullmatch(r"status=\d+", word):
                self.status = int(word[len("status="):])
            else:
                raise ValueError("%s:%d: the mark's word %r means nothing to the test"
                                 % (page, line, word))
        if self.makes and not self.skip:
            raise ValueError("%s:%d: only a skipped block makes files" % (page, line))

    def where(self):
        return "%s:%d" % (self.page, self.line)


def shell_blocks(page):
    """The shell blocks of a page, in order: blocks indented by four spaces, and fenced blocks
    of sh, bash or shell; each with the mark on the line before it (a blank line between)."""
    with open(os.path.join(ROOT, page), encoding="utf-8") as file:
        lines = file.read().split("\n")
    blocks, index, previous = [], 0, ""
    marks_used = set()

    def mark_before(start):
        """The mark above a block's first line, and the line it is on."""
        above = start - 1
        while above >= 0 and not lines[above].strip():
            above -= 1
        found = MARK.match(lines[above]) if above >= 0 else None
        return (found.group(1), above) if found else (None, None)

    while index < len(lines):
        line = lines[index]
        fence = FENCE.match(line)
        if fence:
            end = next(i for i in range(index + 1, len(lines)) if lines[i].startswith("```"))
            if fence.group(1) in ("sh", "bash", "shell"):
                mark, at = mark_before(index)
                marks_used.add(at)
                blocks.append(Block(page, index + 2, "\n".join(lines[index + 1:end]), mark))
            index, previous = end + 1, "```"
            continue
        if line.startswith("    ") and not previous.strip():
            end = index
            while end < len(lines) and (lines[end].startswith("    ") or not lines[end].strip()):
                end += 1
            above = index - 1
            while above >= 0 and not lines[above].strip():
                above -= 1
            if above >= 0 and LIST_LINE.match(lines[above]):
                raise ValueError("%s:%d: a block right after a list is a paragraph of its last "
                                 "item, not a command: put a line of text between"
                                 % (page, index + 1))
            mark, at = mark_before(index)
            marks_used.add(at)
            text = "\n".join(text[4:] for text in lines[index:end]).strip("\n")
            blocks.append(Block(page, index + 1, text, mark))
            index, previous = end, lines[end - 1]
            continue
        previous = line
        index += 1
    for number, line in enumerate(lines):
        if MARK.match(line) and number not in marks_used:
            raise ValueError("%s:%d: a mark with no block under it" % (page, number + 1))
    return blocks


def pages():
    return ["README.md"] + sorted(os.path.join("docs", name) for name in os.listdir(
        os.path.join(ROOT, "docs")) if name.endswith(".md"))


def clone_files():
    """The files a clone of this checkout has, as they are now (new files too, ignored ones
    not); without git, every file but build/ and .git/."""
    if shutil.which("git") and os.path.exists(os.path.join(ROOT, ".git")):
        listed = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others",
                                 "--exclude-standard"], capture_output=True, check=True).stdout
        return [name for name in listed.decode().split("\0")
                if name and os.path.lexists(os.path.join(ROOT, name))]
    names = []
    for top, folders, files in os.walk(ROOT):
        folders[:] = [f for f in folders if top != ROOT or f not in ("build", ".git")]
        names += [os.path.relpath(os.path.join(top, name), ROOT) for name in files]
    return names


def make_clone(folder):
    for name in clone_files():
        target = os.path.join(folder, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(ROOT, name), target, follow_symlinks=False)


def environment(home):
    """A player's environment: this one's PATH, a home of its own, a UTF-8 locale, no pager,
    and nothing of the tests' own."""
    kept = {name: value for name, value in os.environ.items()
            if not name.startswith(("CRISIS_", "CTEST")) and name not in ("TERM", "PAGER",
                                                                           "MANPAGER")}
    return dict(kept, HOME=home, LANG="C.UTF-8", MANPAGER="cat", PAGER="cat",
                ASAN_OPTIONS="detect_leaks=0")


def named_files(text):
    """The files of the clone a command names (tools/install-deps, bench/x.py, ...)."""
    for word in shlex.split(text, comments=True):
        for part in re.split(r"[=:]", word):
            part = part.strip("();&|<>")
            if part.split("/", 1)[0] in CLONE_FOLDERS and "/" in part:
                yield part


class Commands(unittest.TestCase):
    def setUp(self):
        for name in STAND_INS.values():
            self.assertTrue(os.environ.get(name) and os.path.exists(os.environ[name]),
                            "%s names a file of the test build (the test preset sets it)" % name)
        self.assertIsNotNone(shutil.which("man"), "man is not installed: apt-get install man-db "
                                                  "(tools/install-deps --test)")

    def stand_in(self, clone, block):
        for path in block.makes:
            name = os.path.basename(path)
            self.assertIn(name, STAND_INS, "%s: the test build has nothing to stand in for %s"
                          % (block.where(), path))
            target = os.path.join(clone, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(os.environ[STAND_INS[name]], target)

    def check_skipped(self, clone, block):
        syntax = subprocess.run(["bash", "-n", "-c", block.text], capture_output=True, text=True)
        self.assertEqual(syntax.returncode, 0, "%s: %s" % (block.where(), syntax.stderr))
        for path in named_files(block.text):
            self.assertTrue(glob.glob(os.path.join(clone, path)),
                            "%s names %s, which the clone does not have" % (block.where(), path))

    def run_block(self, clone, home, block):
        result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block.text], cwd=clone,
                                env=environment(home), stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=TIMEOUT)
        # The status as a shell shows it: 128 + the signal's number for one a signal ended
        # (bash runs a block's last command in its own place).
        status = result.returncode if result.returncode >= 0 else 128 - result.returncode
        self.assertEqual(status, block.status, "%s ended with status %d, not %d:\n%s\n%s"
                         % (block.where(), status, block.status, block.text,
                            result.stderr[-2000:]))

    def play(self, page_blocks):
        with tempfile.TemporaryDirectory(prefix="crisis-commands-") as folder:
            clone, home = os.path.join(folder, "clone"), os.path.join(folder, "home")
            os.makedirs(home)
            make_clone(clone)
            for block in page_blocks:
                if block.skip:
                    self.check_skipped(clone, block)
                    self.stand_in(clone, block)
                else:
                    self.run_block(clone, home, block)
        return [block for block in page_blocks if not block.skip]

    def test_every_page_runs_as_written_after_the_readme(self):
        readme = shell_blocks("README.md")
        ran = {}
        for page in pages():
            with self.subTest(page):
                blocks = shell_blocks(page)
                ran[page] = self.play(blocks if page == "README.md" else readme + blocks)
        # The README's Play section runs something of the build it makes.
        self.assertTrue(any("build/release/crisis" in block.text for block in ran["README.md"]))

    def test_the_marks_are_read_as_written(self):
        cases = [
            ("", (False, [], 0)),
            ("status=129 (no keys)", (False, [], 129)),
            ("skip (as root)", (True, [], 0)),
            ("skip makes=build/release/crisis,build/release/crisis.6.gz (a build)",
             (True, ["build/release/crisis", "build/release/crisis.6.gz"], 0)),
        ]
        for mark, expected in cases:
            with self.subTest(mark):
                block = Block("page.md", 1, "true", mark)
                self.assertEqual((block.skip, block.makes, block.status), expected)
        for mark in ("skipp", "status=x", "makes=build/release/crisis"):
            with self.subTest(mark):
                self.assertRaises(ValueError, Block, "page.md", 1, "true", mark)

    def test_the_files_a_command_names(self):
        self.assertEqual(list(named_files(
            "tools/install-deps --web && python3 bench/web_page.py build/web 21 "
            "-seed_inputs=$(ls tests/fuzz/seeds/*.oxl) # docs/x.md")),
            ["tools/install-deps", "bench/web_page.py", "tests/fuzz/seeds/*.oxl"])


if __name__ == "__main__":
    unittest.main()
