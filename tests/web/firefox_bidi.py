"""The built page in headless Firefox ESR, driven through WebDriver BiDi.

Debian has no geckodriver, but Firefox speaks WebDriver BiDi itself: started
with --remote-debugging-port it takes a WebSocket at /session. Firefox is
taken from FIREFOX when set, else firefox-esr or firefox on PATH.
"""

import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

from browser import STEP_TIMEOUT, BrowserFailure, PageReading, Server, find_program

# Preferences for a quiet browser that fetches nothing of its own.
PREFERENCES = {
    "app.update.enabled": False,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "extensions.update.enabled": False,
    "browser.region.network.url": "",
    "media.gmp-manager.updateEnabled": False,
    "browser.newtabpage.enabled": False,
    # A headless window never gets the system focus; in test mode the page
    # behaves as the focused one (:focus matches, focus events come).
    "focusmanager.testmode": True,
}


def plain(value):
    """A BiDi remote value as the Python value it stands for."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "number":
        number = value["value"]
        return number if isinstance(number, (int, float)) else float(number)
    if kind == "array":
        return [plain(item) for item in value.get("value", [])]
    if kind == "object":
        return {key if isinstance(key, str) else plain(key): plain(item)
                for key, item in value.get("value", [])}
    raise BrowserFailure(f"a script gave a {kind}, which the tests do not read")


def local(value):
    """A Python value as a BiDi local value, for a script's arguments."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local(item) for item in value]}
    raise TypeError(f"no BiDi value for {value!r}")


class Page(PageReading):
    """One Firefox with the game's page, with the calls of browser.Page."""

    def __init__(self, site):
        if not os.path.isfile(os.path.join(site, "index.html")):
            raise BrowserFailure(f"{site} has no index.html: cmake --build --preset web")
        self.server = Server(site)
        self.profile = tempfile.mkdtemp(prefix="nekoflip-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [find_program("FIREFOX", ["firefox-esr", "firefox"]), "--headless", "--no-remote",
             "--profile", self.profile, "--remote-debugging-port", "0", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env={**os.environ, "MOZ_CRASHREPORTER_DISABLE": "1"})
        self.logs = []
        self.events_lock = threading.Lock()
        self.next_id = 0
        try:
            # Firefox refuses a WebSocket that names an origin it was not told to allow.
            self.socket = websocket.create_connection(self.listening() + "/session",
                                                      timeout=STEP_TIMEOUT, suppress_origin=True)
            self.command("session.new", {"capabilities": {}})
            self.command("session.subscribe", {"events": ["log.entryAdded"]})
            tree = self.command("browsingContext.getTree", {})
            self.context = tree["contexts"][0]["context"]
            # A viewport the game's window fits at its own size, drawn at scale 1.
            self.command("browsingContext.setViewport", {
                "context": self.context, "viewport": {"width": 860, "height": 540}})
        except Exception:
            self.close()
            raise

    def listening(self):
        """The WebSocket address Firefox prints once it listens."""
        deadline = time.monotonic() + 60
        seen = []
        while time.monotonic() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            seen.append(line.rstrip())
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line)
            if found:
                threading.Thread(target=self.process.stderr.read, daemon=True).start()
                return found.group(1)
        raise BrowserFailure(f"Firefox did not start WebDriver BiDi: {seen[-5:]}")

    def command(self, method, params):
        self.next_id += 1
        number = self.next_id
        self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("type") == "event":
                if message.get("method") == "log.entryAdded":
                    self.logs.append(message["params"])
                continue
            if message.get("id") != number:
                continue
            if message.get("type") == "error":
                raise BrowserFailure(f"{method}: {message.get('error')}: {message.get('message')}")
            return message["result"]

    def open(self):
        self.command("browsingContext.navigate",
                     {"context": self.context, "url": self.server.url, "wait": "complete"})
        # The page's window has the system focus, as a player's would.
        self.command("browsingContext.activate", {"context": self.context})

    def close(self):
        try:
            if getattr(self, "socket", None):
                try:
                    self.command("session.end", {})
                except Exception:
                    pass
                self.socket.close()
        finally:
            self.process.terminate()
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, script, *args):
        """Runs the body of a function with arguments, as Selenium's execute_script."""
        result = self.command("script.callFunction", {
            "functionDeclaration": "function() {" + script + "\n}",
            "arguments": [local(arg) for arg in args],
            "target": {"context": self.context},
            "awaitPromise": False,
            "resultOwnership": "none",
        })
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise BrowserFailure(f"script failed: {details.get('text')}")
        return plain(result["result"])

    def console(self):
        """The console's entries so far, as Selenium gives Chromium's: level and message."""
        self.js("return 0")  # takes in the events sent meanwhile
        levels = {"error": "SEVERE", "warn": "WARNING"}
        return [{"level": levels.get(entry.get("level"), "INFO"), "message": entry.get("text")}
                for entry in self.logs]

    def click_at(self, x, y):
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": int(x), "y": int(y)},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def press(self, key):
        self.command("input.performActions", {"context": self.context, "actions": [{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]}]})
