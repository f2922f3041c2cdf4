#!/usr/bin/env python3
"""The native Wayland window has a frame, read from the game's own protocol
log (WAYLAND_DEBUG=client):

  wayland_frame.py mutter --linux-exe EXE --work-dir DIR
  wayland_frame.py sway --linux-exe EXE --wayland-pointer POINTER --work-dir DIR

Under a headless mutter, which draws no frames for Wayland clients, libdecor
must draw one: its cairo plugin loaded, and subsurfaces of the game's
surface given pictures. Under sway, which offers xdg-decoration, the
compositor must have agreed to draw it (server-side mode). Either way the
game's own surface gets its picture, and the game runs on. A compositor
that cannot start is a skip.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import wayland_session  # noqa: E402
import xwayland_session  # noqa: E402
from x_session import E2eFailure, wait_for  # noqa: E402

STEP_TIMEOUT = 20
SERVER_SIDE = 2  # zxdg_toplevel_decoration_v1.mode


class ProtocolLog:
    """What the game's WAYLAND_DEBUG lines say of its surfaces."""

    def __init__(self, path):
        self.path = path

    def lines(self):
        with open(self.path, errors="replace") as f:
            return f.read().splitlines()

    def main_surface(self):
        """The surface the game's xdg_surface (its window) was made for."""
        for line in self.lines():
            found = re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, "
                              r"(wl_surface@\d+)\)", line)
            if found:
                return found.group(1)
        return None

    def drawn(self, surface):
        """Whether the surface was given a picture: a buffer attached, then committed."""
        attached = False
        for line in self.lines():
            if f"-> {surface}.attach(wl_buffer@" in line:
                attached = True
            elif attached and f"-> {surface}.commit()" in line:
                return True
        return False

    def subsurfaces_of(self, parent):
        found = []
        for line in self.lines():
            match = re.search(r"-> wl_subcompositor@\d+\.get_subsurface\(new id wl_subsurface@\d+, "
                              r"(wl_surface@\d+), " + re.escape(parent) + r"\)", line)
            if match:
                found.append(match.group(1))
        return found

    def decoration_modes(self):
        return [int(m.group(1)) for line in self.lines()
                for m in [re.search(r"zxdg_toplevel_decoration_v1@\d+\.configure\((\d+)\)", line)]
                if m and "->" not in line]


def start_game(start, argv, env, log_path):
    """The game with its protocol log, and no X display to fall back on."""
    env = dict(env, WAYLAND_DEBUG="client")
    env.pop("DISPLAY", None)
    log_file = open(log_path, "w")
    return start(argv, env=env, stdout=subprocess.DEVNULL, stderr=log_file)


def check_running(game):
    if game.poll() is not None:
        raise E2eFailure(f"the game ended with code {game.returncode}")


def check_mutter(args, processes):
    session = xwayland_session.MutterXwaylandSession(processes, args.work_dir)
    runtime = session.runtime
    env = dict(session.env, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=session.wayland_display)
    log_path = os.path.join(args.work_dir, f"mutter-frame-{os.getpid()}.log")
    game = start_game(processes.start, [args.linux_exe], env, log_path)
    log = ProtocolLog(log_path)

    def framed():
        check_running(game)
        main = log.main_surface()
        if main is None or not log.drawn(main):
            return None
        drawn = [s for s in log.subsurfaces_of(main) if log.drawn(s)]
        return (main, drawn) if drawn else None

    main, parts = wait_for("libdecor to draw the game window's frame", framed, STEP_TIMEOUT)
    with open(f"/proc/{game.pid}/maps") as f:
        plugins = sorted({os.path.basename(line.split()[-1]) for line in f
                          if "/libdecor/plugins" in line})
    if not plugins:
        raise E2eFailure("no libdecor plugin is loaded, so nothing draws the frame")
    check_running(game)
    print(f"mutter: the game window ({main}) drawn, its frame in {len(parts)} subsurfaces "
          f"with pictures, by {', '.join(plugins)}", flush=True)


def check_sway(args, processes):
    session = wayland_session.SwaySession(processes, args.work_dir, args.wayland_pointer,
                                          args.linux_exe)
    log_path = os.path.join(args.work_dir, f"sway-frame-{os.getpid()}.log")
    game = start_game(session.start_program, [session.program(args.linux_exe)], session.env,
                      log_path)
    log = ProtocolLog(log_path)

    def framed():
        check_running(game)
        main = log.main_surface()
        modes = log.decoration_modes()
        return modes if main is not None and log.drawn(main) and modes else None

    modes = wait_for("sway to say who draws the frame", framed, STEP_TIMEOUT)
    if modes[-1] != SERVER_SIDE:
        raise E2eFailure(f"sway set decoration mode {modes[-1]}, want {SERVER_SIDE} "
                         f"(server-side)")
    print("sway: the game window drawn, its frame drawn by sway (server-side decoration)",
          flush=True)


if __name__ == "__main__":
    sys.exit(wayland_session.run_check(__doc__, "compositor", {"mutter": check_mutter,
                                                               "sway": check_sway}))
