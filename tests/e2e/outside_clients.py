#!/usr/bin/env python3
"""The Linux game against other X clients and odd displays, in a private Xvfb
without a window manager.

  outside_clients.py close-game ...  xdotool windowclose on the game window:
                                     the game ends, code 0, within 3 s (at
                                     full speed; stretched under load)
  outside_clients.py close-box ...   the same on an open pass notice: within 3 s
                                     the game takes Escape, and a click plays
  outside_clients.py click-flood ... 100,000 clicks on the game window under an
                                     open box: peak memory under 60 MiB, and a
                                     move plays once the box is closed
  outside_clients.py depth DEPTH ... a screen of that depth: the window shows,
                                     or one line says the depth is not supported
  outside_clients.py no-bus ...      no session bus and HOME missing: the window
                                     shows and no dbus-launch is started

Each prints the figure it measured.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import expected  # noqa: E402
from e2e_game import Run  # noqa: E402
from game_driver import Game  # noqa: E402
from x_session import E2eFailure, XSession, status_kib, wait_exit, wait_for  # noqa: E402

FLOOD_CLICKS = 100000
PEAK_LIMIT_KIB = 60 * 1024
OUTSIDE_LIMIT_S = 3.0


def log(message):
    print(message, flush=True)


def start(run, session=None, env=None):
    session = session or XSession(run.processes)
    game = Game(session, "linux", run.args.linux_exe, run.reader, run.args.probe)
    if env is not None:
        game.env = env
    game.start()
    run.wait_opening(game)
    return game


def open_pass_notice(run):
    """Plays the searched game up to its first pass notice; returns the game,
    the box and the step that raised it."""
    steps = expected.play(run.args.expected, expected.pass_game_clicks(run.args.expected))
    game = start(run)
    before = run.opening
    for step in steps:
        if step.passes:
            game.click_square(*step.square)
            return game, game.wait_box(f"the pass notice after {step.square}"), step
        run.play_step(game, step, before)
        before = step.last_board()
    raise E2eFailure("the searched click sequence has no pass notice")



def plays_from_opening(run, game):
    """A click on a marked square of the opening position is answered."""
    step = expected.first_marked_game(run.args.expected)[0]
    run.play_step(game, step, run.opening)
    log(f"a click on {step.square} was answered: {step.reply}")


def after_pass_notices(game, step, answer):
    """Answers the rest of the step's pass notices with answer(box) and waits
    for the position after the last; the first box is answered already."""
    for number in range(1, len(step.passes)):
        answer(game.wait_box(f"pass notice {number + 1} after {step.square}"))
    if step.result:
        raise E2eFailure("the searched game ends at its first pass notices")
    game.wait_board(step.passes[-1], {step.pending, step.reply, *step.passes},
                    "the computer's extra move after the pass notices")


def close_game(run):
    game = start(run)
    began = time.monotonic()
    game.session.run(["xdotool", "windowclose", str(game.window)])
    code = wait_exit(game.process, "the game to end after another client destroyed its window",
                     OUTSIDE_LIMIT_S)
    log(f"the game ended {time.monotonic() - began:.2f} s after its window was destroyed")
    if code != 0:
        raise E2eFailure(f"exit code {code}, want 0 as after a close")


def close_box(run):
    game, box, step = open_pass_notice(run)
    taken = []

    def destroy(box):
        taken.append(time.monotonic())
        game.session.run(["xdotool", "windowclose", str(box)])
        wait_for("the destroyed box to be gone", lambda: box not in game.boxes(),
                 OUTSIDE_LIMIT_S)

    destroy(box)
    after_pass_notices(game, step, destroy)
    game.key("Escape")
    game.wait_board(run.opening, {step.passes[-1]}, "the opening position after Escape",
                    timeout=OUTSIDE_LIMIT_S)
    log(f"{len(taken)} pass notices destroyed by another client; "
        f"{time.monotonic() - taken[-1]:.2f} s after the last, Escape had brought the opening "
        f"position")
    plays_from_opening(run, game)
    close_normally(game)


def click_flood(run):
    game, box, step = open_pass_notice(run)
    x, y = game.origin[0] + 5, game.origin[1] + 5  # beside the board, clear of the box
    before = status_kib(game.process.pid)
    result = subprocess.run([run.args.burst, "clicks", str(FLOOD_CLICKS), str(x), str(y)],
                            env=game.session.env, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise E2eFailure(f"the click helper failed: {result.stderr.strip()}")
    log(result.stdout.strip())
    # The box answers once the game has read the flood.
    game.dismiss_box(box)
    peak = status_kib(game.process.pid)
    log(f"peak resident memory {before / 1024:.1f} MiB before the clicks, "
        f"{peak / 1024:.1f} MiB after {FLOOD_CLICKS} clicks under the box")
    if peak > PEAK_LIMIT_KIB:
        raise E2eFailure(f"peak resident memory {peak / 1024:.1f} MiB, over "
                         f"{PEAK_LIMIT_KIB / 1024:.0f} MiB")
    after_pass_notices(game, step, game.dismiss_box)
    game.key("Escape")
    game.wait_board(run.opening, {step.passes[-1]}, "the opening position after Escape")
    plays_from_opening(run, game)
    close_normally(game)


def depth(run, bits):
    session = XSession(run.processes, depth=bits)
    game = subprocess.Popen([run.args.linux_exe], env=session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    run.processes._children.append(game)
    shown = []

    def shows_or_ends():
        shown[:] = session.visible_windows("^Nekoflip$")
        return shown or game.poll() is not None

    wait_for(f"depth {bits}: a window or an end of the game", shows_or_ends, 20)
    if shown:
        log(f"depth {bits}: the window shows")
        run.processes.stop(game)
        return
    lines = game.stderr.read().splitlines()
    about = [line for line in lines if "depth" in line or "refused" in line]
    if len(about) != 1 or f"depth of {bits} bits is not supported" not in about[0]:
        raise E2eFailure(f"depth {bits}: standard error says {lines}, want one line saying "
                         f"the depth is not supported")
    log(f"depth {bits}: no window; standard error says: {about[0]}")


def dbus_launches(marker):
    """Ids of dbus-launch and dbus-daemon processes that inherited the game's
    environment (the variable `marker`)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                name = comm.read().strip()
            if name not in ("dbus-launch", "dbus-daemon"):
                continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                variables = environ.read().split(b"\0")
        except OSError:
            continue
        if marker.encode() in variables:
            found.append(int(entry))
    return found


