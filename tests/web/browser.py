"""The built page in headless Chromium through Selenium, served from 127.0.0.1.

Chromium and its driver are taken from CHROMIUM and CHROMEDRIVER when set,
else from PATH (Debian's chromium and chromium-driver).
"""

import base64
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))

import images  # noqa: E402
import web_server  # noqa: E402

STEP_TIMEOUT = 20


class BrowserFailure(Exception):
    pass


REBUILD = "scripts/web.sh build"


def stale_site(site):
    """Why the built page at `site` is older than the sources it is built from, or
    None when it is not. A site inside a build folder is what that build last made,
    and its ninja file says from what: walked down from the site's last file
    (sw.js), through what each step was made from (its order-only inputs aside)
    and the headers the compiler found, a file newer than what was made from it
    would be made again. So would the ninja file itself, were a CMake file newer
    than it. A site outside a build folder is taken as it is."""
    build = os.path.dirname(os.path.abspath(site))
    manifest = os.path.join(build, "build.ninja")
    last = os.path.join(site, "sw.js")
    if not os.path.isfile(manifest) or not os.path.isfile(last):
        return None
    ninja = shutil.which("ninja") or shutil.which("ninja-build")
    if ninja is None:
        return f"ninja, which tells what {site} is made from, is not installed"

    def tool(*words):
        result = subprocess.run([ninja, "-C", build, "-t", *words], capture_output=True,
                                text=True, timeout=120)
        if result.returncode != 0:
            raise BrowserFailure(f"ninja -t {words[0]} in {build}: {result.stderr}")
        return result.stdout.splitlines()

    def path_of(name):
        return os.path.normpath(os.path.join(build, name))

    def made_from(names):
        """Each step's inputs, explicit and implicit, by ninja's names for them."""
        inputs, target, listing = {}, None, False
        for line in tool("query", *names):
            if not line.startswith(" "):
                target = line.rstrip(":")
                inputs[target] = []
            elif line.strip().startswith("input:"):
                listing = True
            elif line.strip() == "outputs:":
                listing = False
            elif listing and not line.strip().startswith("||"):
                inputs[target].append(line.strip().lstrip("| ").strip("'"))
        return inputs

    # A step that left its file as it was (its words unchanged) is dated in
    # ninja's log by the newest of its inputs, and counts from then.
    logged = {}
    log = os.path.join(build, ".ninja_log")
    if os.path.isfile(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 5 and fields[2].isdigit():
                    logged[fields[3]] = int(fields[2]) / 1e9

    def mtime(name, made=False):
        """When the file was written; for what a step made, as ninja dates it."""
        try:
            on_disk = os.path.getmtime(path_of(name))
        except OSError:
            return None  # a step that leaves no file, or a file the build no longer reads
        return max(on_disk, logged.get(name, on_disk)) if made else on_disk

    def inside(name):
        return path_of(name).startswith(build + os.sep)

    # The headers each object was compiled with, listed under it.
    headers, object_file = {}, None
    for line in tool("deps"):
        if line and not line.startswith(" "):
            object_file = line.split(":")[0]
            headers[object_file] = []
        elif line.strip() and object_file is not None:
            headers[object_file].append(line.strip())

    def newer(target, inputs):
        made = mtime(target, made=True)
        for name in inputs:
            changed = mtime(name)
            if made is not None and changed is not None and changed > made and \
                    not path_of(name).startswith("/usr/"):
                return (f"{path_of(name)} changed {changed - made:.0f} s after "
                        f"{path_of(target)} was made")
        return None

    # The configuration: the CMake files alone count, as what the ninja file
    # checks at every build (the globbed folders) always looks newer.
    why = newer("build.ninja", [name for name in made_from(["build.ninja"])["build.ninja"]
                                if not inside(name)])
    first = os.path.relpath(last, build)
    seen, todo = {first}, [first]
    while todo and why is None:
        step = made_from(todo)
        todo = []
        for target, inputs in step.items():
            why = why or newer(target, inputs + headers.get(target, []))
            for name in inputs:
                if inside(name) and name not in seen:
                    seen.add(name)
                    todo.append(name)
    return why


def refuse_stale(site):
    """The exit code for a browser test of an out-of-date site, with what to run;
    None when the site is current."""
    why = stale_site(site)
    if why is None:
        return None
    print(f"FAILED: the browser build at {site} is older than its sources ({why}); "
          f"rebuild it with {REBUILD}", flush=True)
    return 1


def find_program(setting, names):
    value = os.environ.get(setting)
    if value:
        return value
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise BrowserFailure(f"none of {', '.join(names)} is on PATH; install it or set {setting}")


class Server:
    """The folder on http://127.0.0.1:<free port>/ through the project's own
    server (scripts/web_server.py), loopback only."""

    def __init__(self, folder, port=0):
        self.httpd = web_server.make_server(folder, port, quiet=True)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_options(profile, javascript=True):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("CHROMIUM", ["chromium", "chromium-browser"])
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1000,800"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    if not javascript:
        options.add_experimental_option(
            "prefs", {"profile.managed_default_content_settings.javascript": 2})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return options


class PageReading:
    """What the tests read from the page, for either browser: needs js()."""

    def wait(self, what, condition, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserFailure(f"timed out after {timeout} s waiting for {what}")
            time.sleep(0.02)


    def windows(self):
        """Frames in the page: [{id, title, width, height, box, text}], oldest first."""
        return self.js("""
            return Array.from(document.querySelectorAll(".w32-window")).map(frame => {
                const canvas = frame.querySelector("canvas");
                const text = frame.querySelector(".w32-text");
                return {id: canvas.id, title: frame.querySelector(".w32-caption").textContent,
                        width: canvas.width, height: canvas.height,
                        box: frame.getAttribute("role") === "alertdialog",
                        label: frame.getAttribute("aria-label"),
                        text: text ? text.textContent : null,
                        outer: [frame.offsetWidth, frame.offsetHeight],
                        focused: document.activeElement === canvas};
            });""")

    def canvas_image(self, canvas_id):
        """The canvas's pixels as an images.Image, None while there is no such canvas."""
        data = self.js("""
            const canvas = document.getElementById(arguments[0]);
            if (!canvas) return null;
            // Read through a copy made for reading, so the page's own canvas sees
            // no readback (the browser would warn about it).
            const copy = document.createElement("canvas");
            copy.width = canvas.width;
            copy.height = canvas.height;
            const reader = copy.getContext("2d", {willReadFrequently: true});
            reader.drawImage(canvas, 0, 0);
            const rgba = reader.getImageData(0, 0, canvas.width, canvas.height).data;
            let rgb = new Uint8Array(canvas.width * canvas.height * 3);
            for (let i = 0, j = 0; i < rgba.length; i += 4) {
                rgb[j++] = rgba[i]; rgb[j++] = rgba[i + 1]; rgb[j++] = rgba[i + 2];
            }
            let text = "";
            for (let i = 0; i < rgb.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
            }
            return [canvas.width, canvas.height, btoa(text)];""", canvas_id)
        if data is None:
            return None
        width, height, encoded = data
        return images.Image(width, height, base64.b64decode(encoded))


class Page(PageReading):
    """One Chromium with the game's page loaded."""

    def __init__(self, site, javascript=True):
        if not os.path.isfile(os.path.join(site, "index.html")):
            raise BrowserFailure(f"{site} has no index.html: cmake --build --preset web")
        self.server = Server(site)
        self.profile = tempfile.mkdtemp(prefix="nekoflip-chromium-")
        service = Service(find_program("CHROMEDRIVER", ["chromedriver"]))
        self.driver = webdriver.Chrome(service=service,
                                       options=chromium_options(self.profile, javascript))
        self.driver.set_script_timeout(STEP_TIMEOUT)
        # A viewport the game's window fits at its own size: the page draws it
        # at scale 1, one canvas pixel to each client pixel.
        self.set_viewport(860, 540, 1)

    def set_viewport(self, width, height, ratio, mobile=False):
        """A viewport in CSS pixels at a device pixel ratio; a mobile one is a
        touch screen too (pointer: coarse, touch events)."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {
            "enabled": mobile, "maxTouchPoints": 5 if mobile else 1})

    def open(self):
        self.driver.get(self.server.url)

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def console(self):
        return self.driver.get_log("browser") if hasattr(self.driver, "get_log") else []

    def screenshot(self, left, top, width, height):
        """The page's pixels in that CSS rectangle, at the device's pixel density."""
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png",
            "clip": {"x": left, "y": top, "width": width, "height": height, "scale": 1}})
        return parse_png(base64.b64decode(shot["data"]))

    def click_at(self, x, y):
        """A mouse click at page pixel (x, y)."""
        actions = ActionChains(self.driver)
        actions.w3c_actions.pointer_action.move_to_location(round(x), round(y))
        actions.w3c_actions.pointer_action.click()
        actions.perform()

    def press(self, key):
        """A key press to whatever has the keyboard focus."""
        ActionChains(self.driver).send_keys(key).perform()

def parse_png(data):
    """An 8-bit RGB or RGBA PNG, not interlaced, as an images.Image (alpha dropped)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"PNG with depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                      up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    pixels = b"".join(rows)
    if channels == 4:
        pixels = b"".join(pixels[i:i + 3] for i in range(0, len(pixels), 4))
    return images.Image(width, height, pixels)
