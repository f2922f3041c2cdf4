#!/usr/bin/env python3
"""The browser build as an installed app, in headless Chromium: the service worker
against a network that stalls, the first visit's downloads, the manifest and icons.

  web_install.py first-visit  each file of the build comes from the server once: the
                              service worker revalidates what the page has just loaded
  web_install.py stalled      installed, then the same port answering nothing, or
                              stalling on nekoflip.wasm with this build or the next:
                              the opening position within the bound, one build whole
  web_install.py manifest     the manifest as Chromium reads it, installable; the icons'
                              sizes, the maskable one inside its safe zone and opaque,
                              the touch icon opaque to its corners
  web_install.py offline      once loaded the game starts with the server gone; the
                              next build replaces the kept one on the next visit
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))

from selenium.common.exceptions import TimeoutException, WebDriverException  # noqa: E402

import web_server  # noqa: E402
from browser import BrowserFailure, Server, refuse_stale  # noqa: E402
from web_game import NO_WINDOW, Run, log, run_scenario  # noqa: E402
from x_session import E2eFailure  # noqa: E402

# The service worker's patience with the network, and the bound on a reload
# against a network that stalls: the patience and the page's own start.
PATIENCE = 3.0
STALL_BOUND = 5.0
# What the next build changes: a line in the page's head and a property in its
# style sheet, neither of which moves anything on the page.
NEXT_PAGE = '<meta name="nekoflip-build" content="next">'
NEXT_STYLE = "\n:root { --nekoflip-build: next; }\n"
# Each new document of the tab notes when it began, in the tab's session storage,
# so that a load the service worker starts again is seen and timed.
NOTE_LOADS = """
    try {
        const loads = JSON.parse(sessionStorage.getItem("nekoflipLoads") || "[]");
        loads.push(performance.timeOrigin);
        sessionStorage.setItem("nekoflipLoads", JSON.stringify(loads));
    } catch (error) {}"""


class RecordingServer(Server):
    """The folder through the project's server on 127.0.0.1, noting each request:
    (path, status, body bytes, whether it was conditional). Requests whose path
    `stalls` holds are read and never answered."""

    def __init__(self, folder, port=0, stalls=lambda path: False):
        self.requests = []
        self.released = threading.Event()
        lock = threading.Lock()
        owner = self

        class Handler(web_server.SiteHandler):
            quiet = True

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                conditional = any(name in self.headers
                                  for name in ("If-Modified-Since", "If-None-Match"))
                if stalls(path):
                    with lock:
                        owner.requests.append((path, None, 0, conditional))
                    owner.released.wait()
                    self.close_connection = True
                    return
                self.status, self.sent = None, 0
                super().do_GET()
                with lock:
                    owner.requests.append((path, self.status, self.sent, conditional))

            def send_response(self, code, message=None):
                self.status = code
                super().send_response(code, message)

            def copyfile(self, source, outputfile):
                data = source.read()
                self.sent += len(data)
                outputfile.write(data)

        # The project's server as it is set up, with this handler in its own's place.
        self.httpd = web_server.make_server(folder, port, quiet=True)
        self.httpd.RequestHandlerClass = (
            lambda *args, **kwargs: Handler(*args, directory=folder, **kwargs))
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def paths(self):
        return [request[0] for request in self.requests]

    def close(self):
        self.released.set()
        super().close()


def build_files(site):
    """The build's files as its service worker lists them, "./" being index.html."""
    with open(os.path.join(site, "sw.js")) as f:
        return re.findall(r'"([^"]+)": "[0-9a-f]{64}"', f.read())


def served_path(file):
    return "/" if file == "./" else "/" + file


def copy_site(run, name):
    site = os.path.join(run.args.work_dir, name)
    shutil.rmtree(site, ignore_errors=True)
    shutil.copytree(run.args.site, site)
    return site


def next_build(site):
    """Makes the folder's build the next one: another page and style sheet, their
    hashes and the cache's name in the service worker. Returns the new cache name."""
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    for name, change in (("index.html", lambda text: text.replace("</head>", NEXT_PAGE +
                                                                  "\n</head>")),
                         ("page.css", lambda text: text + NEXT_STYLE)):
        path = os.path.join(site, name)
        with open(path, "rb") as f:
            before = f.read()
        after = change(before.decode()).encode()
        if after == before:
            raise E2eFailure(f"the next build could not change {name}")
        with open(path, "wb") as f:
            f.write(after)
        worker = worker.replace(hashlib.sha256(before).hexdigest(),
                                hashlib.sha256(after).hexdigest())
    version = re.search(r'const CACHE = "nekoflip-([0-9a-f]+)"', worker).group(1)
    following = f"{int(version, 16) ^ 1:0{len(version)}x}"
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(worker.replace(version, following))
    return f"nekoflip-{following}"


