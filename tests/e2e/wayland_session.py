"""A private headless sway compositor for the native Wayland runs: the same
tools XSession offers (screenshots, pointer and keys, the windows the
compositor manages), through grim, a virtual pointer, wtype and swaymsg.

sway refuses to run as root; as root, sway and the game run as an ordinary
user (NEKOFLIP_E2E_USER, else the user with id 1000, else nobody), from copies
in a folder of the session's own when the build tree is closed to that user.
A session that cannot start raises Unavailable, which the runs report as a skip.

An output scale other than 1 makes the output that many device pixels per
sway unit; the session then tells every position and size in device pixels,
as the screenshots and the pointer take them.
"""

import argparse
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

import images
from x_session import E2eFailure, Processes, font_environment, wait_for

WIDTH, HEIGHT = 1280, 1024  # in sway's units, whatever the output's scale


class Unavailable(Exception):
    """The compositor cannot run here; the message says why."""


def _run_as_user():
    """The argv prefix that runs a command as the ordinary user, and that user."""
    if os.getuid() != 0:
        return [], pwd.getpwuid(os.getuid())
    names = [os.environ.get("NEKOFLIP_E2E_USER")]
    try:
        names.append(pwd.getpwuid(1000).pw_name)
    except KeyError:
        pass
    names.append("nobody")
    for name in names:
        if not name:
            continue
        try:
            user = pwd.getpwnam(name)
        except KeyError:
            continue
        return ["setpriv", f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}",
                "--clear-groups", "--"], user
    raise Unavailable("running as root and no ordinary user to run sway as")


def stage_fonts(config, runtime):
    """The fontconfig configuration, its cache in the session user's runtime
    folder, staged there for a compositor's session; the staged file's path."""
    with open(config) as f:
        text = f.read()
    cache = os.path.join(runtime, "fontconfig-cache")
    text = re.sub(r"<cachedir>[^<]*</cachedir>", f"<cachedir>{cache}</cachedir>", text)
    staged = os.path.join(runtime, "fonts.conf")
    with open(staged, "w") as f:
        f.write(text)
    return staged


