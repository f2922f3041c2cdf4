#!/usr/bin/env python3
"""Figures of the browser build, and the Linux build's idle CPU beside them.

- page load to the first board picture (performance.now() when the first
  frame of the board was presented, counted from the navigation), 5 loads
  with the browser's cache off
- nekoflip.wasm and nekoflip.js, raw and gzipped
- CPU of the page's renderer process while the game sits idle for 20 s
  (it redraws ten times a second), from /proc/<pid>/stat; the rest of
  Chromium's processes beside it
- the same 20 s for build/linux/nekoflip in an Xvfb window
- the renderer's CPU at rest against an empty page that wakes ten times a
  second, in interleaved pairs (the game, then the empty page, in fresh
  browsers), as a ratio
- beside them, a page whose program only sleeps 100 ms at a time, built with
  the game's own link flags (Asyncify and all): what waking a wasm program
  through Asyncify costs by itself, whatever the program then does; and a
  page whose program is called from a 100 ms interval, without Asyncify
- timers the page sets in 10 s while its tab is in the background

  measure_web.py --site build/web/site --linux-exe build/linux/nekoflip
"""

import argparse
import gzip
import os
import shlex
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from browser import Page  # noqa: E402
from x_session import Processes, XSession  # noqa: E402

IDLE_SECONDS = 20
SLEEPER_BUDGET = 1.5
DOWNLOAD_BUDGET = 60000  # nekoflip.wasm and nekoflip.js gzipped
LOADS = 5
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def descendants(root):
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(name))
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def percent(ticks, seconds):
    return 100.0 * ticks / TICKS / seconds


def sizes(site):
    rows = []
    total_raw = total_gz = 0
    for name in ("nekoflip.wasm", "nekoflip.js"):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        rows.append((name, len(data), packed))
        total_raw += len(data)
        total_gz += packed
    rows.append(("together", total_raw, total_gz))
    return rows


def browser_figures(site):
    page = Page(site)
    try:
        driver = page.driver
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        loads = []
        for _ in range(LOADS):
            driver.get("about:blank")
            page.open()
            loads.append(page.wait("the first board picture",
                                   lambda: page.js("return nekoflipFirstBoard")))
    finally:
        page.close()
    # Idle in a browser of its own that loaded the page once, so the renderers
    # of the earlier loads are not counted.
    page = Page(site)
    try:
        page.open()
        page.wait("the first board picture", lambda: page.js("return nekoflipFirstBoard"))
        time.sleep(2)  # past the start
        pids = descendants(page.driver.service.process.pid)
        renderers = [p for p in pids if "--type=renderer" in command_line(p)]
        before = {p: cpu_ticks(p) for p in pids}
        time.sleep(IDLE_SECONDS)
        after = {p: cpu_ticks(p) for p in pids if os.path.exists(f"/proc/{p}")}
        used = {p: after[p] - before[p] for p in after}
        # Of the renderers (Chromium keeps a spare one), the page's is the busy one.
        renderer = max((used.get(p, 0) for p in renderers), default=0)
        rest = sum(used.values()) - renderer
        return loads, renderer, rest, len(renderers)
    finally:
        page.close()


PAIRS = 4
PAIR_SECONDS = 15
EMPTY_PAGE = """<!doctype html><title>empty</title>
<script>setInterval(() => {}, 100);</script>
"""


def cpu_ns(pid):
    """CPU time of all the process's threads in nanoseconds, from schedstat."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


def renderer_at_rest(site, ready):
    """The busiest renderer's CPU time (ms) over PAIR_SECONDS once the page is ready."""
    page = Page(site)
    try:
        page.open()
        page.wait("the page", lambda: page.js(ready))
        time.sleep(2)
        pids = descendants(page.driver.service.process.pid)
        renderers = [p for p in pids if "--type=renderer" in command_line(p)]
        before = {p: cpu_ns(p) for p in renderers}
        time.sleep(PAIR_SECONDS)
        return max(cpu_ns(p) - before[p] for p in renderers
                   if os.path.exists(f"/proc/{p}")) / 1e6
    finally:
        page.close()


SLEEPER = """#include <emscripten.h>
EM_ASYNC_JS(void, sleep_ms, (int ms), { await new Promise(done => setTimeout(done, ms)); });
EM_JS(void, started, (), { window.wasmStarted = true; });
int main() {
    started();
    for (;;) sleep_ms(100);
}
"""


def link_flags(web_build):
    """The -s and -O options the web build links the game with."""
    with open(os.path.join(web_build, "build.ninja")) as f:
        for line in f:
            if line.strip().startswith("LINK_FLAGS") and "-sASYNCIFY" in line:
                return [flag for flag in shlex.split(line.split("=", 1)[1])
                        if flag.startswith(("-s", "-O"))]
    raise RuntimeError(f"no Asyncify link flags in {web_build}/build.ninja")


CALLED = """#include <emscripten.h>
volatile int turns;
extern "C" EMSCRIPTEN_KEEPALIVE void turn() { ++turns; }
EM_JS(void, started, (), {
    window.wasmStarted = true;
    setInterval(() => Module._turn(), 100);
});
int main() { started(); }
"""


def wasm_page(work, name, source, flags):
    """A folder with a page that runs the C++ source, built with em++ and flags."""
    folder = os.path.join(work, f"{name}-page")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, f"{name}.cpp")
    with open(path, "w") as f:
        f.write(source)
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(f'<!doctype html><title>{name}</title><script src="{name}.js"></script>\n')
    env = dict(os.environ)
    if os.path.isdir("/usr/share/nodejs"):
        env.setdefault("NODE_PATH", "/usr/share/nodejs")  # emscripten's tools need acorn
    subprocess.run(["em++", *flags, path, "-o", os.path.join(folder, f"{name}.js")],
                   check=True, env=env)
    return folder


