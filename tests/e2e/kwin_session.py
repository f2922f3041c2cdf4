"""A private headless KWin (kwin_wayland --virtual) for the native Wayland
runs at fractional output scales, which KWin offers through
wp_fractional_scale_v1: the same tools SwaySession offers, through KWin's own
interfaces. Screenshots come from its ScreenShot2 D-Bus interface (in the
output's device pixels, without the pointer), the windows from its windows
runner and getWindowInfo, pointer and keys from its fake-input protocol
(kwin_input), closing from a KWin script.

KWin runs with its own session bus, in a runtime folder of the session's
own, as an ordinary user when the tests run as root (as SwaySession does).
It runs from a copy without the file capability the package gives it,
which a process that lacks it in its bounding set (as in a container) may
not execute. The privileged interfaces are opened to the tools by KWin's
KWIN_WAYLAND_NO_PERMISSION_CHECKS and KWIN_SCREENSHOT_NO_PERMISSION_CHECKS,
which only this compositor, run for the test alone, is given.

Positions and sizes the session tells are in device pixels, as the
screenshots take them; KWin's own are logical (device pixels over the scale).
A session that cannot start raises wayland_session.Unavailable.
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

import images
from game_driver import edge
from wayland_session import Unavailable, _run_as_user, stage_fonts
from x_session import E2eFailure, font_environment, wait_for

WIDTH, HEIGHT = 1280, 1024  # KWin's logical output size, whatever the scale
SOCKET = "wayland-nekoflip"
# evdev codes of the keys the runs press.
KEY_CODES = {"Escape": 1, "Return": 28, "space": 57}


def _variant_fields(text):
    """The fields of a{sv} in gdbus's printed form: {'name': <value>, ...}."""
    fields = {}
    for name, value in re.findall(r"'(\w+)': <(.*?)>(?=, '|})", text):
        if value.startswith("'"):
            fields[name] = value[1:-1]
        elif value in ("true", "false"):
            fields[name] = value == "true"
        else:
            try:
                fields[name] = float(value)
            except ValueError:
                fields[name] = value
    return fields


