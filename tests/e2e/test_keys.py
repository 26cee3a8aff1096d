"""Every key arrives as its DOS bytes in the real terminal: keyprobe shows what GetKey returns."""

import os
import time
import unittest

import requirements
from crisis_tmux import KEYPROBE, CrisisSession, require_tmux
from dos_keys import ALT_LETTERS, EDITING_KEYS, FUNCTION_KEYS

MARK = 126  # "~" follows every key, so a key that gives too few or too many bytes shows

# tmux's names of the keys whose names differ from the table's.
TMUX_NAMES = {"PgUp": "PPage", "PgDn": "NPage", "Ins": "IC", "Del": "DC"}


def key_table():
    cases = []
    for table in (FUNCTION_KEYS, EDITING_KEYS):
        for key, (plain, shift, ctrl, alt) in table.items():
            name = TMUX_NAMES.get(key, key)
            cases += [(name, [0, plain]), ("S-" + name, [0, shift]),
                      ("C-" + name, [0, ctrl]), ("M-" + name, [0, alt])]
    cases += [("M-" + key, [0, code]) for key, code in ALT_LETTERS.items()]
    cases += [("BTab", [0, 15]), ("Enter", [13]), ("BSpace", [8]), ("C-h", [8]), ("Tab", [9]),
              ("Escape", [27]), ("C-s", [19]), ("C-q", [17]), ("C-a", [1]), ("C-v", [22]),
              ("C-o", [15]), ("a", [97]), ("Z", [90]), ("5", [53]), ("Space", [32])]
    cases += [(ch, [code]) for ch, code in (("é", 130), ("ë", 137), ("£", 156), ("ü", 129))]
    return cases


def read_log(path):
    if not os.path.exists(path):
        return []
    with open(path) as log:
        return [int(value) for value in log.read().split()]


class Keys(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_every_key_arrives_as_its_dos_bytes(self):
        cases = key_table()
        with CrisisSession(program=KEYPROBE, args=[os.path.join("keys.log")]) as s:
            s.wait_for("keyprobe")
            log = os.path.join(s.folder, "keys.log")
            for name, _ in cases:
                if name in ("é", "ë", "£", "ü"):
                    s.type(name)
                else:
                    s.keys(name)
                s.type("~")
            expected = [value for _, codes in cases for value in codes + [MARK]]
            s.wait_until(lambda: len(read_log(log)) >= len(expected), "every key's bytes", timeout=30)
            got = read_log(log)
        position = 0
        for name, codes in cases:
            with self.subTest(name):
                actual = got[position:position + len(codes) + 1]
                self.assertEqual(actual, codes + [MARK])
            if actual != codes + [MARK]:
                break  # the rest would be out of step
            position += len(codes) + 1
        self.assertEqual(got[position:], [])

    def test_a_lone_escape_is_the_escape_key_after_the_wait(self):
        with CrisisSession(program=KEYPROBE, args=["keys.log"]) as s:
            s.wait_for("keyprobe")
            log = os.path.join(s.folder, "keys.log")
            s.keys("Escape")
            s.wait_until(lambda: read_log(log) == [27],
                         "the Esc key on its own")

    def test_pasted_string_sequences_type_nothing(self):
        # A window title (OSC), an APC, an 8-bit OSC and a UTF-8-encoded one, as a paste or an
        # echo would bring them, a 7-bit DCS and SOS, and one that a CAN ends; the last one is
        # left open, and is dropped once the terminal has been quiet for a second.
        pasted = (b"\x1b]0;title\x07" b"a" b"\x1b_Gi=1;QUFB\x1b\\" b"b"
                  b"\x9d" b"2;x\x9c" b"c" b"\xc2\x9d" b"0;t\xc2\x9c" b"d" b"\x1b]0;t\x18" b"e"
                  b"\x1bP1+r544e\x1b\\" b"f" b"\x1bXsos\x1b\\" b"g" b"\x1b]0;left open")
        with CrisisSession(program=KEYPROBE, args=["keys.log"]) as s:
            s.wait_for("keyprobe")
            log = os.path.join(s.folder, "keys.log")
            s.send_bytes(pasted)
            s.wait_until(lambda: read_log(log) == [97, 98, 99, 100, 101, 102, 103], "the letters")
            time.sleep(1.5)
            s.type("h")
            s.wait_until(lambda: read_log(log)[7:] == [104], "the key after the quiet")

    def test_a_string_that_arrives_in_pieces_types_nothing_and_alt_p_alone_is_a_key(self):
        # A slow link: a title whose tail comes 300 ms after its start, with a q in it, which at
        # a hail would quit; then Alt-P alone, as a terminal sends it.
        with CrisisSession(program=KEYPROBE, args=["keys.log"]) as s:
            s.wait_for("keyprobe")
            log = os.path.join(s.folder, "keys.log")
            s.send_bytes(b"\x1b]0;ti")
            time.sleep(0.3)
            s.send_bytes(b"tle q\x07")
            s.type("k")
            s.wait_until(lambda: read_log(log) == [107], "the key after the title alone")
            s.send_bytes(b"\x1bP")
            s.wait_until(lambda: read_log(log) == [107, 0, 25], "Alt-P")


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