def shown_build(page):
    """"next" when both the page and its style sheet are the next build's, "kept" when
    neither is, anything else when they are of two builds."""
    marks = page.js("""
        return [!!document.querySelector('meta[name="nekoflip-build"]'),
                getComputedStyle(document.documentElement)
                    .getPropertyValue("--nekoflip-build").trim() === "next"];""")
    return {(True, True): "next", (False, False): "kept"}.get(tuple(marks), f"mixed {marks}")


def cache_names(page):
    page.js("""window.nekoflipCaches = null;
               caches.keys().then(names => { window.nekoflipCaches = names; });""")
    return page.wait("the cache names", lambda: page.js("return window.nekoflipCaches"))


def installed(run, site):
    """Waits until the service worker controls the page and keeps every file."""
    files = build_files(site)
    run.page.wait("the service worker to take over", lambda: run.page.js(
        "return !!navigator.serviceWorker.controller"))

    def kept():
        run.page.js("""window.nekoflipKept = null;
            caches.keys().then(names => Promise.all(names.map(name =>
                caches.open(name).then(cache => cache.keys()))))
            .then(lists => { window.nekoflipKept = lists.map(keys =>
                keys.map(request => new URL(request.url).pathname)); });""")
        caches = run.page.wait("the kept files", lambda: run.page.js(
            "return window.nekoflipKept"))
        return len(caches) == 1 and {served_path(file) for file in files} <= set(caches[0])

    run.page.wait(f"the service worker to keep the build's {len(files)} files", kept)
    return cache_names(run.page)


def quietly(condition):
    """The condition, counted false while the page is between two documents."""
    def checked():
        try:
            return condition()
        except WebDriverException:
            return None
    return checked


def first_visit(run):
    """The first visit: the page's loads and the service worker's keeping of the
    build together take each file's body from the server once."""
    run.page.server.close()
    server = RecordingServer(run.args.site)
    run.page.server = server
    run.start()
    installed(run, run.args.site)
    files = [served_path(file) for file in build_files(run.args.site)] + ["/sw.js"]
    problems = []
    for path in files:
        answers = [request for request in server.requests if request[0] == path]
        bodies = [request for request in answers if request[2]]
        log(f"  {path}: {sum(request[2] for request in answers)} bytes, answered "
            + ", ".join(
                f"{status}{' to a conditional request' if conditional else ''}"
                for _, status, _, conditional in answers))
        if len(bodies) != 1:
            # A second body to a conditional request is the server's: the file has
            # not changed, and it should have answered 304.
            whose = (" (the server sent the unchanged file again to a conditional request)"
                     if any(conditional for _, _, _, conditional in bodies[1:]) else "")
            problems.append(f"{path} sent {len(bodies)} times{whose}: " + ", ".join(
                f"{status} ({sent} bytes{', conditional' if conditional else ''})"
                for _, status, sent, conditional in answers))
    others = sorted(set(server.paths()) - set(files) - {"/favicon.ico"})
    if others:
        problems.append(f"requests for files outside the build: {others}")
    total = sum(request[2] for request in server.requests)
    log(f"the first visit took {total} bytes from the server in {len(server.requests)} "
        f"answers for {len(files)} files")
    if problems:
        raise E2eFailure("the first visit downloads files more than once: " +
                         "; ".join(problems))