def rest_against_empty(site, work, web_build):
    """(game, sleeper, called, empty page) CPU ms, interleaved, in fresh browsers each."""
    empty = os.path.join(work, "empty-page")
    os.makedirs(empty, exist_ok=True)
    with open(os.path.join(empty, "index.html"), "w") as f:
        f.write(EMPTY_PAGE)
    # A program that only sleeps 100 ms at a time, linked as the game is.
    sleeper = wasm_page(work, "sleeper", SLEEPER, link_flags(web_build))
    # One called from a 100 ms interval: entering wasm ten times a second,
    # without Asyncify's unwind and rewind.
    called = wasm_page(work, "called", CALLED, ["-Oz", "-sENVIRONMENT=web", "-sEXIT_RUNTIME=0",
                                                "-sEXPORTED_FUNCTIONS=_main,_turn"])
    rounds = []
    for _ in range(PAIRS):
        game = renderer_at_rest(site, "return nekoflipFirstBoard")
        slept = renderer_at_rest(sleeper, "return window.wasmStarted === true")
        entered = renderer_at_rest(called, "return window.wasmStarted === true")
        bare = renderer_at_rest(empty, "return document.readyState == 'complete'")
        rounds.append((game, slept, entered, bare))
    return rounds


def hidden_timers(site):
    """Timers set in 10 s with the game's tab behind another one, and in 10 s shown."""
    page = Page(site)
    try:
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.nekoflipTimers = 0;
            const setTimer = window.setTimeout;
            window.setTimeout = function () {
                ++window.nekoflipTimers;
                return setTimer.apply(this, arguments);
            };"""})
        page.open()
        page.wait("the first board picture", lambda: page.js("return nekoflipFirstBoard"))
        game = page.driver.current_window_handle
        start = page.js("return nekoflipTimers")
        time.sleep(10)
        shown = page.js("return nekoflipTimers") - start
        start = page.js("return nekoflipTimers")
        page.driver.switch_to.new_window("tab")
        time.sleep(10)
        page.driver.switch_to.window(game)
        state = page.js("return document.visibilityState")
        hidden = page.js("return nekoflipTimers") - start
        return shown, hidden, state
    finally:
        page.close()


def linux_idle(exe):
    processes = Processes()
    try:
        session = XSession(processes, width=1024, height=768)
        game = processes.start([exe], env=session.env)
        time.sleep(3)
        if game.poll() is not None:
            raise RuntimeError(f"{exe} ended with {game.returncode}")
        before = cpu_ticks(game.pid)
        time.sleep(IDLE_SECONDS)
        return cpu_ticks(game.pid) - before
    finally:
        processes.stop_all()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--work-dir", default="build/web/measure")
    parser.add_argument("--web-build", default="build/web",
                        help="the web preset's build folder, for its link flags")
    args = parser.parse_args()

    rounds = rest_against_empty(args.site, args.work_dir, args.web_build)
    shown, hidden, state = hidden_timers(args.site)
    loads, renderer, rest, renderer_count = browser_figures(args.site)
    linux = linux_idle(args.linux_exe)

    print("| figure | measured |\n|---|---|")
    print(f"| page load to first board picture (median / worst of {LOADS}, cache off) | "
          f"{statistics.median(loads):.0f} / {max(loads):.0f} ms |")
    for name, raw, packed in sizes(args.site):
        budget = f"; budget at most {DOWNLOAD_BUDGET:,} bytes" if name == "together" else ""
        print(f"| {name} | {raw:,} bytes, gzipped (gzip -9) {packed:,} bytes{budget} |")
    print(f"| idle CPU over {IDLE_SECONDS} s, the page's renderer process (the busiest "
          f"of {renderer_count}) | {percent(renderer, IDLE_SECONDS):.2f} % of a core |")
    print(f"| idle CPU over {IDLE_SECONDS} s, Chromium's other processes together | "
          f"{percent(rest, IDLE_SECONDS):.2f} % of a core |")
    print(f"| idle CPU over {IDLE_SECONDS} s, the Linux build in Xvfb | "
          f"{percent(linux, IDLE_SECONDS):.2f} % of a core |")
    def against_empty(column, what):
        ratios = [row[column] / row[-1] for row in rounds if row[-1] > 0]
        print(f"| {what} / empty 10 Hz page, {len(rounds)} interleaved rounds of "
              f"{PAIR_SECONDS} s (median; rounds) | {statistics.median(ratios):.2f} "
              f"({' '.join(f'{r:.2f}' for r in ratios)}; CPU ms "
              f"{' '.join(f'{row[column]:.0f}/{row[-1]:.0f}' for row in rounds)}) |")

    against_empty(0, "renderer CPU at rest")
    # The budget: at most 1.5 times what waking a wasm program through Asyncify costs.
    asleep = [row[0] / row[1] for row in rounds if row[1] > 0]
    print(f"| renderer CPU at rest / the wasm page that only sleeps, same rounds (median; "
          f"rounds) | {statistics.median(asleep):.2f} ({' '.join(f'{r:.2f}' for r in asleep)})"
          f"; budget at most {SLEEPER_BUDGET} |")
    against_empty(1, "renderer CPU at rest, a wasm page that only sleeps 100 ms "
                     "(the game's link flags)")
    against_empty(2, "renderer CPU at rest, a wasm page called from a 100 ms interval "
                     "(no Asyncify)")
    print(f"| timers set by the page in 10 s: shown / in a background tab | {shown} / "
          f"{hidden} (back in front: {state}) |")


if __name__ == "__main__":
    main()
