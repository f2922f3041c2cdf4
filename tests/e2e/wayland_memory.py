#!/usr/bin/env python3
"""Measures the Linux game at rest under a headless sway with Xwayland on:

  wayland_memory.py --linux-exe build/linux/nekoflip --wayland-pointer POINTER [--rest 5]

Three runs, one after the other in the same sway: the layer's own Wayland
client (WIN32_LAYER_BACKEND=wayland), SDL's Wayland driver
(SDL_VIDEODRIVER=wayland) and SDL on Xwayland (SDL_VIDEODRIVER=x11). Each
is left at rest for --rest seconds once its window is up, then its peak
resident memory (VmHWM), threads, CPU time over a second rest of the same
length and the GL libraries it maps (/proc/PID/maps) are printed. Exits 1
when the layer's own client maps libLLVM, swrast_dri or libEGL, or peaks
above 20 MiB.
"""

import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import wayland_session  # noqa: E402
from game_driver import WINDOW_NAME  # noqa: E402
from x_session import E2eFailure, Processes, process_status, wait_for  # noqa: E402

MOST_KIB = 20 * 1024
GL_LIBRARIES = ("libLLVM", "swrast_dri", "libEGL", "libGLX", "libGL.so")

RUNS = [
    ("own Wayland client", {"WIN32_LAYER_BACKEND": "wayland"}),
    ("SDL, Wayland", {"SDL_VIDEODRIVER": "wayland"}),
    ("SDL, Xwayland", {"SDL_VIDEODRIVER": "x11"}),
]


def cpu_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def gl_mapped(pid):
    found = set()
    with open(f"/proc/{pid}/maps") as f:
        for line in f:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            for name in GL_LIBRARIES:
                if name in os.path.basename(path):
                    found.add(os.path.basename(path))
    return sorted(found)


def measure(session, exe, extra, rest):
    env = dict(session.env, **extra)
    game = session.start_program([exe], env=env, stdout=open(os.devnull, "w"),
                                 stderr=open(os.devnull, "w"))

    def window_up():
        if game.poll() is not None:
            raise E2eFailure(f"the game ended with code {game.returncode}")
        return session.visible_windows(WINDOW_NAME) or None

    window = wait_for("the game window", window_up, 60)[0]
    shell = session.view(window)[0].get("shell")
    time.sleep(rest)  # at rest: what the program keeps once it has started
    before = cpu_ns(game.pid)
    time.sleep(rest)
    used_ms = (cpu_ns(game.pid) - before) / 1e6
    fields = process_status(game.pid)
    result = {
        "shell": shell,
        "peak_kib": int(fields["VmHWM"].split()[0]),
        "threads": int(fields["Threads"]),
        "cpu_ms": used_ms,
        "gl": gl_mapped(game.pid),
    }
    session.close_window(window)
    try:
        game.wait(30)
    except Exception:
        game.kill()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--wayland-pointer", required=True)
    parser.add_argument("--rest", type=float, default=5.0, help="seconds at rest before reading")
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()
    work_dir = args.work_dir or os.path.join(os.path.dirname(os.path.abspath(args.linux_exe)),
                                             "wayland_memory")
    os.makedirs(work_dir, exist_ok=True)
    processes = Processes()
    try:
        session = wayland_session.SwaySession(processes, work_dir, args.wayland_pointer,
                                              args.linux_exe, xwayland=True)
        exe = session.program(args.linux_exe)
        results = [(name, measure(session, exe, extra, args.rest)) for name, extra in RUNS]
    except wayland_session.Unavailable as reason:
        print(f"SKIPPED: {reason}")
        return 77
    finally:
        processes.stop_all()
    print(f"{'run':22} {'shell':10} {'VmHWM':>10} {'threads':>8} {'CPU ms / ' + str(args.rest) + ' s':>14}"
          f"  GL libraries mapped")
    for name, r in results:
        print(f"{name:22} {r['shell'] or '?':10} {r['peak_kib'] / 1024:8.1f} MiB {r['threads']:8d} "
              f"{r['cpu_ms']:14.1f}  {', '.join(r['gl']) or 'none'}")
    own = results[0][1]
    x11 = results[2][1]
    if x11["cpu_ms"] > 0:
        print(f"own client's CPU at rest: {own['cpu_ms'] / x11['cpu_ms']:.2f}x the Xwayland run's")
    faults = []
    if own["gl"]:
        faults.append(f"the own Wayland client maps {', '.join(own['gl'])}")
    if own["peak_kib"] > MOST_KIB:
        faults.append(f"the own Wayland client peaks at {own['peak_kib'] / 1024:.1f} MiB, "
                      f"over {MOST_KIB // 1024} MiB")
    if own["shell"] != "xdg_shell":
        faults.append(f"the own Wayland client is a {own['shell']} window")
    for fault in faults:
        print(f"OVER BUDGET: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
