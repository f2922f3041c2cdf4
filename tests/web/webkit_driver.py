"""The built page in WebKit (WebKitGTK's MiniBrowser), driven through
WebKitWebDriver over the W3C WebDriver protocol, in a private Xvfb.

Debian's webkit2gtk-driver has WebKitWebDriver; it starts the MiniBrowser of
libwebkit2gtk-4.1-0. The driver is taken from WEBKITWEBDRIVER when set, else
from PATH; another WebKitGTK browser from MINIBROWSER.

WebKitWebDriver keeps no console log. In its place the server puts a watch in
front of the page's own scripts: it notes console.warn and console.error (and
log, info, debug), uncaught errors, unhandled rejections and elements that fail
to load; the server itself notes every request it answers with 400 or more.
What only the engine says (its own deprecation or security warnings) is not seen.
"""

import base64
import http.client
import io
import json
import os
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse

import web_server
from browser import STEP_TIMEOUT, BrowserFailure, PageReading, Server, find_program, parse_png
from x_session import Processes, XSession

# The window the game's 800 x 480 window fits in at scale 1, as on the others.
VIEWPORT = (860, 540)

# Put in front of the page's first script: keeps what the page says on the
# console, and what fails, where js() can read it.
WATCH = """<script>(() => {
  const kept = window.webdriverConsole = [];
  const text = (value) => {
    if (typeof value === "string") return value;
    if (value instanceof Error) return String(value);
    try { return JSON.stringify(value); } catch (error) { return String(value); }
  };
  const keep = (level, parts) => kept.push({level, message: parts.map(text).join(" ")});
  for (const [name, level] of [["error", "SEVERE"], ["warn", "WARNING"], ["log", "INFO"],
                               ["info", "INFO"], ["debug", "DEBUG"]]) {
    const original = console[name];
    console[name] = function (...parts) {
      keep(level, parts);
      return original.apply(this, parts);
    };
  }
  const assert = console.assert;
  console.assert = function (condition, ...parts) {
    if (!condition) keep("SEVERE", ["Assertion failed:", ...parts]);
    return assert.apply(this, arguments);
  };
  window.addEventListener("error", (event) => {
    if (event instanceof ErrorEvent) {
      keep("SEVERE", [`${event.filename}:${event.lineno}:${event.colno} ${event.message}`]);
    } else if (event.target && event.target !== window) {
      const element = event.target;
      keep("SEVERE", [`${element.src || element.href || element.tagName} failed to load`]);
    }
  }, true);
  window.addEventListener("unhandledrejection", (event) => {
    keep("SEVERE", ["Unhandled promise rejection:", event.reason]);
  });
})();</script>
"""


def watched(page):
    """The page with WATCH in front of its first script (or at the end of its head)."""
    at = min((i for i in (page.find(b"<script"), page.find(b"</head>")) if i >= 0),
             default=0)
    return page[:at] + WATCH.encode() + page[at:]


class WatchingHandler(web_server.SiteHandler):
    quiet = True
    failed = None  # the server's list of failed answers

    def send_head(self):
        if urllib.parse.urlsplit(self.path).path not in ("/", "/index.html"):
            return super().send_head()
        try:
            with open(os.path.join(self.directory, "index.html"), "rb") as f:
                body = watched(f.read())
        except OSError:
            self.send_error(404, "Not found")
            return None
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)

    def log_request(self, code="-", size="-"):
        if isinstance(code, int) and code >= 400:
            self.failed.append({
                "level": "SEVERE",
                "message": f"{self.path} - Failed to load resource: the server responded "
                           f"with a status of {code}"})


