"""GNOME's mutter as a headless Wayland compositor, with the game as an X
client of the Xwayland that mutter starts: the XSession tools on that display.

Rootless Xwayland has no root window picture; XSession puts a screenshot
together from the windows' own pictures, as it does for mutter on Xvfb. A
mutter that cannot start raises Unavailable (a skip).
"""

import os
import shutil
import subprocess

from wayland_session import Unavailable
from x_session import E2eFailure, XSession, font_environment, wait_for

WIDTH, HEIGHT = 1280, 1024


class MutterXwaylandSession(XSession):
    kind = "x11"

    def __init__(self, processes, work_dir):
        # XSession's own start would make an Xvfb; mutter brings the X server here.
        if shutil.which("mutter") is None or shutil.which("Xwayland") is None:
            raise Unavailable("mutter or Xwayland is not installed (scripts/setup.sh test)")
        self.processes = processes
        runtime = os.path.join(work_dir, f"mutter-{os.getpid()}")
        shutil.rmtree(runtime, ignore_errors=True)
        os.makedirs(runtime, mode=0o700)
        processes.add_cleanup(lambda: shutil.rmtree(runtime, ignore_errors=True))
        found = os.path.join(runtime, "display")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": runtime,
               "XDG_RUNTIME_DIR": runtime, "LANG": os.environ.get("LANG", "C.UTF-8"),
               **font_environment()}
        # mutter hands its Xwayland display and the key to it to the program it starts.
        report = f'echo "$DISPLAY $XAUTHORITY" > {found}.new && mv {found}.new {found} && ' \
                 f'exec sleep 100000'
        # Its Wayland display too, for native clients: the socket in `runtime`.
        self.runtime = runtime
        self.wayland_display = f"nekoflip-{os.getpid()}"
        self.mutter = processes.start_group(
            ["dbus-run-session", "--", "mutter", "--headless", "--wayland",
             "--wayland-display", self.wayland_display,
             "--virtual-monitor", f"{WIDTH}x{HEIGHT}", "--", "sh", "-c", report],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def started():
            if self.mutter.poll() is not None:
                return "ended"
            return os.path.exists(found)

        try:
            state = wait_for("mutter to start Xwayland", started, 30)
        except E2eFailure as failure:
            raise Unavailable(f"mutter did not start Xwayland: {failure}") from None
        if state == "ended":
            raise Unavailable(f"mutter ended (code {self.mutter.returncode}) before it "
                              f"started Xwayland")
        with open(found) as f:
            display, authority = f.read().split()
        self.display = display
        self.env = dict(os.environ, DISPLAY=display, XAUTHORITY=authority)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.window_manager = "mutter"
        self.width, self.height = WIDTH, HEIGHT