class KWinSession:
    """One headless KWin with its own session bus and runtime folder under work_dir."""

    kind = "wayland"
    window_manager = "kwin"

    def __init__(self, processes, work_dir, input_tool, capture_tool, exe, scale):
        for tool in ("kwin_wayland", "dbus-daemon", "gdbus"):
            if shutil.which(tool) is None:
                raise Unavailable(f"{tool} is not installed (scripts/setup.sh test)")
        kwin = shutil.which("kwin_wayland")
        self.processes = processes
        self.scale = scale
        self.width, self.height = edge(scale, WIDTH), edge(scale, HEIGHT)
        self.as_user, user = _run_as_user()
        # The user gets copies of what it runs, and the fonts' configuration,
        # in a folder of this session's own, removed with it: in the work
        # folder, or where the user can reach when that is closed to it (a
        # build tree under /root).
        os.makedirs(work_dir, exist_ok=True)
        reachable = subprocess.run(self.as_user + ["test", "-x", work_dir],
                                   capture_output=True).returncode == 0
        stage = tempfile.mkdtemp(prefix="nekoflip-kwin-", dir=work_dir if reachable else None)
        os.chmod(stage, 0o755)
        processes.add_cleanup(lambda: shutil.rmtree(stage, ignore_errors=True))
        self._staged = {}
        for program in (exe, input_tool, capture_tool, kwin):
            # copyfile: the copy has neither the original's owner nor its capabilities.
            copy = os.path.join(stage, os.path.basename(program))
            shutil.copyfile(program, copy)
            os.chmod(copy, 0o755)
            self._staged[program] = copy
        self.input_tool = self._staged[input_tool]
        self.capture_tool = self._staged[capture_tool]
        runtime = os.path.join(stage, "runtime")
        os.makedirs(runtime, mode=0o700)
        fonts = font_environment()
        if "FONTCONFIG_FILE" in fonts:
            fonts = {"FONTCONFIG_FILE": stage_fonts(fonts["FONTCONFIG_FILE"], runtime)}
        for folder in (stage, runtime):
            os.chown(folder, user.pw_uid, user.pw_gid)
        self.runtime = runtime
        bus = os.path.join(runtime, "bus")
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": runtime,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            "DBUS_SESSION_BUS_ADDRESS": f"unix:path={bus}",
            **fonts,
        }
        self.bus = processes.start(self.as_user + ["dbus-daemon", "--session", "--nofork",
                                                   f"--address=unix:path={bus}"],
                                   env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        wait_for("the session bus to open", lambda: os.path.exists(bus), 20)
        kwin_env = dict(self.env, KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                        KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
        self.log_path = os.path.join(runtime, "kwin.log")
        self._kwin_log = open(self.log_path, "w")
        self.kwin = processes.start(
            self.as_user + [self._staged[kwin], "--virtual",
                            "--width", str(WIDTH), "--height", str(HEIGHT),
                            "--scale", f"{scale:g}", "--socket", SOCKET, "--no-lockscreen",
                            "--no-global-shortcuts", "--no-kactivities"],
            env=kwin_env, stdout=self._kwin_log, stderr=subprocess.STDOUT)

        def ready():
            if self.kwin.poll() is not None:
                return "ended"
            if not os.path.exists(os.path.join(runtime, SOCKET)):
                return None
            answer = self._call("/KWin", "org.kde.KWin.currentDesktop", check=False)
            return "up" if answer is not None else None

        try:
            found = wait_for("KWin to open its display and its D-Bus interface", ready, 30)
        except E2eFailure:
            found = "ended"
        if found == "ended":
            with open(self.log_path) as f:
                tail = f.read().strip().splitlines()[-3:]
            raise Unavailable(f"kwin_wayland did not start (code {self.kwin.poll()}): "
                              + " / ".join(tail))
        self.env["WAYLAND_DISPLAY"] = SOCKET
        self.display = SOCKET
        shot = self.screenshot()
        if (shot.width, shot.height) != (self.width, self.height):
            raise E2eFailure(f"KWin's output is {shot.width} x {shot.height} device pixels at "
                             f"scale {scale:g}, want {self.width} x {self.height}")
        self.input = processes.start(self.as_user + [self.input_tool], env=self.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        if self.input.stdout.readline().strip() != "ready":
            raise Unavailable(f"KWin offers no fake input (code {self.input.poll()})")
        self._park()

    def program(self, path):
        """Where the session's user runs the program at path from."""
        return self._staged.get(path, path)

    def run(self, argv, check=True):
        result = subprocess.run(self.as_user + argv, env=self.env, capture_output=True,
                                text=True, timeout=30)
        if check and result.returncode != 0:
            raise E2eFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                             f"{result.stderr.strip() or result.stdout.strip()}")
        return result.stdout if result.returncode == 0 else None

    def _call(self, path, method, *args, check=True):
        return self.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin",
                         "--object-path", path, "--method", method, *args], check=check)

    # The compositor's view of the windows ------------------------------------

    def window_info(self, window):
        """KWin's facts of a window (logical geometry, caption, class), {} once it is gone."""
        answer = self._call("/KWin", "org.kde.KWin.getWindowInfo", window, check=False)
        return _variant_fields(answer) if answer else {}

    def windows(self, name):
        """The uuids of the windows whose caption the runner matches with name."""
        answer = self._call("/WindowsRunner", "org.kde.krunner1.Match", name)
        return re.findall(r"\('\d+_(\{[0-9a-f-]+\})'", answer)

    def visible_windows(self, name):
        # The runner matches words of the caption; the caption must match name whole.
        word = re.sub(r"[^\w ]", "", name)
        found = []
        for window in self.windows(word):
            info = self.window_info(window)
            if info and not info.get("minimized") and re.search(name, info.get("caption", "")):
                found.append(window)
        return found

    def _device_rect(self, info):
        # KWin rounds logical edges to device pixels as the layer does.
        s = self.scale
        x, y = edge(s, info["x"]), edge(s, info["y"])
        return (x, y, edge(s, info["x"] + info["width"]) - x,
                edge(s, info["y"] + info["height"]) - y)

    def window_geometry(self, window):
        """(x, y, width, height) of the device pixels the window's surface covers on
        the screen. KWin puts both edges of a window on device pixels: where a
        logical edge falls halfway between two, the surface's buffer (of its
        logical size times the scale, rounded) may lose its last row or column."""
        info = self.window_info(window)
        if not info:
            raise E2eFailure(f"KWin manages no window {window}")
        return self._device_rect(info)

    def frame(self, window):
        # KWin here loads no decoration plugin: the frame is the surface.
        return self.window_geometry(window)

    # Pictures and input -------------------------------------------------------

    def screenshot(self):
        result = subprocess.run(self.as_user + [self.capture_tool], env=self.env,
                                capture_output=True, timeout=30)
        if result.returncode != 0:
            raise E2eFailure(f"kwin_capture failed: {result.stderr.decode().strip()}")
        return images.parse_ppm(result.stdout)

    def _input(self, command):
        self.input.stdin.write(command + "\n")
        self.input.stdin.flush()
        if self.input.stdout.readline().strip() != "done":
            raise E2eFailure(f"KWin's fake input failed on '{command}' "
                             f"(code {self.input.poll()})")

    def _park(self):
        self._input(f"move {WIDTH - 1} {HEIGHT - 1}")

    def click_logical(self, x, y):
        """A click at (x, y) in KWin's logical units. KWin's fake input moves the
        pointer to whole logical pixels (a real pointer's moves have fractions)."""
        # The window under the pointer hears it arrive before the button.
        self._input(f"move {x} {y}")
        time.sleep(0.05)
        self._input(f"click {x} {y}")
        self._park()

    def click(self, x, y):
        """A click on the whole logical pixel nearest the middle of device pixel (x, y)."""
        self.click_logical(round((x + 0.5) / self.scale), round((y + 0.5) / self.scale))

    def focus(self, window, sync=False):
        self._call("/WindowsRunner", "org.kde.krunner1.Run", f"0_{window}", "", check=False)

    def key(self, name):
        self._input(f"key {KEY_CODES[name]}")

    def _script(self, window, action):
        """Runs a KWin script's action (JavaScript, on `c`) on the window."""
        script = os.path.join(self.runtime, f"script-{time.monotonic_ns()}.js")
        with open(script, "w") as f:
            f.write("var all = workspace.clientList();\n"
                    "for (var i = 0; i < all.length; ++i) {\n"
                    "    var c = all[i];\n"
                    f"    if (String(c.internalId) == '{window}') {{ {action} }}\n"
                    "}\n")
        os.chmod(script, 0o644)
        plugin = os.path.basename(script)
        self._call("/Scripting", "org.kde.kwin.Scripting.loadScript", script, plugin)
        self._call("/Scripting", "org.kde.kwin.Scripting.start")
        self._call("/Scripting", "org.kde.kwin.Scripting.unloadScript", plugin, check=False)

    def close_window(self, window):
        """Asks the window to close, as its close button would."""
        self._script(window, "c.closeWindow();")

    def move_resize_window(self, window, x, y, width, height):
        """Gives the window this frame, in logical units, as a drag of its border would."""
        self._script(window, f"c.frameGeometry = {{x: {x}, y: {y}, width: {width}, "
                             f"height: {height}}};")

    def start_program(self, argv, env, **kwargs):
        return self.processes.start(self.as_user + argv, env=env, **kwargs)