class WatchingServer(Server):
    """browser.Server's site, with WATCH in its page and its failed answers noted."""

    def __init__(self, folder, port=0):
        self.failed = []
        handler = type("Handler", (WatchingHandler,), {"failed": self.failed})

        def build(*args, **kwargs):
            return handler(*args, directory=folder, **kwargs)

        self.httpd = web_server.SiteServer(("127.0.0.1", port), build)
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Page(PageReading):
    """One MiniBrowser with the game's page, with the calls of browser.Page."""

    def __init__(self, site):
        if not os.path.isfile(os.path.join(site, "index.html")):
            raise BrowserFailure(f"{site} has no index.html: cmake --build --preset web")
        self.server = WatchingServer(site)
        self.profile = tempfile.mkdtemp(prefix="nekoflip-webkit-")
        self.processes = Processes()
        self.earlier = []  # console entries of pages navigated away from
        self.session = None
        try:
            self.display = XSession(self.processes, width=1280, height=1024)
            self.start_driver()
            self.start_session()
        except Exception:
            self.close()
            raise

    def environment(self):
        """The display, and home, caches, settings and runtime folders in the profile;
        no session bus (nor accessibility bus) to find or start."""
        folders = {name: os.path.join(self.profile, folder) for name, folder in [
            ("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_CACHE_HOME", "cache"),
            ("XDG_DATA_HOME", "data"), ("XDG_STATE_HOME", "state"),
            ("XDG_RUNTIME_DIR", "runtime")]}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700, exist_ok=True)
        return {**self.display.env, **folders,
                "DBUS_SESSION_BUS_ADDRESS": f"unix:path={os.path.join(self.profile, 'no-bus')}",
                "NO_AT_BRIDGE": "1", "GSETTINGS_BACKEND": "memory", "GIO_USE_VFS": "local"}

    def start_driver(self):
        program = find_program("WEBKITWEBDRIVER", ["WebKitWebDriver"])
        self.log = open(os.path.join(self.profile, "driver.log"), "w")
        for _ in range(3):  # another program may take the free port first
            self.port = free_port()
            # A process group of its own: the browser and WebKit's processes stop with it.
            self.driver = self.processes.start_group(
                [program, f"--port={self.port}", "--host=127.0.0.1"], env=self.environment(),
                stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
            deadline = time.monotonic() + 30
            while self.driver.poll() is None and time.monotonic() < deadline:
                try:
                    if self.request("GET", "/status", timeout=5).get("ready"):
                        return
                except (OSError, http.client.HTTPException):
                    pass
                time.sleep(0.05)
            self.processes.stop(self.driver)
        raise BrowserFailure(f"WebKitWebDriver did not take requests: {self.driver_log()}")

    def driver_log(self):
        with open(os.path.join(self.profile, "driver.log")) as f:
            return f.read()[-2000:]

    def start_session(self):
        wanted = {"timeouts": {"script": STEP_TIMEOUT * 1000, "pageLoad": 60000}}
        browser = os.environ.get("MINIBROWSER")
        if browser:
            wanted["webkitgtk:browserOptions"] = {"binary": browser, "args": ["--automation"]}
        answer = self.request("POST", "/session", {"capabilities": {"alwaysMatch": wanted}},
                              timeout=60)
        self.session = f"/session/{answer['sessionId']}"
        self.set_viewport(*VIEWPORT, 1)

    def request(self, method, path, body=None, timeout=STEP_TIMEOUT + 10):
        """One WebDriver command; its value, or BrowserFailure with the driver's error."""
        data = json.dumps(body if body is not None else {}) if method == "POST" else None
        # A connection of its own each time: a kept one that the driver closed
        # meanwhile would leave it unknown whether a click was made.
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
        try:
            connection.request(method, path, data,
                               {"Content-Type": "application/json; charset=utf-8"})
            response = connection.getresponse()
            answer = json.loads(response.read() or b"{}")
        finally:
            connection.close()
        value = answer.get("value")
        if response.status >= 400:
            error = value if isinstance(value, dict) else {}
            command = path[len(self.session):] if self.session and path.startswith(
                self.session) else path
            raise BrowserFailure(f"{method} {command or '/session'}: {error.get('error')}: "
                                 f"{error.get('message')}")
        return value

    def command(self, method, what, body=None, timeout=STEP_TIMEOUT + 10):
        return self.request(method, self.session + what, body, timeout)

    def set_viewport(self, width, height, ratio, mobile=False):
        """A viewport of width x height CSS pixels, through the window's size; WebKitGTK
        takes its pixel ratio from the display, so only 1 is to be had here."""
        if ratio != 1 or mobile:
            raise BrowserFailure(f"WebKitGTK on this display has pixel ratio 1 and no mobile "
                                 f"mode, not {ratio:g}{' mobile' if mobile else ''}")
        # The window's own bars take some of it.
        bars = self.js("return [outerWidth - innerWidth, outerHeight - innerHeight]")
        self.command("POST", "/window/rect", {"width": width + bars[0],
                                              "height": height + bars[1]})

        def inner():
            return self.js("return [innerWidth, innerHeight, devicePixelRatio]")

        try:
            self.wait(f"a {width} x {height} viewport", lambda: inner() == [width, height, 1])
        except BrowserFailure as error:
            raise BrowserFailure(f"{error}: a window with bars of {bars} gives [width, height, "
                                 f"ratio] {inner()}")

    def open(self):
        self.earlier += self.noted()
        self.command("POST", "/url", {"url": self.server.url}, timeout=70)

    def close(self):
        try:
            if self.session:
                try:
                    self.command("DELETE", "", timeout=30)
                except Exception:
                    pass
                self.session = None
        finally:
            self.processes.stop_all()
            if getattr(self, "log", None):
                self.log.close()
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        """Runs the body of a function with arguments, as Selenium's execute_script."""
        return self.command("POST", "/execute/sync", {"script": script, "args": list(args)})

    def noted(self):
        """What the watch noted on the page shown now; a page served from elsewhere
        has no watch, and what it said is not known."""
        return self.js("""
            if (window.webdriverConsole) return window.webdriverConsole;
            return location.protocol === "about:" ? [] : [{level: "SEVERE", message:
                location.href + " has no console watch (it came from another server): "
                + "its console is unread"}];""")

    def console(self):
        """What the watch and the server noted, as Selenium gives Chromium's log: level
        and message."""
        return self.earlier + self.noted() + list(getattr(self.server, "failed", []))

    def screenshot(self, left, top, width, height):
        """The page's pixels in that CSS rectangle (pixel ratio 1)."""
        shot = parse_png(base64.b64decode(self.command("GET", "/screenshot")))
        return shot.crop(round(left), round(top), round(width), round(height))

    def click_at(self, x, y):
        """A mouse click at page pixel (x, y)."""
        self.command("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y),
                         "origin": "viewport"},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def press(self, key):
        """A key press to whatever has the keyboard focus."""
        self.command("POST", "/actions", {"actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
