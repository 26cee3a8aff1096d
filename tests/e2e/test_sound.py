"""Sound never hurts the game: with no device, a device that cannot open, or a sound server
that never answers, the game starts, types out its briefing, and ends at once, writing nothing
to standard error (which would tear the screen). Nothing the sound's libraries write reaches the
screen, even where they cannot be told to keep quiet. Keys typed while text is typed out wait
for the next key read."""

import ctypes.util
import os
import socket
import tempfile
import threading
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


class RefusingSoundServer:
    """A sound server that takes each connection, answers it with garbage and closes it."""

    def __init__(self, path):
        self.connections = 0
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(path)
        self._server.listen(16)
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self._thread.start()

    def _serve(self):
        while True:
            try:
                connection, _ = self._server.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(2)
                try:
                    connection.recv(4096)
                    connection.sendall(b"\xff" * 64)
                except OSError:
                    pass
            self.connections += 1

    def close(self):
        self._server.shutdown(socket.SHUT_RDWR)
        self._server.close()


def threads_of(pid):
    return len(os.listdir("/proc/%d/task" % pid))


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


class LibraryNoise(unittest.TestCase):
    """The sound server's client library writes to standard error when it cannot keep its files
    (a home folder it cannot write, a file-size limit) and has no switch to stop it: while the
    game has the terminal, standard error goes nowhere, and it comes back when the game gives
    the terminal back."""

    def setUp(self):
        require_tmux(self)

    def test_a_failing_sound_server_writes_nothing_over_the_screen(self):
        if not real_backends_allowed():
            self.skipTest("the sanitizer pass loads no audio backend of the system; the plain pass runs it")
        # The noise comes from the sound server's client library, which SDL loads when it is there.
        self.assertIsNotNone(ctypes.util.find_library("pulse"),
                             "the sound server's client library is missing: install libpulse0")
        with tempfile.TemporaryDirectory() as folder:
            server = RefusingSoundServer(os.path.join(folder, "pulse"))
            open(os.path.join(folder, "file"), "w").close()
            env = {"HOME": os.path.join(folder, "file", "home"),  # a home that cannot be made
                   "PULSE_SERVER": "unix:" + os.path.join(folder, "pulse")}
            # Standard error is the terminal itself, as a player's is.
            with CrisisSession(program="/bin/sh", args=("-c", 'ulimit -f 64; exec "$0"', CRISIS),
                               folder=folder, env=env) as s:
                s.wait_for("Press any key to continue")
                pid = s.pid()
                s.wait_until(lambda: server.connections > 0, "a connection to the sound server")
                # The sound gives up once the server fails it, and its thread ends.
                s.wait_until(lambda: threads_of(pid) == 1, "the end of the sound's start-up")
                s.keys("x")
                rows = s.wait_for("Do you wish to load a saved game? ")
                self.assertEqual([row.strip() for row in rows if row.strip()],
                                 ["Do you wish to load a saved game?"])
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 130)
            server.close()

    def test_standard_error_is_the_real_one_whenever_the_shell_has_the_terminal(self):
        with tempfile.TemporaryDirectory() as folder:
            caught = os.path.join(folder, ERRORS)
            with session(folder, CRISIS, {"SDL_AUDIODRIVER": "nosuch"}) as s:
                s.wait_for("Press any key to continue")
                pid = s.pid()
                self.assertEqual(os.readlink("/proc/%d/fd/2" % pid), "/dev/null")
                s.keys("C-z")
                s.wait_until(lambda: s.stops() == 1, "the stop")
                self.assertEqual(os.readlink("/proc/%d/fd/2" % pid), caught)
                s.resume()
                s.wait_until(lambda: os.readlink("/proc/%d/fd/2" % pid) == "/dev/null",
                             "standard error silenced again")
                s.keys("C-c")
                self.assertEqual(s.wait_exit(), 130)


if __name__ == "__main__":
    requirements.main(requirements.TERMINAL)
