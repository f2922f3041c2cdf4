#!/usr/bin/env python3
"""The Linux game's memory while its window is made enormous and small again.

Starts the game in a private Xvfb (no window manager), resizes its window to
32767 x 32767 (the X protocol's largest) and then to 1 x 1, and reads the
process's resident memory meanwhile. The window may grow no larger than the
screen plus its frame, so the peak stays bounded, and what a large window
held is given back after the shrink.

usage: window_size_memory.py GAME [--peak-mib N] [--after-mib N]
Prints "peak_mib=... after_shrink_mib=... client=WxH".
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_session import E2eFailure, Processes, XSession, run_main, wait_for  # noqa: E402


def memory_kib(pid):
    """(VmRSS, VmHWM) of the process in KiB."""
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def hold(game, seconds):
    """Watches the game for `seconds`; fails if it ends meanwhile."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if game.poll() is not None:
            raise E2eFailure(f"the game ended (code {game.returncode}) while resized")
        time.sleep(0.05)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--peak-mib", type=float, default=200)
    parser.add_argument("--after-mib", type=float, default=60)
    args = parser.parse_args()

    processes = Processes()
    session = XSession(processes)
    game = processes.start([args.game], env=session.env, stdout=subprocess.DEVNULL)
    window = wait_for("the game's window",
                      lambda: session.visible_windows("^Nekoflip$"), 20)[0]
    hold(game, 1.0)

    session.run(["xdotool", "windowsize", str(window), "32767", "32767"])
    hold(game, 3.0)
    _, _, width, height = session.window_geometry(window)
    _, peak = memory_kib(game.pid)

    session.run(["xdotool", "windowsize", str(window), "1", "1"])
    hold(game, 3.0)
    after, _ = memory_kib(game.pid)

    print(f"peak_mib={peak / 1024:.1f} after_shrink_mib={after / 1024:.1f} "
          f"client={width}x{height}")
    if width > 1280 or height > 1024:
        raise E2eFailure(f"the window became {width} x {height}, larger than the 1280 x 1024 screen")
    if peak / 1024 > args.peak_mib:
        raise E2eFailure(f"peak resident memory {peak / 1024:.1f} MiB is over {args.peak_mib} MiB")
    if after / 1024 > args.after_mib:
        raise E2eFailure(f"resident memory after the shrink {after / 1024:.1f} MiB is over "
                         f"{args.after_mib} MiB")
    processes.stop(game)


if __name__ == "__main__":
    run_main(main)
