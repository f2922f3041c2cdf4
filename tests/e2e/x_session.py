"""A private X display (Xvfb), optionally with a window manager, with
screenshots, pointer and keyboard input and the window system's view of the
windows (properties, stacking).

Every process started here is remembered by its id and stopped at exit.
"""

import atexit
import os
import select
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import images  # noqa: E402
import waiting  # noqa: E402


def font_environment():
    """The private fontconfig configuration that CTest gives every test
    (cmake/test_environment.cmake), for an environment made afresh."""
    return {name: os.environ[name] for name in ("FONTCONFIG_FILE",) if name in os.environ}


class E2eFailure(Exception):
    """A check of the end-to-end run failed; the message says which."""


def process_status(pid):
    """The fields of /proc/<pid>/status by name, each as its text ("13512 kB")."""
    fields = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def status_kib(pid, field="VmHWM"):
    """A memory figure of the process's status in KiB; its peak by default."""
    value = process_status(pid).get(field)
    if value is None:
        raise E2eFailure(f"no {field} in the status of process {pid}")
    return int(value.split()[0])


def run_main(main):
    """Runs a script's main: a failure is said on one line, with exit status 1."""
    try:
        main()
    except E2eFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        sys.exit(1)


def wait_for(what, predicate, timeout, interval=0.05, observe=None):
    """Polls predicate() until it returns a true value, which is returned.

    `timeout` is in seconds of an unloaded machine and stretches under load
    (waiting.py); observe() says what there is to see meanwhile. Raises
    E2eFailure naming `what` and the last thing seen when the time runs out.
    """
    try:
        return waiting.wait_for(what, predicate, timeout, interval, observe)
    except waiting.TimedOut as timed_out:
        raise E2eFailure(str(timed_out)) from None


def wait_exit(process, what, timeout):
    """Waits until the process ends, with a deadline as wait_for's; its exit code."""
    wait_for(what, lambda: process.poll() is not None, timeout)
    return process.returncode


