"""Starts one build of the game on an XSession and drives it like a player.

target "linux" runs the native binary (the layer's SDL2 window); target
"windows" runs the .exe under Wine in a private prefix.
"""

import fcntl
import math
import os
import subprocess
import time

import board_reader
from x_session import E2eFailure, wait_exit, wait_for

WINDOW_NAME = "^Nekoflip$"
# Client sizes of the game's outer 800 x 480 window (app/game_window.cpp,
# not app/layout.h): the layer matches Windows 10's frame; Wine without a
# window manager uses thinner frame metrics. Held here on purpose, as the
# window's frame is what these runs check.
CLIENT_SIZE = {"linux": (784, 441), "windows": (792, 453)}
# The part of the client area both builds have.
COMMON_CLIENT = (784, 441)

# Seconds of an unloaded machine for one step (a reply, a box); waits stretch
# under load (tests/support/waiting.py).
STEP_TIMEOUT = 15.0


def edge(scale, x):
    """The device edge of client edge x at a window scale, as the layer places it."""
    return math.floor(x * scale + 0.5)


def scale_of_client(width, height, asked=None):
    """The scale asked for when it gives this device size of the client area (a
    desktop at 148 dpi asks for 1.5417), else the largest in hundredths that does."""
    if asked is not None and (edge(asked, COMMON_CLIENT[0]),
                              edge(asked, COMMON_CLIENT[1])) == (width, height):
        return asked
    for hundredths in range(400, 99, -1):
        scale = hundredths / 100
        if (edge(scale, COMMON_CLIENT[0]), edge(scale, COMMON_CLIENT[1])) == (width, height):
            return scale
    return None


def wine_env(prefix):
    return {
        "WINEPREFIX": prefix,
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
        "WINEDEBUG": "-all",
        "WINEARCH": "win64",
    }


