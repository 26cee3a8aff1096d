"""The recordings of tests/recordings as the tests need them: their names, their transcripts,
and the screen each ends with (the screen at the game's last key), read from the recording's
own last lines as a person reads them."""

import glob
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FOLDER = os.path.join(ROOT, "tests", "recordings")

# Each byte's glyph, from the game's own table.
with open(os.path.join(ROOT, "src", "console", "cp437.hpp")) as _header:
    _table = re.search(r"Cp437GlyphTable = \{(.*?)\};", _header.read(), re.S).group(1)
GLYPHS = [chr(int(value, 16)) for value in re.findall(r"0x([0-9A-Fa-f]{4})", _table)]
assert len(GLYPHS) == 256
BYTE_NAMES = {"Space": 32, "CR": 13, "Enter": 13, "LF": 10, "Tab": 9, "Esc": 27, "Backspace": 8}
_TOKEN = re.compile(r"<([A-Za-z]+|\d+)(?:\*(\d+))?>|(.)", re.S)


def names():
    return sorted(os.path.splitext(os.path.basename(path))[0]
                  for path in glob.glob(os.path.join(FOLDER, "*.crec")))


def path(name, extension=".crec"):
    return os.path.join(FOLDER, name + extension)


def shown_text(text):
    """A row of a recording's last screen as the screen shows it: every byte as its glyph."""
    shown = ""
    for match in _TOKEN.finditer(text):
        name, repeat, character = match.groups()
        if character is not None:
            shown += character
            continue
        byte = int(name) if name.isdigit() else BYTE_NAMES[name]
        shown += GLYPHS[byte] * int(repeat or 1)
    return shown


class LastScreen:
    """rows: 25 texts of 80 glyphs; colours: 25 rows of 80 numbers; cursor: (row, column)."""

    def __init__(self, name):
        with open(path(name), encoding="utf-8") as file:
            lines = file.read().split("\n")
        end = max(i for i, line in enumerate(lines) if line.startswith("end "))
        self.end = lines[end]
        block = [line for line in lines[end + 1:] if line and not line.startswith("#")]
        self.rows = [shown_text(line[len("screen "):]).ljust(80) for line in block[:25]]
        self.colours = [[int(digit, 16) for digit in line[len("colours "):]] for line in block[25:50]]
        row, column = block[50].split()[1:]
        self.cursor = (int(row), int(column))
        assert all(line.startswith("screen") for line in block[:25]), name
        assert len(self.colours) == 25 and all(len(row) == 80 for row in self.colours), name

    def summary(self):
        """The line --check prints for this recording."""
        fields = self.end.split()
        how, turns, level, score = fields[1], int(fields[5]), fields[7], fields[9]
        return "The replay matches the recording: %d turn%s, level %s, score %s, %s" % (
            turns, "" if turns == 1 else "s", level, score, how.replace("-", " "))
