"""What the tests of every device read off the game's screen and files: the rows of a screen as
text (the terminal's pane, the page's cells, the Windows console's buffer) and a saved game's
bytes."""

CODE_LABEL = "Your verification code is "



def wrong_code_words(manual):
    """What the program says on standard error once a game has ended on a wrong verification
    code, where the game itself says nothing; `manual` is where its system keeps the manual."""
    return ("crisis: the code typed was not this campaign's verification code, so the game "
            "ended, as its rules say. The code is shown when a campaign starts and in every "
            "status report, letter case and all; How to play explains it (%s)\n" % manual)



def replay_over(summary):
    """What a replay that was watched says on standard error at its end: its check's line."""
    return "crisis: the replay is over. " + summary + "\n"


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