def ensure_wine_prefix(prefix, env):
    """Creates the prefix once; later runs (and parallel ones) reuse it."""
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    with open(prefix + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(os.path.join(prefix, "system.reg")):
            return 0.0
        began = time.monotonic()
        full = dict(env, **wine_env(prefix))
        boot = subprocess.run(["wineboot", "-i"], env=full, capture_output=True, text=True,
                              timeout=300)
        subprocess.run(["wineserver", "-w"], env=full, timeout=300)
        if boot.returncode != 0 or not os.path.exists(os.path.join(prefix, "system.reg")):
            raise E2eFailure(f"wineboot -i failed ({boot.returncode}): {boot.stderr.strip()}")
        return time.monotonic() - began


class Game:
    def __init__(self, session, target, exe, reader, probe, prefix=None, shots_dir=None,
                 scale=1):
        if not os.path.isfile(exe):
            raise E2eFailure(f"the {target} game {exe} does not exist; build it first "
                             f"({'cmake --build --preset windows' if target == 'windows' else 'cmake --build'})")
        self.session = session
        self.target = target
        self.exe = exe
        self.reader = reader
        self.probe = probe
        self.prefix = prefix
        self.shots_dir = shots_dir
        self.process = None
        self.window = None
        self.origin = None
        self.scale = scale  # device pixels per client pixel on a scaled desktop
        self.size = None
        self.env = dict(session.env)
        self.stderr_file = None  # an open file for the game's standard error
        if target == "windows":
            self.env.update(wine_env(prefix))

    # Start and stop -------------------------------------------------------

    def start(self):
        argv = [self.exe] if self.target == "linux" else ["wine", self.exe]
        # The game's standard error goes into the run's log as it comes, or into
        # a file when the run reads it afterwards.
        start = getattr(self.session, "start_program", self.session.processes.start)
        self.process = start(argv, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=self.stderr_file)
        if self.target == "windows":
            self.session.processes.add_cleanup(self._stop_wineserver)

        seen = []  # the last look's windows, for the message if none comes

        def window_up():
            self._check_running()
            seen[:] = self.session.visible_windows(WINDOW_NAME)
            return seen[0] if len(seen) == 1 else None

        self.window = wait_for(
            "the window titled Nekoflip", window_up, 60,
            observe=lambda: f"the game runs; mapped windows of that name: {seen or 'none'}")
        x, y, width, height = self.session.window_geometry(self.window)
        self.origin = (x, y)
        self.size = (width, height)
        # Focus follows the pointer without a window manager; give keys a home.
        self.session.focus(self.window)

    def _stop_wineserver(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _check_running(self):
        if self.process.poll() is not None:
            raise E2eFailure(f"the game ended with code {self.process.returncode} "
                             f"while it should run (its standard error is in the log above)")

    def close(self, timeout=30):
        """Asks the window to close as a window manager would; returns the exit code."""
        if hasattr(self.session, "close_window"):
            self.session.close_window(self.window)
        else:
            self.session.run([self.probe, "close", str(self.window)])
        return wait_exit(self.process, "the game to end after its window was asked to close",
                         timeout)

    # Pictures -------------------------------------------------------------

    def device_image(self, screen=None):
        """The client area as the screen shows it, in device pixels."""
        screen = screen or self.session.screenshot()
        x, y = self.origin
        width, height = COMMON_CLIENT
        return screen.crop(x, y, edge(self.scale, width), edge(self.scale, height))

    def client_image(self, screen=None):
        """The client area in client pixels; on a scaled desktop each client
        pixel is the mean of the device pixels it covers, which the board
        reader then reads with tolerance."""
        shown = self.device_image(screen)
        if self.scale == 1:
            return shown
        return shown.area_mean(*COMMON_CLIENT)

    def save(self, image, name):
        if self.shots_dir:
            os.makedirs(self.shots_dir, exist_ok=True)
            path = os.path.join(self.shots_dir, f"{self.target}-{name}.png")
            image.write_png(path)
            return path
        return None

    def boxes(self):
        return [w for w in self.session.visible_windows(WINDOW_NAME) if w != self.window]

    def frame_summary(self):
        """What the game window shows now, for a failure's message: its board
        and the windows of the game's name; a picture of it in the shots."""
        try:
            image = self.client_image()
            path = self.save(image, "last-seen")
            board = self.reader.board(image)
        except E2eFailure as failure:
            return f"no picture of the game window ({failure})"
        windows = self.session.visible_windows(WINDOW_NAME)
        return (f"the game window shows {board}; windows named Nekoflip: "
                f"{windows or 'none'}{f'; picture in {path}' if path else ''}")

    def read_board(self):
        self._check_running()
        return self.reader.board(self.client_image())

    def wait_board(self, want, allowed, what, timeout=STEP_TIMEOUT):
        """Waits until the board shows `want`; every board seen on the way must be
        one of `allowed` (or `want`). Returns the client image that showed it."""
        seen = []
        permitted = set(allowed) | {want}

        def shows_want():
            self._check_running()
            if self.boxes():
                raise E2eFailure(f"a message box opened while waiting for {what}")
            image = self.client_image()
            board = self.reader.board(image)
            if board not in permitted:
                self.save(image, "unexpected")
                raise E2eFailure(f"while waiting for {what} the window showed\n  {board}\n"
                                 f"which is none of\n  " + "\n  ".join(sorted(permitted)))
            if not seen or seen[-1] != board:
                seen.append(board)
            return image if board == want else None

        try:
            return wait_for(what, shows_want, timeout, observe=lambda: seen[-1] if seen else None)
        except E2eFailure as failure:
            if "timed out" in str(failure):
                raise E2eFailure(f"{failure}\n  want {want}\n  seen " +
                                 "\n       ".join(seen)) from None
            raise

    # Input ----------------------------------------------------------------

    def click_client(self, x, y):
        """A click on client pixel (x, y): on a scaled desktop, in the middle of its span."""
        s = self.scale
        self.session.click(self.origin[0] + (edge(s, x) + edge(s, x + 1) - 1) // 2,
                           self.origin[1] + (edge(s, y) + edge(s, y + 1) - 1) // 2)

    def click_square(self, row, column):
        x0, y0 = board_reader.square_origin(row, column)
        self.click_client(x0 + board_reader.SQUARE // 2, y0 + board_reader.SQUARE // 2)

    def key(self, name):
        self.session.focus(self.window)
        self.session.key(name)

    def escape(self):
        self.key("Escape")

    def wait_box(self, what):
        boxes = []

        def one_box():
            self._check_running()
            boxes[:] = self.boxes()
            return boxes[0] if len(boxes) == 1 else None

        try:
            return wait_for(what, one_box, STEP_TIMEOUT,
                            observe=lambda: f"boxes {boxes or 'none'}")
        except E2eFailure as failure:
            raise E2eFailure(f"{failure}\n  then {self.frame_summary()}") from None

    def dismiss_box(self, box):
        """Enter on the box, which takes the keyboard focus; waits until it is gone."""
        geometry = self.session.window_geometry(box)
        self.session.focus(box, sync=True)
        self.session.key("Return")
        try:
            wait_for("the message box to close after Enter", lambda: box not in self.boxes(),
                     STEP_TIMEOUT)
        except E2eFailure as failure:
            raise E2eFailure(f"{failure}\n  then {self.frame_summary()}") from None
        return geometry