def stalled(run):
    """Installed, then a network that does not answer, in each way it can: the page
    starts within the bound, from one build whole."""
    site = copy_site(run, "stalled-site")
    run.page.server.close()
    run.page.server = RecordingServer(site)
    port = run.page.server.httpd.server_address[1]
    run.start()
    first = installed(run, site)
    log(f"installed: {first}")
    run.page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": NOTE_LOADS})

    def reload(what, bound):
        """A reload to the opening within `bound` seconds; returns the seconds from
        the reload to the first picture of the board, the documents it took and the
        build shown."""
        run.page.js("sessionStorage.removeItem('nekoflipLoads')")
        began = time.monotonic()
        run.page.driver.set_page_load_timeout(bound)
        try:
            run.page.open()
        except TimeoutException:
            pass  # told by the wait that follows
        # The page before the reload shows the opening too: the new document is
        # the one that noted its start.
        try:
            run.page.wait(f"the opening position when {what}", quietly(
                lambda: run.page.js("return sessionStorage.getItem('nekoflipLoads')") and
                run.board() == run.opening),
                timeout=max(0.5, began + bound - time.monotonic()) + 1)
        except BrowserFailure:
            shows = quietly(lambda: run.page.js("return document.body.innerText"))()
            raise E2eFailure(f"{what}: no opening position within {bound:.1f} s of the "
                             f"reload; the page reads {shows!r}")
        loads, shown = run.page.js("""return [JSON.parse(sessionStorage.getItem('nekoflipLoads')),
                                              performance.timeOrigin + nekoflipFirstBoard];""")
        return (shown - loads[0]) / 1000, len(loads), shown_build(run.page)

    # The page's own start from its cache, with nothing to wait for on the
    # network: on a loaded machine the bound stretches to the patience and twice
    # that start.
    run.page.server.close()
    from_cache, _, _ = reload("the server is gone", 60)
    bound = max(STALL_BOUND, PATIENCE + 2 * from_cache)
    log(f"with the server gone: the opening {from_cache:.2f} s after the reload; "
        f"the bound on a stalled network is {bound:.1f} s")

    wasm = "/nekoflip.wasm"
    cases = [
        # what, the server's build, the paths it never answers, documents, the
        # paths it may be asked for
        ("the server answers nothing", "kept", lambda path: True, 1, {"/", "/sw.js"}),
        ("the server stalls on nekoflip.wasm", "kept", lambda path: path == wasm, 1, None),
        ("the server has the next build and stalls on nekoflip.wasm", "next",
         lambda path: path == wasm, 2, None),
    ]
    for what, build, stalls, documents, asked in cases:
        if build == "next":
            next_build(site)
        run.page.server = RecordingServer(site, port, stalls)
        try:
            seconds, loads, shown = reload(what, bound)
            requests = run.page.server.paths()
        finally:
            run.page.server.close()
        log(f"{what}: the opening {seconds:.2f} s after the reload (bound {bound:.1f} s), "
            f"{loads} document(s), the {shown} build; the server was asked for "
            f"{sorted(set(requests))}")
        if seconds > bound:
            raise E2eFailure(f"{what}: the opening came {seconds:.2f} s after the reload, "
                             f"more than {bound:.1f} s")
        if shown != "kept" or loads != documents:
            raise E2eFailure(f"{what}: the page shows the {shown} build after {loads} "
                             f"document(s), want the kept build whole after {documents}")
        if asked is not None and not set(requests) <= asked:
            raise E2eFailure(f"{what}: once the network had not answered, the load still "
                             f"asked it for {sorted(set(requests) - asked)}")
        if asked is None and wasm not in requests:
            raise E2eFailure(f"{what}: the load never asked the network for {wasm}")
    run.page.server = Server(site, port)  # for close()


# The pictures as the browser decodes them: size, opacity, and how far from the
# centre the picture reaches beyond its ground (the colour at its corner).
ICON_SUMMARY = """
    const done = arguments[arguments.length - 1];
    const picture = new Image();
    picture.onerror = () => done({error: "cannot be decoded"});
    picture.onload = () => {
        const w = picture.naturalWidth, h = picture.naturalHeight;
        const canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        const context = canvas.getContext("2d", {willReadFrequently: true});
        context.drawImage(picture, 0, 0);
        const p = context.getImageData(0, 0, w, h).data;
        const ground = Array.from(p.slice(0, 4));
        let minAlpha = 255, reach = 0, edgeOff = 0;
        for (let y = 0; y < h; ++y) {
            for (let x = 0; x < w; ++x) {
                const at = (y * w + x) * 4;
                minAlpha = Math.min(minAlpha, p[at + 3]);
                let off = false;
                for (let c = 0; c < 4; ++c) off = off || Math.abs(p[at + c] - ground[c]) > 8;
                if (!off) continue;
                if (x === 0 || y === 0 || x === w - 1 || y === h - 1) ++edgeOff;
                reach = Math.max(reach, Math.hypot(x + 0.5 - w / 2, y + 0.5 - h / 2));
            }
        }
        const corners = [[0, 0], [w - 1, 0], [0, h - 1], [w - 1, h - 1]]
            .map(([x, y]) => p[(y * w + x) * 4 + 3]);
        done({width: w, height: h, minAlpha: minAlpha, corners: corners, ground: ground,
              reach: reach / w, edgeOff: edgeOff});
    };
    picture.src = arguments[0];"""
SAFE_ZONE = 0.4  # the maskable safe zone: a circle of 80 % of the side


