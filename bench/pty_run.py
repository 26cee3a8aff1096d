"""Runs a built program on a pseudo-terminal of 80x25 and watches what it writes, with the
time each piece arrived. Shared by the whole-program measurements in this folder."""

import fcntl
import os
import pty
import re
import select
import struct
import termios
import time

_CONTROL = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[=>78]|\x1b\][^\x07]*\x07|[\x00-\x1f]")


def shown(data):
    """The characters written between the terminal's control sequences and characters."""
    return _CONTROL.sub(b"", data)


class PtyRun:
    def __init__(self, argv, env=None, folder=None):
        environment = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        environment.update(env or {})
        for name in [n for n, v in environment.items() if v is None]:
            del environment[name]
        self.fd, terminal = pty.openpty()
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        # The program starts in a session of its own with the terminal as its controlling
        # one, as under pty.fork; spawned rather than forked, so that the times, which count
        # from here, hold no copy and teardown of this Python process.
        actions = [(os.POSIX_SPAWN_OPEN, 0, os.ttyname(terminal), os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        here = os.getcwd()
        if folder:
            os.chdir(folder)
        try:
            self.started = time.perf_counter_ns()
            self.pid = os.posix_spawn(argv[0], argv, environment, file_actions=actions,
                                      setsid=True)
        finally:
            os.chdir(here)
            os.close(terminal)
        self.chunks = []  # (nanoseconds since start, bytes)
        self.output = b""
        self.rusage = None
        self.status = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.chunks.append((time.perf_counter_ns() - self.started, data))
        self.output += data
        return True

    def wait_for(self, text, timeout=10.0):
        """Reads until text has been shown; the time it arrived, in ns since the start."""
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            if text in shown(self.output):
                return self.chunks[-1][0]
            self._read(0.05)
        raise TimeoutError(f"{text!r} did not appear")

    def send(self, keys):
        os.write(self.fd, keys)

    def wait_exit(self, timeout=10.0):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status, self.rusage = os.waitstatus_to_exitcode(status), rusage
                os.close(self.fd)
                return self.status
            self._read(0.001)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        raise TimeoutError("the program did not end")


def _threads_use(pid):
    """Per thread of the process: (ns on a processor, times it was switched out)."""
    use = {}
    folder = f"/proc/{pid}/task"
    for tid in os.listdir(folder):
        try:
            with open(f"{folder}/{tid}/schedstat") as stat:
                ran = int(stat.read().split()[0])
            with open(f"{folder}/{tid}/status") as status:
                switches = sum(int(line.split()[1]) for line in status if "ctxt_switches" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue
        use[tid] = (ran, switches)
    return use


def _ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def idle_cost(run, seconds):
    """What the program uses while it waits the time for a key, its output read all along:
    clock ticks of processor time, the scheduler's finer count of it in ms, and how many times
    its threads were switched out (about once per wake-up)."""
    ticks, before = _ticks(run.pid), _threads_use(run.pid)
    end = time.monotonic() + seconds
    while time.monotonic() < end:  # keep reading so the terminal never blocks the game
        run._read(max(0.0, end - time.monotonic()))
    after = _threads_use(run.pid)
    ran = sum(a[0] - before.get(tid, (0, 0))[0] for tid, a in after.items())
    switches = sum(a[1] - before.get(tid, (0, 0))[1] for tid, a in after.items())
    return _ticks(run.pid) - ticks, ran / 1e6, switches
