"""Sound through the system's audio backends, which SDL loads where they are installed: ALSA,
which complains on standard error when it finds no card, and a sound server that never
answers, or fails its client library, which writes to standard error and has no switch to stop
it. None of it reaches the screen. The sanitizer pass pins SDL to its dummy driver and loads no
backend: there this module is skipped, and the plain pass runs it."""

import ctypes.util
import os
import socket
import tempfile
import threading
import unittest

import requirements
from crisis_tmux import CRISIS, CrisisSession, require_tmux
from test_sound import the_briefing_both_ways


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


class QuietBackends(unittest.TestCase):
    def setUp(self):
        require_tmux(self)

    def test_the_briefing_types_out_and_the_game_ends_at_once_on_alsa(self):
        the_briefing_both_ways(self, lambda folder: ("ALSA", {"SDL_AUDIODRIVER": "alsa"}))

    def test_the_briefing_types_out_and_the_game_ends_at_once_with_a_silent_sound_server(self):
        the_briefing_both_ways(self, lambda folder: (
            "a sound server that never answers",
            {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": "unix:" + os.path.join(folder, "pulse")}))


class LibraryNoise(unittest.TestCase):
    """The sound server's client library writes to standard error when it cannot keep its files
    (a home folder it cannot write, a file-size limit): while the game has the terminal, that
    goes nowhere."""

    def setUp(self):
        require_tmux(self)

    def test_a_failing_sound_server_writes_nothing_over_the_screen(self):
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


if __name__ == "__main__":
    if "SDL_AUDIODRIVER" in os.environ:
        requirements.skip_module("SDL_AUDIODRIVER=%s pins SDL's driver: the pass without it runs "
                                 "the system's audio backends" % os.environ["SDL_AUDIODRIVER"])
    requirements.main(requirements.TERMINAL)
