"""What the tests of every device read off the game's screen and files: the rows of a screen as
text (the terminal's pane, the page's cells, the Windows console's buffer) and a saved game's
bytes."""

CODE_LABEL = "Your verification code is "


def verification_code(rows):
    """The five characters of the new campaign's code, from the screen that shows it."""
    line = next(row for row in rows if CODE_LABEL in row)
    return line[line.index(CODE_LABEL) + len(CODE_LABEL):][:5]


def row_of(rows, text):
    """The index of the last row that reads exactly `text`."""
    matches = [index for index, row in enumerate(rows) if row.rstrip() == text]
    if not matches:
        raise AssertionError("no row reads %r in:\n%s" % (text, "\n".join(r.rstrip() for r in rows)))
    return matches[-1]


def file_bytes(path):
    with open(path, "rb") as file:
        return file.read()
