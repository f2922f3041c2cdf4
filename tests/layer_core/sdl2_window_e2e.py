#!/usr/bin/env python3
"""The layer's sample program in a real SDL2 window under Xvfb.

Checks that the window shows exactly the pixels the headless backend gives,
that a click reaches the program, that a message box opens as a second window
which takes the keyboard while its owner takes no clicks, and that Escape ends
the program with exit code 0. Then a program whose last X request fails only
after WinMain has returned must still end with WinMain's exit code.

usage: sdl2_window_e2e.py <sample program> <work directory> <late X error program>
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from x_session import E2eFailure, Processes, XSession  # noqa: E402
import x_session  # noqa: E402

SAMPLE, WORK, LATE_ERROR = sys.argv[1], sys.argv[2], sys.argv[3]
# Seconds of an unloaded machine to wait for anything the window system must
# do; the waits stretch under load.
DEADLINE = 20.0


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(env, *args):
    return subprocess.run(list(args), env=env, capture_output=True, text=True)


def wait_for(what, probe):
    try:
        return x_session.wait_for(what, probe, DEADLINE, interval=0.1)
    except E2eFailure as failure:
        fail(str(failure))


def find_window(env, name):
    found = run(env, "xdotool", "search", "--name", "^" + name + "$")
    ids = found.stdout.split()
    return ids[0] if ids else None


def screenshot(env, window, path):
    if run(env, "import", "-window", window, path).returncode != 0:
        return None
    return path


def pixel(path, x, y):
    at = "p{%d,%d}" % (x, y)
    fx_format = ",".join("%[fx:int(255*" + at + "." + c + "+0.5)]" for c in "rgb")
    out = subprocess.run(["convert", path, "-format", fx_format, "info:"],
                         capture_output=True, text=True)
    return tuple(int(v) for v in out.stdout.strip().split(","))


def differing_pixels(a, b):
    out = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                         capture_output=True, text=True)
    try:
        return int(float(out.stderr.split()[0]))
    except (ValueError, IndexError):
        return -1  # sizes differ


def main():
    os.makedirs(WORK, exist_ok=True)
    headless = os.path.join(WORK, "sample_headless.ppm")
    env = dict(os.environ, WIN32_LAYER_BACKEND="headless", SAMPLE_DUMP=headless)
    if subprocess.run([SAMPLE], env=env).returncode != 0 or not os.path.exists(headless):
        fail("the headless run wrote no picture")

    processes = Processes()
    try:
        session = XSession(processes, width=1024, height=768)
    except E2eFailure as error:
        fail(str(error))
    program = None
    try:
        env = dict(session.env)
        env.pop("WIN32_LAYER_BACKEND", None)
        env.pop("SAMPLE_DUMP", None)
        program = subprocess.Popen([SAMPLE], env=env)
        window = wait_for("the sample window", lambda: find_window(env, "Layer sample"))

        # Created at (0, 0), not CW_USEDEFAULT: the window manager is told the
        # position is wanted.
        hints = run(env, "xprop", "-id", window, "WM_NORMAL_HINTS").stdout
        if "specified location" not in hints:
            fail("WM_NORMAL_HINTS names no position for a window created at (0, 0):\n" + hints)
        print("WM_NORMAL_HINTS passes the position the program asked for")

        # The same pixels as headless, once the first frame is up.
        shot = os.path.join(WORK, "sample_sdl2.png")
        wait_for("the window to match the headless picture",
                 lambda: screenshot(env, window, shot) and differing_pixels(shot, headless) == 0)
        print("window matches the headless picture pixel for pixel")

        # A click on the square turns it red.
        run(env, "xdotool", "mousemove", "--window", window, "30", "30", "click", "1")
        wait_for("the clicked square to turn red",
                 lambda: screenshot(env, window, shot) and pixel(shot, 30, 30) == (255, 0, 0))

        # M opens the box; while it is open a click on the owner is dropped.
        run(env, "xdotool", "key", "m")
        box = wait_for("the message box", lambda: find_window(env, "Sample box"))
        box_shot = os.path.join(WORK, "sample_box.png")
        wait_for("the box to be drawn", lambda: screenshot(env, box, box_shot) and
                 pixel(box_shot, 5, 5) == (255, 255, 255))
        run(env, "xdotool", "mousemove", "--window", window, "30", "30", "click", "1")
        geometry = run(env, "xdotool", "getwindowgeometry", "--shell", box).stdout
        values = dict(line.split("=") for line in geometry.split())
        run(env, "xdotool", "mousemove", str(int(values["X"]) + int(values["WIDTH"]) // 2),
            str(int(values["Y"]) + 10), "key", "Return")
        wait_for("the box to close", lambda: find_window(env, "Sample box") is None)
        time.sleep(0.3)  # let a wrongly delivered click show, if there was one
        screenshot(env, window, shot)
        if pixel(shot, 30, 30) != (255, 0, 0):
            fail("the owner took a click while its message box was open")
        print("message box opened, took Return, and kept the owner's click away")

        # Escape ends the program.
        run(env, "xdotool", "mousemove", "--window", window, "200", "200", "key", "Escape")
        code = wait_for("the program to end", lambda: program.poll() is not None and
                        (program.returncode,))[0]
        program = None
        if code != 0:
            fail("exit code %d" % code)
        print("Escape closed the window; exit code 0")

        # SDL puts back the X error handler it found at its start when it
        # quits; the layer's forgiving one must be that handler.
        late = subprocess.run([LATE_ERROR], env=env, capture_output=True, text=True,
                              timeout=DEADLINE)
        sys.stderr.write(late.stderr)
        if late.returncode != 7 or "X error 3 (request 25)" not in late.stderr:
            fail("a BadWindow answer to the last X request ended the program with "
                 "exit code %d, want WinMain's 7 and the error reported" % late.returncode)
        print("a late BadWindow was reported and the exit code stayed WinMain's")
    finally:
        if program is not None:
            program.kill()
        processes.stop_all()


if __name__ == "__main__":
    main()