def no_bus(run):
    if subprocess.run(["sh", "-c", "command -v dbus-launch"], capture_output=True).returncode:
        raise E2eFailure("dbus-launch is not installed (package dbus-x11)")
    home = os.path.join(run.args.work_dir, "home")
    os.makedirs(home, exist_ok=True)
    # A bus autolaunched with a usable HOME stays; one with HOME missing costs
    # the start seconds instead.
    for label, home in (("a private HOME", home),
                        ("HOME missing", os.path.join(run.args.work_dir, "no-such-home"))):
        session = XSession(run.processes)
        env = {k: v for k, v in session.env.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")}
        env["HOME"] = home
        marker = f"NEKOFLIP_NO_BUS_RUN={os.getpid()}.{time.time()}"
        env[marker.split("=")[0]] = marker.split("=")[1]
        began = time.monotonic()
        game = start(run, session, env)
        log(f"no session bus, {label}: the opening position showed after "
            f"{time.monotonic() - began:.2f} s")
        launched = dbus_launches(marker)
        for pid in launched:
            os.kill(pid, 15)
        if launched:
            raise E2eFailure(f"no session bus, {label}: the game started a session bus, "
                             f"processes {launched}")
        close_normally(game)


def close_normally(game):
    code = game.close()
    if code != 0:
        raise E2eFailure(f"exit code {code} after closing, want 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command",
                        choices=["close-game", "close-box", "click-flood", "depth", "no-bus"])
    parser.add_argument("depth", nargs="?", type=int, default=24)
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--probe", required=True, help="the nekoflip_x11_probe program")
    parser.add_argument("--burst", required=True, help="the e2e_input_burst program")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    args.windows_exe = None
    args.window_manager = None
    args.desktop_scale = None
    run = Run(args)
    try:
        if args.command == "close-game":
            close_game(run)
        elif args.command == "close-box":
            close_box(run)
        elif args.command == "click-flood":
            click_flood(run)
        elif args.command == "depth":
            depth(run, args.depth)
        else:
            no_bus(run)
    except E2eFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    finally:
        run.processes.stop_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
