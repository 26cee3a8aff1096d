"""Runs one program as a shell runs a foreground job, for the end-to-end tests.

The program gets a process group of its own and the terminal, so Ctrl-C and Ctrl-Z reach it
alone and a stop really stops it. SIGUSR1 to this process brings a stopped program back to
the foreground, as "fg" would. When the program ends, its status (128 + signal when a signal
ended it) and the terminal's modes are written down, and this process waits to be killed. The
terminal's settings as `stty -g` gives them are kept from before the program and after it
(STTY_FILE.before, STTY_FILE.after), and a program a crash signal ends leaves no core file.

usage: job_shell.py STATUS_FILE STTY_FILE STOPS_FILE PROGRAM [ARGUMENT...]
"""

import os
import resource
import signal
import subprocess
import sys
import time


def write_atomically(path, text):
    """Readers polling the file see it whole or not at all."""
    with open(path + ".new", "w") as file:
        file.write(text)
    os.replace(path + ".new", path)


def write_settings(terminal, path):
    with open(path, "w") as file:
        subprocess.run(["stty", "-g"], stdin=terminal, stdout=file, stderr=subprocess.STDOUT)


def main():
    status_file, stty_file, stops_file = sys.argv[1:4]
    command = sys.argv[4:]
    terminal = os.open("/dev/tty", os.O_RDWR)
    for ignored in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGINT, signal.SIGQUIT):
        signal.signal(ignored, signal.SIG_IGN)
    write_settings(terminal, stty_file + ".before")

    child = os.fork()
    if child == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(terminal, os.getpid())
        # Python ignores SIGPIPE; a shell's job starts with its default.
        for restored in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGINT, signal.SIGQUIT,
                         signal.SIGPIPE):
            signal.signal(restored, signal.SIG_DFL)
        os.close(terminal)
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        os.execvp(command[0], command)
    try:
        os.setpgid(child, child)
    except OSError:
        pass  # the child has done it already
    os.tcsetpgrp(terminal, child)

    def bring_to_foreground(*_):
        os.tcsetpgrp(terminal, child)
        os.killpg(child, signal.SIGCONT)

    signal.signal(signal.SIGUSR1, bring_to_foreground)
    stops = 0
    while True:
        _, status = os.waitpid(child, os.WUNTRACED)
        if os.WIFSTOPPED(status):
            os.tcsetpgrp(terminal, os.getpgrp())
            stops += 1
            write_atomically(stops_file, str(stops))
            continue
        break
    code = os.WEXITSTATUS(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)
    os.tcsetpgrp(terminal, os.getpgrp())
    with open(stty_file, "w") as file:
        subprocess.run(["stty", "-a"], stdin=terminal, stdout=file, stderr=subprocess.STDOUT)
    write_settings(terminal, stty_file + ".after")
    write_atomically(status_file, "%d\n" % code)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
