"""Sound never hurts the game: with no device, or SDL's disk driver, the game starts, types out
its briefing, and ends at once, writing nothing to standard error (which would tear the screen);
standard error goes nowhere while the game has the terminal. Keys typed while text is typed out
wait for the next key read. The system's audio backends (a device that cannot open, a sound
server that never answers or fails) are test_sound_backends'."""

import os
import select
import socket
import subprocess
import tempfile
import unittest

import requirements
from crisis_tmux import CRISIS, MANUAL, CrisisSession, require_tmux
from screen_texts import verification_code, wrong_code_words

ERRORS = "errors.txt"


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
    code = verification_code(rows)
    s.keys("k")
    s.wait_for("Enter your verification code.")
    typed = code if right_code else code[::-1] + "x"
    s.type(typed)
    s.keys("Enter")


def the_briefing_both_ways(test, make_case):
    """Each sound both ways out: Ctrl-C during the typed-out orders (the end by a signal), and
    the typed-out line of a wrong code, then a key (the game's own end). make_case(folder) gives
    the sound's name and environment."""
    for right_code in (True, False):
        with tempfile.TemporaryDirectory() as folder:
            name, env = make_case(folder)
            with test.subTest(name, right_code=right_code):
                server = silent_sound_server(os.path.join(folder, "pulse"))
                with session(folder, CRISIS, env) as s:
                    enter_the_briefing(s, right_code)
                    if right_code:
                        s.wait_for("This mission is TOP SECRET!")
                        s.keys("C-c")
                        test.assertEqual(s.wait_exit(), 130)
                    else:
                        s.wait_for("Your verification code is wrong. Mission aborted.")
                        s.wait_for("forgetting.")
                        s.keys("k")
                        test.assertEqual(s.wait_exit(), 0)
                server.close()
                # Nothing of the sound's: a wrong code's closing words alone.
                test.assertEqual(errors(folder),
                                 b"" if right_code else wrong_code_words(MANUAL).encode())


class QuietSound(unittest.TestCase):
    """Sound that SDL gives without the system's audio backends: these run in every pass (the
    backends are test_sound_backends')."""

    def setUp(self):
        require_tmux(self)

    def test_the_briefing_types_out_and_the_game_ends_at_once_without_a_driver(self):
        the_briefing_both_ways(self, lambda folder: ("no such audio driver", {"SDL_AUDIODRIVER": "nosuch"}))

    def test_the_briefing_types_out_and_the_game_ends_at_once_on_sdls_disk_driver(self):
        # SDL's disk driver announces itself through SDL's log.
        the_briefing_both_ways(self, lambda folder: (
            "SDL's disk driver",
            {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(folder, "sound.raw")}))

    def test_a_key_typed_during_the_typing_waits_for_the_next_key_read(self):
        # The key typed while the wrong code's line is typed out answers the pause after the
        # epilogue, so the game ends without another.
        with tempfile.TemporaryDirectory() as folder:
            with session(folder, CRISIS, {"SDL_AUDIODRIVER": "nosuch"}) as s:
                enter_the_briefing(s, right_code=False)
                s.wait_for("Your veri")
                s.type("x")
                self.assertEqual(s.wait_exit(), 0)
            self.assertEqual(errors(folder), wrong_code_words(MANUAL).encode())


RECORDINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recordings")
# Its transcript is larger than a pipe holds, so its replay waits for a reader.
LONG_RECORDING = os.path.join(RECORDINGS, "level-3-with-the-shop.crec")


class NoSoundWithoutTones(unittest.TestCase):
    """A run without tones (--fast, a replay without delays) opens no sound device: the speaker,
    whose thread starts with it, and SDL with the system's audio libraries, are never there.
    Each run is looked at while it waits: for keys that do not come, or for a reader of its
    output."""

    def threads_of_a_waiting_run(self, arguments):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, SDL_AUDIODRIVER="disk",
                       SDL_DISKAUDIOFILE=os.path.join(folder, "sound.raw"))
            game = subprocess.Popen([CRISIS] + arguments, stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                                    cwd=folder)
            try:
                # Its first output comes after the device has opened, speaker and all.
                ready, _, _ = select.select([game.stdout], [], [], 30)
                self.assertTrue(ready, "the run wrote nothing")
                return len(os.listdir("/proc/%d/task" % game.pid))
            finally:
                game.kill()
                game.wait()

    def test_a_run_with_tones_has_its_speakers_thread(self):
        # What the runs below would show if they opened the speaker.
        for name, arguments in [("a game", ["--plain", "--seed", "1"]),
                                ("a replay", ["--plain", "--replay", LONG_RECORDING])]:
            with self.subTest(name):
                self.assertGreater(self.threads_of_a_waiting_run(arguments), 1)

    def test_runs_without_tones_open_no_sound_device(self):
        for name, arguments in [("--fast", ["--plain", "--seed", "1", "--fast"]),
                                ("a replay without delays",
                                 ["--plain", "--replay", LONG_RECORDING, "--fast"])]:
            with self.subTest(name):
                self.assertEqual(self.threads_of_a_waiting_run(arguments), 1)


class LibraryNoise(unittest.TestCase):
    """While the game has the terminal, standard error goes nowhere (the sound's libraries write
    there, and some have no switch to stop them), and it comes back when the game gives the
    terminal back."""

    def setUp(self):
        require_tmux(self)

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
