"""Sound never hurts the game: with no device, a device that cannot open, or a sound server
that never answers, the game starts, types out its briefing, and ends at once, writing nothing
to standard error (which would tear the screen). Keys typed while text is typed out wait for
the next key read."""

import os
import socket
import tempfile
import unittest

import requirements
from crisis_tmux import CRISIS, CrisisSession, require_tmux

CODE_LABEL = "Your verification code is "
ERRORS = "errors.txt"


def real_backends_allowed():
    """The sanitizer pass pins SDL to its dummy driver and loads no audio backend of the system."""
    return "SDL_AUDIODRIVER" not in os.environ


def silent_sound_server(path):
    """A sound server that takes connections and never answers them: they wait in its backlog."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(16)
    return server


def session(folder, program, env):
    """The program in tmux, its standard error caught in a file of the folder."""
    return CrisisSession(program="/bin/sh", args=("-c", 'exec "$0" 2>' + ERRORS, program),
                         folder=folder, env=env)


def errors(folder):
    with open(os.path.join(folder, ERRORS), "rb") as file:
        return file.read()


def enter_the_briefing(s, right_code):
    s.wait_for("Press any key to continue")
    s.keys("x")
    s.wait_for("Do you wish to load a saved game? ")
    s.keys("n")
    s.wait_for("What is your first name? ")
    s.type("Anna")
    s.keys("Enter")
    s.wait_for("[No {The} in front of the name] ")
    s.type("Nova")
    s.keys("Enter")
    rows = s.wait_for("  Press any key to continue...")
    line = next(row for row in rows if CODE_LABEL in row)
    code = line[line.index(CODE_LABEL) + len(CODE_LABEL):][:5]
    s.keys("k")
    s.wait_for("Enter your verification code.")
    typed = code if right_code else code[::-1] + "x"
    s.type(typed)
    s.keys("Enter")


class QuietSound(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def sound_cases(self, folder):
        """(name, environment, loads a backend of the system)"""
        return [
            ("no such audio driver", {"SDL_AUDIODRIVER": "nosuch"}, False),
            ("SDL's disk driver, which announces itself through SDL's log",
             {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(folder, "sound.raw")}, False),
            ("ALSA, which complains on standard error when it finds no card",
             {"SDL_AUDIODRIVER": "alsa"}, True),
            ("a sound server that never answers",
             {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": "unix:" + os.path.join(folder, "pulse")},
             True),
        ]

    def test_the_briefing_types_out_and_the_game_ends_at_once_whatever_the_sound(self):
        # Each sound both ways out: Ctrl-C during the typed-out orders (the end by a signal),
        # and the typed-out line of a wrong code, then a key (the game's own end).
        for index in range(4):
            for right_code in (True, False):
                with tempfile.TemporaryDirectory() as folder:
                    name, env, real = self.sound_cases(folder)[index]
                    if real and not real_backends_allowed():
                        continue  # the plain pass runs it
                    with self.subTest(name, right_code=right_code):
                        server = silent_sound_server(os.path.join(folder, "pulse"))
                        with session(folder, CRISIS, env) as s:
                            enter_the_briefing(s, right_code)
                            if right_code:
                                s.wait_for("This mission is TOP SECRET!")
                                s.keys("C-c")
                                self.assertEqual(s.wait_exit(), 130)
                            else:
                                s.wait_for("Your verification code is wrong. Mission aborted.")
                                s.wait_for("forgetting.")
                                s.keys("k")
                                self.assertEqual(s.wait_exit(), 0)
                        server.close()
                        self.assertEqual(errors(folder), b"")

    def test_a_key_typed_during_the_typing_waits_for_the_next_key_read(self):
        # The key typed while the wrong code's line is typed out answers the pause after the
        # epilogue, so the game ends without another.
        with tempfile.TemporaryDirectory() as folder:
            with session(folder, CRISIS, {"SDL_AUDIODRIVER": "nosuch"}) as s:
                enter_the_briefing(s, right_code=False)
                s.wait_for("Your veri")
                s.type("x")
                self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(errors(folder), b"")


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
