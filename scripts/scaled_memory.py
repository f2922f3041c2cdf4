#!/usr/bin/env python3
"""Measures what a scaled X11 desktop costs the Linux game in memory: its peak
resident memory (VmHWM) at GDK_SCALE 2 and 3 against that of an SDL window
of the same size presenting a new picture ten times a second
(bench/idle_floor WIDTH HEIGHT present), both in one private Xvfb in the same
run, the game after its first moves and a few seconds at rest. Prints a line
a scale with the medians of the rounds and their ratio. A measuring script,
not a test: it asserts nothing.

usage: scripts/scaled_memory.py [BUILD_DIR] [--game PROGRAM] [--scales 2 3] [--rounds 3]
                                 [--seconds 5]
BUILD_DIR (build/linux by default) gives the game and bench/idle_floor;
--game measures another build's game beside the same floor.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))

import layout  # noqa: E402
from x_session import E2eFailure, Processes, XSession, run_main, status_kib, wait_for  # noqa: E402

# Room for the game's window at 3x, so that no scale is brought down to fit.
SCREEN = (2560, 1600)
# The squares (column, row) marked in the opening position: the first click
# makes a move, the computer replies, and the later clicks make another move
# where the reply left one there, else fall on squares the game ignores.
OPENING_MOVES = [(4, 2), (5, 3), (2, 4), (3, 5)]


def hold(process, seconds, what):
    """Watches the process for `seconds`; fails if it ends meanwhile."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if process.poll() is not None:
            raise E2eFailure(f"{what} ended (code {process.returncode})")
        time.sleep(0.05)


def game_round(processes, session, game_path, scale, seconds, env):
    """The game's VmHWM in KiB and its window's size at the scale."""
    game = processes.start([game_path], env=dict(env, GDK_SCALE=str(scale)),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = wait_for("the game's window", lambda: session.visible_windows("^Nekoflip$"),
                      20)[0]
    hold(game, 1.0, "the game")
    x, y, width, height = session.window_geometry(window)
    for column, row in OPENING_MOVES:
        centre = layout.BOARD_ORIGIN + layout.SQUARE_SIZE * column + layout.SQUARE_SIZE // 2
        middle = layout.BOARD_ORIGIN + layout.SQUARE_SIZE * row + layout.SQUARE_SIZE // 2
        session.click(x + int(centre * scale), y + int(middle * scale))
        hold(game, 1.0, "the game")  # the computer's reply
    hold(game, seconds, "the game")
    peak = status_kib(game.pid)
    processes.stop(game)
    return peak, (width, height)


def floor_round(processes, floor_path, size, seconds, env):
    floor = processes.start([floor_path, str(size[0]), str(size[1]), "present"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    hold(floor, 1.0 + len(OPENING_MOVES) + seconds, "the SDL window")
    peak = status_kib(floor.pid)
    processes.stop(floor)
    return peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "build", "linux"))
    parser.add_argument("--game", help="the game to measure (BUILD_DIR/nekoflip by default)")
    parser.add_argument("--scales", nargs="+", type=int, default=[2, 3])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5)
    args = parser.parse_args()
    game_path = args.game or os.path.join(args.build, "nekoflip")
    floor_path = os.path.join(args.build, "bench", "idle_floor")
    for needed in (game_path, floor_path):
        if not os.access(needed, os.X_OK):
            sys.exit(f"missing {needed}: cmake --preset linux && cmake --build --preset linux")

    processes = Processes()
    with tempfile.TemporaryDirectory(prefix="scaled_memory.") as home:
        session = XSession(processes, width=SCREEN[0], height=SCREEN[1])
        # Font caches and settings in a folder of the run's own.
        env = dict(session.env, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        env.pop("GDK_SCALE", None)
        for scale in args.scales:
            games, floors, size = [], [], None
            for _ in range(args.rounds):
                peak, size = game_round(processes, session, game_path, scale, args.seconds, env)
                games.append(peak)
                floors.append(floor_round(processes, floor_path, size, args.seconds, env))
            game, floor = statistics.median(games), statistics.median(floors)
            print(f"GDK_SCALE={scale} window={size[0]}x{size[1]} "
                  f"game_vmhwm_mib={game / 1024:.1f} sdl_window_vmhwm_mib={floor / 1024:.1f} "
                  f"ratio={game / floor:.2f} rounds={args.rounds}", flush=True)
    processes.stop_all()


if __name__ == "__main__":
    run_main(main)
