#!/usr/bin/env python3
"""Which display the Linux game takes when more than one is named:

  wayland_choice.py gone-compositor --linux-exe EXE --probe PROBE --work-dir DIR
  wayland_choice.py driver-named --linux-exe EXE --wayland-pointer POINTER --work-dir DIR

gone-compositor: WAYLAND_DISPLAY names a socket nobody listens on and DISPLAY
an Xvfb; the game must come up on X11 without a word about Wayland on its
standard error, and end with code 0 when its window is closed.
driver-named: under sway with Xwayland on, SDL_VIDEODRIVER=x11 keeps the game
on X11 (an xwayland window in sway's tree) though the compositor answers.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import wayland_session  # noqa: E402
from game_driver import WINDOW_NAME  # noqa: E402
from x_session import E2eFailure, XSession, wait_exit, wait_for  # noqa: E402

STEP_TIMEOUT = 30


def game_window(session, game, where):
    """The game's window once it shows; fails should the game end first."""
    def window_up():
        if game.poll() is not None:
            raise E2eFailure(f"the game ended with code {game.returncode}")
        found = session.visible_windows(WINDOW_NAME)
        return found[0] if found else None

    return wait_for(f"the game window {where}", window_up, STEP_TIMEOUT)


def exit_code(game):
    return wait_exit(game, "the game to end after its window was closed", STEP_TIMEOUT)


def gone_compositor(args, processes):
    session = XSession(processes)
    runtime = os.path.join(args.work_dir, f"runtime-{os.getpid()}")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = dict(session.env, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-nobody-here")
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("WIN32_LAYER_BACKEND", None)
    stderr_path = os.path.join(args.work_dir, f"gone-compositor-{os.getpid()}.txt")
    with open(stderr_path, "w") as stderr:
        game = processes.start([args.linux_exe], env=env, stdout=subprocess.DEVNULL,
                               stderr=stderr)

    window = game_window(session, game, "on the X display")
    session.run([args.probe, "close", str(window)])
    code = exit_code(game)
    with open(stderr_path) as f:
        said = f.read()
    if code != 0:
        raise E2eFailure(f"the game ended with code {code}, want 0; it said: {said}")
    if "ayland" in said:
        raise E2eFailure(f"the game speaks of Wayland on its standard error: {said}")
    print(f"gone compositor: the game came up on X11 ({session.display}) with nothing said, "
          f"and ended with code 0", flush=True)


def driver_named(args, processes):
    session = wayland_session.SwaySession(processes, args.work_dir, args.wayland_pointer,
                                          args.linux_exe, xwayland=True)
    env = dict(session.env, SDL_VIDEODRIVER="x11")
    game = session.start_program([session.program(args.linux_exe)], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    window = game_window(session, game, "in sway")
    shell = session.view(window)[0].get("shell")
    if shell != "xwayland":
        raise E2eFailure(f"with SDL_VIDEODRIVER=x11 the game window is a {shell} one, "
                         f"want xwayland")
    session.close_window(window)
    code = exit_code(game)
    if code != 0:
        raise E2eFailure(f"the game ended with code {code}, want 0")
    print("driver named: with SDL_VIDEODRIVER=x11 the game is an xwayland window under sway",
          flush=True)


if __name__ == "__main__":
    sys.exit(wayland_session.run_check(__doc__, "case", {"gone-compositor": gone_compositor,
                                                         "driver-named": driver_named}))
