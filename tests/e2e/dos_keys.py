"""The DOS bytes of every function and cursor key, with Shift, Ctrl and Alt, and of Alt with a
letter or a digit: the one table the terminal's and the page's key tests both check."""

FUNCTION_KEYS = {  # plain, shift, ctrl, alt
    **{"F%d" % n: (58 + n, 83 + n, 93 + n, 103 + n) for n in range(1, 11)},
    "F11": (133, 135, 137, 139),
    "F12": (134, 136, 138, 140),
}
EDITING_KEYS = {
    "Home": (71, 71, 119, 151), "Up": (72, 72, 141, 152), "PgUp": (73, 73, 132, 153),
    "Left": (75, 75, 115, 155), "Right": (77, 77, 116, 157), "End": (79, 79, 117, 159),
    "Down": (80, 80, 145, 160), "PgDn": (81, 81, 118, 161), "Ins": (82, 82, 146, 162),
    "Del": (83, 83, 147, 163),
}
ALT_LETTERS = dict(zip("qwertyuiop", range(16, 26)))
ALT_LETTERS.update(zip("asdfghjkl", range(30, 39)))
ALT_LETTERS.update(zip("zxcvbnm", range(44, 51)))
ALT_LETTERS.update({str(d): 119 + d for d in range(1, 10)})
ALT_LETTERS["0"] = 129