class SwaySession:
    """One headless sway with its own runtime folder under work_dir."""

    kind = "wayland"
    window_manager = "sway"

    def __init__(self, processes, work_dir, pointer_tool, exe, scale=1, xwayland=False):
        for tool in ("sway", "swaymsg", "grim", "wtype"):
            if shutil.which(tool) is None:
                raise Unavailable(f"{tool} is not installed (scripts/setup.sh test)")
        self.processes = processes
        self.scale = scale
        self.width, self.height = round(WIDTH * scale), round(HEIGHT * scale)  # device pixels
        self.as_user, user = _run_as_user()
        self._staged = {}
        fonts = font_environment()
        probe = subprocess.run(self.as_user + ["test", "-x", exe], capture_output=True)
        if probe.returncode == 0:
            runtime = os.path.join(work_dir, f"wayland-{os.getpid()}")
            shutil.rmtree(runtime, ignore_errors=True)
            os.makedirs(runtime, mode=0o700)
        else:
            # Run as root from a folder closed to others (a clone under /root):
            # the user gets copies of the programs and the fonts' configuration
            # in a folder of this session's own, removed with it.
            stage = tempfile.mkdtemp(prefix="nekoflip-sway-")
            os.chmod(stage, 0o755)
            processes.add_cleanup(lambda: shutil.rmtree(stage, ignore_errors=True))
            for program in (exe, pointer_tool):
                self._staged[program] = shutil.copy2(program, stage)
            pointer_tool = self._staged[pointer_tool]
            runtime = os.path.join(stage, "runtime")
            os.makedirs(runtime, mode=0o700)
            if "FONTCONFIG_FILE" in fonts:
                fonts = {"FONTCONFIG_FILE": stage_fonts(fonts["FONTCONFIG_FILE"], runtime)}
        os.chown(runtime, user.pw_uid, user.pw_gid)
        processes.add_cleanup(lambda: shutil.rmtree(runtime, ignore_errors=True))
        config = os.path.join(runtime, "config")
        x_display = os.path.join(runtime, "x-display")
        with open(config, "w") as out:
            out.write(f"output HEADLESS-1 resolution {self.width}x{self.height} scale {scale:g}\n")
            if xwayland:
                # As in a desktop session: an X display named beside the Wayland one,
                # which sway hands to the programs it starts.
                out.write(f"xwayland enable\n"
                          f"exec sh -c 'echo \"$DISPLAY\" > {x_display}.new && "
                          f"mv {x_display}.new {x_display}'\n")
            else:
                # No Xwayland: the game must come up as a Wayland client or not at all.
                out.write("xwayland disable\n")
        os.chown(config, user.pw_uid, user.pw_gid)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": runtime,
            "XDG_RUNTIME_DIR": runtime,
            "LANG": os.environ.get("LANG", "C.UTF-8"),
            **fonts,
        }
        sway_env = dict(self.env, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
                        WLR_RENDERER="pixman")
        log_path = os.path.join(runtime, "sway.log")
        self._sway_log = open(log_path, "w")
        self.sway = processes.start(self.as_user + ["sway", "-c", config], env=sway_env,
                                    stdout=self._sway_log, stderr=subprocess.STDOUT)

        def ready():
            if self.sway.poll() is not None:
                return "ended"
            sockets = [n for n in os.listdir(runtime) if n.startswith("sway-ipc.")]
            displays = [n for n in os.listdir(runtime)
                        if re.fullmatch(r"wayland-\d+", n)]
            return (sockets[0], displays[0]) if sockets and displays else None

        try:
            found = wait_for("sway to open its display", ready, 20)
        except E2eFailure:
            found = "ended"
        if found == "ended":
            with open(log_path) as f:
                tail = f.read().strip().splitlines()[-3:]
            raise Unavailable(f"sway did not start (code {self.sway.poll()}): "
                              + " / ".join(tail))
        self.env["SWAYSOCK"] = os.path.join(runtime, found[0])
        self.env["WAYLAND_DISPLAY"] = found[1]
        self.display = found[1]

        def configured():
            # The socket is there before sway has read its configuration.
            result = subprocess.run(["swaymsg", "-t", "get_outputs", "-r"], env=self.env,
                                    capture_output=True, text=True, timeout=30)
            if result.returncode != 0:
                return False
            modes = [o.get("current_mode", {}) for o in json.loads(result.stdout)]
            return any(m.get("width") == self.width and m.get("height") == self.height
                       for m in modes)

        wait_for("sway to set its output up", configured, 20)
        if xwayland:
            def x_named():
                if not os.path.exists(x_display):
                    return None
                with open(x_display) as f:
                    return f.read().strip() or "none"

            named = wait_for("sway to name its Xwayland display", x_named, 20)
            if not named.startswith(":"):
                raise Unavailable(f"sway runs no Xwayland (DISPLAY is '{named}')")
            self.env["DISPLAY"] = named
            self.x_display = named
        # The pointer's extent in device pixels: positions in them map onto the output.
        self.pointer = processes.start(self.as_user + [pointer_tool, str(self.width),
                                                       str(self.height)],
                                       env=self.env, stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
        if self.pointer.stdout.readline().strip() != "ready":
            raise Unavailable(f"sway offers no virtual pointer (code {self.pointer.poll()})")
        self._pointer(f"move {self.width - 1} {self.height - 1}")

    def program(self, path):
        """Where the session's user runs the program at path from."""
        return self._staged.get(path, path)

    # The compositor's view of the windows ------------------------------------

    def tree(self):
        return json.loads(self.run(["swaymsg", "-t", "get_tree", "-r"]))

    def views(self):
        """Every window: {id: (node, floating)}."""
        found = {}

        def walk(node, floating):
            if node.get("pid") is not None and node.get("type") in ("con", "floating_con"):
                found[node["id"]] = (node, floating)
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)

        walk(self.tree(), False)
        return found

    def view(self, window):
        found = self.views().get(window)
        if found is None:
            raise E2eFailure(f"sway manages no window {window}")
        return found

    def visible_windows(self, name):
        return [i for i, (node, _) in self.views().items()
                if node.get("visible") and re.search(name, node.get("name") or "")]

    def _device(self, *values):
        return tuple(round(v * self.scale) for v in values)

    def window_geometry(self, window):
        """(x, y, width, height) of the window's own surface on the screen."""
        node, _ = self.view(window)
        rect, inner, surface = node["rect"], node["window_rect"], node["geometry"]
        return self._device(rect["x"] + inner["x"], rect["y"] + inner["y"], surface["width"],
                            surface["height"])

    def frame(self, window):
        """(x, y, width, height) of the container sway draws, title bar included."""
        node, _ = self.view(window)
        rect, deco = node["rect"], node["deco_rect"]
        return self._device(rect["x"], rect["y"] - deco["height"], rect["width"],
                            rect["height"] + deco["height"])

    def run(self, argv, check=True):
        result = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check and result.returncode != 0:
            raise E2eFailure(f"{' '.join(argv)} failed ({result.returncode}): "
                             f"{result.stderr.strip() or result.stdout.strip()}")
        return result.stdout

    # Pictures and input -------------------------------------------------------

    def screenshot(self):
        result = subprocess.run(["grim", "-t", "ppm", "-"], env=self.env, capture_output=True,
                                timeout=30)
        if result.returncode != 0:
            raise E2eFailure(f"grim failed: {result.stderr.decode().strip()}")
        return images.parse_ppm(result.stdout)

    def _pointer(self, command):
        self.pointer.stdin.write(command + "\n")
        self.pointer.stdin.flush()
        if self.pointer.stdout.readline().strip() != "done":
            raise E2eFailure(f"the virtual pointer failed on '{command}' "
                             f"(code {self.pointer.poll()})")

    def click(self, x, y):
        # The window under the pointer hears it arrive before the button.
        self._pointer(f"move {x} {y}")
        time.sleep(0.05)
        self._pointer(f"click {x} {y}")
        # sway draws the pointer into the screenshots: out of the pictures with it.
        self._pointer(f"move {self.width - 1} {self.height - 1}")

    def focus(self, window, sync=False):
        self.run(["swaymsg", f"[con_id={window}]", "focus"], check=False)
        if sync:
            wait_for(f"window {window} to have the focus",
                     lambda: self.view(window)[0].get("focused"), 10)

    def key(self, name):
        # wtype's keyboard is new to the seat: windows bind it when they next
        # read their events, so it waits a moment before the key.
        self.run(["wtype", "-s", "300", "-k", name])

    def close_window(self, window):
        """Asks the window to close, as its close button would."""
        self.run(["swaymsg", f"[con_id={window}]", "kill"])

    def start_program(self, argv, env, **kwargs):
        return self.processes.start(self.as_user + argv, env=env, **kwargs)


def run_check(description, choice, checks):
    """The command line of a run that makes one of `checks` (name: check(args,
    processes)), named by the argument `choice`: exit code 0 when it passes,
    1 when it fails, 77 (a skip) when its compositor cannot run here."""
    parser = argparse.ArgumentParser(description=description,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument(choice, choices=list(checks))
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--probe", help="the nekoflip_x11_probe program")
    parser.add_argument("--wayland-pointer", help="the wayland_pointer program")
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)
    processes = Processes()
    try:
        checks[getattr(args, choice)](args, processes)
    except Unavailable as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return 77
    except E2eFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    finally:
        processes.stop_all()
    print("passed", flush=True)
    return 0