def manifest(run):
    """The manifest as Chromium reads it, with no errors and installable; every icon
    what its entry says; the maskable and touch icons opaque, the maskable one drawn
    inside its safe zone on a ground that fills the square."""
    run.start()
    installed(run, run.args.site)
    driver = run.page.driver
    read = driver.execute_cdp_cmd("Page.getAppManifest", {})
    parsed = read.get("manifest", {})
    origin = run.page.server.url.rstrip("/")
    wants = [
        ("errors", read.get("errors"), []),
        ("id", parsed.get("id"), origin + "/nekoflip"),
        ("start URL", parsed.get("startUrl"), run.page.server.url),
        ("scope", parsed.get("scope"), run.page.server.url),
        ("display", parsed.get("display"), "kStandalone"),
        ("orientation", parsed.get("orientation"), "LANDSCAPE"),
    ]
    raw = json.loads(read.get("data", "{}"))
    wants += [("written id", raw.get("id"), "nekoflip"),
              ("written start_url", raw.get("start_url"), "./")]
    wrong = [f"{what} {got!r}, want {want!r}" for what, got, want in wants if got != want]
    if wrong:
        raise E2eFailure(f"the manifest: {'; '.join(wrong)}")
    installability = run.page.wait("the installability check", lambda: driver.execute_cdp_cmd(
        "Page.getInstallabilityErrors", {}))
    app = driver.execute_cdp_cmd("Page.getAppId", {})
    if installability["installabilityErrors"] or app.get("appId") != origin + "/nekoflip":
        raise E2eFailure(f"Chromium does not take the page as an app: {installability}, "
                         f"app id {app}")
    log(f"manifest: id {parsed['id']}, orientation {parsed['orientation']}, installable")

    icons = [(icon["src"], icon["sizes"], icon.get("purpose", "any"))
             for icon in raw.get("icons", [])]
    touch = run.page.js("return document.querySelector('link[rel=\"apple-touch-icon\"]')"
                        ".getAttribute('href')")
    icons.append((touch, "180x180", "apple-touch-icon"))
    purposes = sorted((sizes, purpose) for _, sizes, purpose in icons)
    want = [("180x180", "apple-touch-icon"), ("192x192", "any"), ("512x512", "any"),
            ("512x512", "maskable")]
    if purposes != want:
        raise E2eFailure(f"the icons are {purposes}, want {want}")
    for src, sizes, purpose in icons:
        seen = driver.execute_async_script(ICON_SUMMARY, src)
        log(f"  {src} ({purpose}): {seen}")
        if seen.get("error") or f"{seen['width']}x{seen['height']}" != sizes:
            raise E2eFailure(f"{src} is {seen}, want {sizes}")
        if purpose == "any":
            continue
        # Where a platform masks the icon, it fills what is transparent (iOS
        # with black) or cuts its own shape: the whole square is the picture's.
        if seen["minAlpha"] != 255:
            raise E2eFailure(f"{src} is not opaque: alpha down to {seen['minAlpha']}, "
                             f"corners {seen['corners']}")
        if purpose == "maskable":
            if seen["edgeOff"] or seen["reach"] > SAFE_ZONE:
                raise E2eFailure(
                    f"{src} reaches {seen['reach']:.3f} of its side from the centre "
                    f"(the safe zone ends at {SAFE_ZONE}), {seen['edgeOff']} pixels of its "
                    f"edge are not its ground {seen['ground']}")


def offline(run):
    """Once loaded the game starts with the server gone; a changed build replaces the
    kept one on the next visit, and starts offline in its turn."""
    site = copy_site(run, "offline-site")
    run.page.server.close()
    run.page.server = Server(site)
    port = run.page.server.httpd.server_address[1]
    run.start()
    first = installed(run, site)
    log(f"kept as {first}")

    run.page.server.close()
    run.page.open()
    run.wait_board(run.opening, {NO_WINDOW}, "the opening position with the server gone")
    log("with the server gone a reload shows the opening position")

    # The next build: another page, style sheet and service worker.
    following = next_build(site)
    run.page.server = Server(site, port)
    run.page.open()
    run.wait_board(run.opening, {NO_WINDOW}, "the opening position of the next build")
    if shown_build(run.page) != "next":
        raise E2eFailure(f"the next visit shows the {shown_build(run.page)} build")
    try:
        run.page.wait("the next build's cache alone",
                      lambda: cache_names(run.page) == [following])
    except BrowserFailure as error:
        raise E2eFailure(f"{error}: the caches are {cache_names(run.page)}")
    run.page.server.close()
    run.page.open()
    run.wait_board(run.opening, {NO_WINDOW}, "the next build's opening with the server gone")
    if shown_build(run.page) != "next":
        raise E2eFailure(f"offline the page is the {shown_build(run.page)} build")
    log(f"the next build replaced {first} with {cache_names(run.page)} and starts offline")
    run.page.server = Server(site, port)  # for close()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["first-visit", "stalled", "manifest", "offline"])
    parser.add_argument("--site", required=True, help="the built folder of the page")
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--work-dir", default=tempfile.gettempdir())
    args = parser.parse_args()
    args.browser = "chromium"  # the app's install and its worker are read through CDP
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"SKIPPED: no browser build at {args.site} "
              f"(cmake --preset web && cmake --build --preset web)")
        return 77
    stale = refuse_stale(args.site)
    if stale is not None:
        return stale
    # The browser's profile goes to the test's own folder, not the system's.
    tempfile.tempdir = args.work_dir
    commands = {"first-visit": first_visit, "stalled": stalled, "manifest": manifest,
                "offline": offline}
    return run_scenario(Run(args), commands[args.command])


if __name__ == "__main__":
    sys.exit(main())