class Processes:
    """Child processes, each stopped by its own id when the run ends."""

    def __init__(self):
        self._children = []
        self._groups = set()  # children that lead a process group of their own
        self._cleanups = []
        atexit.register(self.stop_all)
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            signal.signal(sig, self._on_signal)

    def _on_signal(self, signum, _frame):
        self.stop_all()
        raise SystemExit(128 + signum)

    def start(self, argv, **kwargs):
        child = subprocess.Popen(argv, **kwargs)
        self._children.append(child)
        return child

    def start_group(self, argv, **kwargs):
        """start() in a process group of its own, all of which stop() ends: for
        launchers such as dbus-run-session, whose bus and program outlive them."""
        child = self.start(argv, start_new_session=True, **kwargs)
        self._groups.add(child)
        return child

    def add_cleanup(self, action):
        """Runs action() at exit, before the children are stopped (last added first)."""
        self._cleanups.append(action)

    def stop(self, child, grace=3.0):
        if child in self._groups:
            self._groups.discard(child)
            try:
                os.killpg(child.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        if child.poll() is None:
            child.terminate()
            try:
                child.wait(grace)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()
        if child in self._children:
            self._children.remove(child)

    def stop_all(self):
        while self._cleanups:
            action = self._cleanups.pop()
            try:
                action()
            except Exception as error:  # keep stopping the rest
                print(f"clean-up failed: {error}")
        for child in reversed(list(self._children)):
            self.stop(child)


# How each window manager is started on a bare server. xfwm4 reads its settings
# through xfconf, which needs a session bus; its compositor stays off so the
# screenshots show the windows' own pixels.
WINDOW_MANAGERS = {
    "openbox": ["openbox", "--sm-disable"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"],
    "metacity": ["metacity", "--sm-disable"],
    # KDE's window manager, its compositor off; it reads its settings over D-Bus.
    "kwin_x11": ["env", "KWIN_COMPOSE=N", "QT_QPA_PLATFORM=xcb", "dbus-run-session", "--",
                 "kwin_x11", "--replace"],
    # GNOME's, as an X11 window manager and compositor.
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
}


# mutter draws things of its own into the screen's picture (on Xvfb, bits of
# its pointer); rootless Xwayland has no screen picture at all.
WINDOWS_PICTURED_ONE_BY_ONE = {"mutter"}


class XSession:
    """One fresh Xvfb server and the tools that work on it."""

    def __init__(self, processes, width=1280, height=1024, window_manager=None, depth=24):
        self.processes = processes
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.server = processes.start(
            # -noreset: without it the server forgets the root window's properties
            # (the resource database, say) whenever its last client leaves.
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x{depth}",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = waiting.Deadline(20)
        while not number.endswith(b"\n"):
            if not select.select([read_end], [], [], min(deadline.remaining(), 1.0))[0]:
                if deadline.expired():
                    raise E2eFailure(deadline.account("Xvfb to report its display number"))
                continue
            chunk = os.read(read_end, 16)
            if not chunk:
                raise E2eFailure(f"Xvfb ended (code {self.server.poll()}) before it was ready")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.width, self.height = width, height
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.window_manager = window_manager
        if window_manager:
            self._start_window_manager(window_manager)

    def _start_window_manager(self, name):
        manager = self.processes.start_group(WINDOW_MANAGERS[name], env=self.env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            if manager.poll() is not None:
                raise E2eFailure(f"{name} ended (code {manager.returncode}) before it managed "
                                 f"the screen")
            # A window manager announces itself on the root window (EWMH).
            return "window id #" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                             check=False)

        wait_for(f"{name} to manage the screen", managing, 30)

    def property(self, window, name):
        """The values of a window property as xprop prints them, or [] when unset."""
        where = ["-root"] if window == "root" else ["-id", str(window)]
        out = self.run(["xprop", *where, name], check=False)
        _, sep, values = out.partition("=")
        if not sep:
            _, sep, values = out.partition("#")
        return [v.strip() for v in values.split(",") if v.strip()] if sep else []

    def stacking(self):
        """Top-level client windows from bottom to top: the window manager's
        list when there is one, else the root's children in X's own order."""
        if self.window_manager:
            ids = self.property("root", "_NET_CLIENT_LIST_STACKING")
            return [int(v, 16) for v in ids]
        out = self.run(["xwininfo", "-root", "-children"])
        ids = [int(line.split()[0], 16) for line in out.splitlines()
               if line.strip().startswith("0x")]
        return list(reversed(ids))  # xwininfo lists the top-most first

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise E2eFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                             f"{result.stderr.strip()}")
        return result.stdout

    def visible_windows(self, name):
        """Ids of the mapped windows whose name matches the regular expression."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                                env=self.env, capture_output=True, text=True, timeout=30)
        return [int(line) for line in result.stdout.split()]

    def window_geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        fields = {}
        for line in self.run(["xwininfo", "-id", str(window)]).splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        try:
            return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                    int(fields["Width"]), int(fields["Height"]))
        except KeyError as error:
            raise E2eFailure(f"xwininfo gave no {error} for window {window}") from None

    def screenshot(self):
        """The whole screen as an images.Image."""
        if self.window_manager in WINDOWS_PICTURED_ONE_BY_ONE:
            return self._windows_picture()
        result = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env,
                                capture_output=True, timeout=30)
        if result.returncode != 0:
            raise E2eFailure(f"import failed: {result.stderr.decode().strip()}")
        return images.parse_ppm(result.stdout)

    def _windows_picture(self):
        """The screen put together from the client windows' own pictures, in the
        window manager's stacking order."""
        screen = bytearray(self.width * self.height * 3)
        for window in self.stacking():
            try:
                x, y, width, height = self.window_geometry(window)
            except E2eFailure:
                continue  # gone meanwhile
            result = subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                                    env=self.env, capture_output=True, timeout=30)
            if result.returncode != 0:
                continue
            picture = images.parse_ppm(result.stdout)
            left, right = max(x, 0), min(x + min(picture.width, width), self.width)
            for row in range(min(picture.height, height)):
                if left < right and 0 <= y + row < self.height:
                    start = ((y + row) * self.width + left) * 3
                    screen[start:start + (right - left) * 3] = picture.row(row, left - x,
                                                                           right - x)
        return images.Image(self.width, self.height, bytes(screen))

    def click(self, x, y):
        # mousemove --sync waits for the pointer to move, which it never does
        # when it is already there.
        here = self.run(["xdotool", "getmouselocation", "--shell"])
        fields = dict(line.split("=", 1) for line in here.split())
        if (int(fields["X"]), int(fields["Y"])) != (x, y):
            self.run(["xdotool", "mousemove", "--sync", str(x), str(y)])
        self.run(["xdotool", "click", "1"])

    def focus(self, window, sync=False):
        """Gives the window the keyboard; with sync, returns once X says it has it."""
        self.run(["xdotool", "windowfocus", *(["--sync"] if sync else []), str(window)],
                 check=False)

    def raise_window(self, window):
        self.run(["xdotool", "windowraise", str(window)])

    def move_window(self, window, x, y):
        self.run(["xdotool", "windowmove", str(window), str(x), str(y)])

    def key(self, name):
        self.run(["xdotool", "key", name])
