#!/usr/bin/env python3
"""What the sound costs the whole program, with and without a sound device, side by side.

    bench/sound_cost.py [build folder] [runs]     (build/test and 20 unless given)

Runs crisis_silent (the game built without sound) and crisis in turn on a pseudo-terminal of
80x25, each as a player's machine might find it: no sound device (SDL_AUDIODRIVER unset, and
set to a name SDL has no driver for), SDL's disk driver as a device that plays, and a sound
server that takes the connection and never answers. For each: the time to the title prompt,
the peak resident memory (VmHWM) a second after it, when the sound has started wherever it
will, whether SDL is mapped into the process then, and the time from a Ctrl-C to the end of
the run. The run's environment names no sound server or runtime folder unless the variant
does, so a machine with a sound server measures the same cases."""

import os
import socket
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_run import PtyRun  # noqa: E402

# What points the sound at a device; each variant sets its own.
SOUND_ENVIRONMENT = ("SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "PULSE_SERVER", "XDG_RUNTIME_DIR",
                     "AUDIODEV")


def status_field(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def sdl_mapped(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return any("libSDL2" in line for line in maps)


def run_once(program, env, folder):
    environment = {name: None for name in SOUND_ENVIRONMENT}
    environment.update(env)
    run = PtyRun([program], env=environment, folder=folder)
    title = run.wait_for(b"Press any key to continue")
    time.sleep(1.0)
    peak = status_field(run.pid, "VmHWM") / 1024
    threads = status_field(run.pid, "Threads")
    mapped = sdl_mapped(run.pid)
    quit_at = time.perf_counter_ns()
    run.send(b"\x03")
    status = run.wait_exit()
    if status != -2:
        raise RuntimeError(f"{program} ended with {status}")
    return title / 1e6, peak, (time.perf_counter_ns() - quit_at) / 1e6, mapped, threads


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/test")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    with tempfile.TemporaryDirectory() as folder:
        hung = os.path.join(folder, "pulse")
        variants = [
            ("without sound", os.path.join(build, "bench", "crisis_silent"), {}),
            ("no device, driver unset", os.path.join(build, "crisis"), {}),
            ("no device, no such driver", os.path.join(build, "crisis"),
             {"SDL_AUDIODRIVER": "nosuchdriver"}),
            ("disk device", os.path.join(build, "crisis"),
             {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": os.path.join(folder, "sound.raw")}),
            ("server never answers", os.path.join(build, "crisis"),
             {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": "unix:" + hung}),
        ]
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(hung)
        server.listen(64)
        results = {name: [] for name, _, _ in variants}
        for _ in range(runs):
            for name, program, env in variants:
                results[name].append(run_once(program, env, folder))
        server.close()
    print(f"{runs} runs each, interleaved")
    print(f"{'':28}{'title: median':>14}{'peak memory':>13}{'SDL mapped':>12}{'threads':>9}"
          f"{'exit: median':>14}{'max':>9}")
    for name, figures in results.items():
        times, peaks, exits, mapped, threads = zip(*figures)
        print(f"{name:28}{statistics.median(times):11.2f} ms{statistics.median(peaks):10.2f} MB"
              f"{sum(mapped):7d} of {len(mapped):<3}{statistics.median(threads):7.0f}"
              f"{statistics.median(exits):11.2f} ms{max(exits):9.2f}")


if __name__ == "__main__":
    main()
