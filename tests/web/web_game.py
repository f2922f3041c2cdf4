#!/usr/bin/env python3
"""The browser build in headless Chromium, driven like a player would.

  web_game.py opening      the page, the window frame, the opening position, the score
  web_game.py first-moves  a click on a mark and the reply, clicks that do nothing,
                           Escape, the focus after a click
  web_game.py tap          a tap on a mark plays it
  web_game.py whole-game --game first|pass
                           a whole game: pass notices and the result box, modal over
                           the board, dismissed with OK, Escape or Enter
  web_game.py parity       the opening and the first replies, pixel for pixel against
                           the Linux build's frames, outside the score texts
  web_game.py crisp        on a screen of twice the density every canvas pixel is a
                           sharp 2 x 2 block
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

import board_reader  # noqa: E402
import expected  # noqa: E402
import images  # noqa: E402
from browser import BrowserFailure, Page  # noqa: E402
from e2e_game import check_background, check_score  # noqa: E402
from x_session import E2eFailure  # noqa: E402

GAME = "w32-canvas-1"
NO_WINDOW = "/".join(["?" * 8] * 8)  # what a board reads as before the first frame
CLIENT = (784, 441)  # an outer 800 x 480 window with Windows 10's frame
ACCENT = (0, 120, 215)  # the box's OK button frame
STRIP = 49  # the height of the box's button strip
CLIENT_CENTRE_OF_BOARD = (225, 225)
# How long a board must stay as it is to count as unchanged: several frames.
SETTLE = 0.6


def log(message):
    print(message, flush=True)


class Run:
    def __init__(self, args):
        self.args = args
        with open(args.human_bmp, "rb") as f:
            human = images.bmp_pixels(f.read())
        with open(args.computer_bmp, "rb") as f:
            computer = images.bmp_pixels(f.read())
        self.reader = board_reader.BoardReader(human, computer)
        self.opening = expected.opening(args.expected)
        self.page = Page(args.site, scratch=args.work_dir)
        self.seen_boxes = set()

    def close(self):
        problems = [line for line in self.output() if "rror" in line or "bort" in line]
        self.page.close()
        if problems:
            raise E2eFailure(f"the program wrote: {problems}")

    def output(self):
        try:
            return self.page.js("return nekoflipOutput") or []
        except Exception:  # the page may be gone already
            return []

    # ---- reading the page ----

    def image(self, canvas=GAME):
        return self.page.canvas_image(canvas)

    def board(self):
        picture = self.image()
        return self.reader.board(picture) if picture else NO_WINDOW

    def wait_board(self, want, allowed, what):
        """Waits for the board `want`; on the way only boards in `allowed` may show."""
        seen = []

        def shows():
            board = self.board()
            if board == want:
                return True
            if board not in allowed and board not in seen:
                seen.append(board)
            return False

        try:
            self.page.wait(what, shows)
        except BrowserFailure as error:
            raise E2eFailure(f"{error}; the canvas showed {seen or [self.board()]}, want {want}")
        if seen:
            raise E2eFailure(f"on the way to {what} the canvas showed {seen}")

    def stays(self, want, what):
        end = time.monotonic() + SETTLE
        while time.monotonic() < end:
            board = self.board()
            if board != want:
                raise E2eFailure(f"{what}: the board became {board}, want it to stay {want}")
            time.sleep(0.05)

    def boxes(self):
        return [w for w in self.page.windows() if w["box"]]

    def wait_box(self, what):
        """The next box: one not seen before (a notice may follow the last one at once)."""
        def fresh():
            boxes = [box for box in self.boxes() if box["id"] not in self.seen_boxes]
            return boxes[0] if boxes else None

        box = self.page.wait(what, fresh)
        self.seen_boxes.add(box["id"])
        return box

    # ---- acting ----

    def canvas_origin(self, canvas=GAME):
        rect = self.page.js("const r = document.getElementById(arguments[0])"
                            ".getBoundingClientRect(); return [r.left, r.top];", canvas)
        return rect

    def click(self, x, y, canvas=GAME):
        """A mouse click at client pixel (x, y) of the canvas, wherever the page put it;
        whatever lies on top at that point gets it, as with a real mouse."""
        left, top = self.canvas_origin(canvas)
        actions = ActionChains(self.page.driver)
        actions.w3c_actions.pointer_action.move_to_location(round(left + x), round(top + y))
        actions.w3c_actions.pointer_action.click()
        actions.perform()

    def click_square(self, row, column):
        x, y = board_reader.square_origin(row, column)
        self.click(x + 25, y + 25)

    def tap(self, x, y, canvas=GAME):
        left, top = self.canvas_origin(canvas)
        point = {"x": round(left + x), "y": round(top + y)}
        driver = self.page.driver
        driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": "touchStart", "touchPoints": [point]})
        driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": "touchEnd", "touchPoints": []})

    def key(self, key):
        """A key press to whatever has the keyboard focus."""
        ActionChains(self.page.driver).send_keys(key).perform()

    def focused(self):
        return self.page.js("return document.activeElement ? document.activeElement.id : null")

    # ---- steps ----

    def start(self):
        self.page.open()
        self.wait_board(self.opening, {NO_WINDOW}, "the opening position")

    def play_step(self, step, before, dismiss):
        """Clicks the step's square and follows what the expected program says comes
        of it; boxes are dismissed with dismiss(box, kind)."""
        self.click_square(*step.square)
        shown = {before, step.pending}
        if step.reply and not step.passes and not step.result:
            self.wait_board(step.reply, shown, f"the reply to {step.square}")
            return
        if step.reply:
            shown.add(step.reply)
        for board in step.passes:
            dismiss(self.check_box("Since you have no more moves, AI goes again.",
                                   f"the pass notice after {step.square}"), "pass")
            shown.add(board)
        if step.passes and not step.result:
            self.wait_board(step.passes[-1], shown, f"the extra move after {step.square}")
        if step.result:
            box = self.check_box(step.result, f"the result box after {step.square}")
            # Modal: a click on the board's marks (there are none) or anywhere on the
            # game's canvas does nothing while the box is open.
            self.click(*CLIENT_CENTRE_OF_BOARD)
            self.key(Keys.SHIFT)
            time.sleep(0.2)
            if [b["id"] for b in self.boxes()] != [box["id"]]:
                raise E2eFailure(f"the result box went away after a click on the board: "
                                 f"{self.page.windows()}")
            dismiss(box, "result")
            self.wait_board(step.opening, shown | {step.final}, f"the new game after "
                            f"{step.result}")

    def check_box(self, text, what):
        box = self.wait_box(what)
        game = next(w for w in self.page.windows() if w["id"] == GAME)
        if box["text"] != text or box["label"] != "Nekoflip" or box["title"] != "Nekoflip":
            raise E2eFailure(f"{what}: box {box}, want the text {text!r} captioned Nekoflip")
        if not box["focused"]:
            raise E2eFailure(f"{what}: the box does not have the keyboard focus ("
                             f"{self.focused()} has)")
        if game["focused"]:
            raise E2eFailure(f"{what}: the game's canvas kept the focus")
        geometry = self.page.js("""
            const g = document.getElementById(arguments[0]).parentElement.getBoundingClientRect();
            const b = document.getElementById(arguments[1]).parentElement.getBoundingClientRect();
            return [g.left + g.width / 2 - b.left - b.width / 2,
                    g.top + g.height / 2 - b.top - b.height / 2];""", GAME, box["id"])
        if max(abs(v) for v in geometry) > 1:
            raise E2eFailure(f"{what}: the box is {geometry} pixels off the game's centre")
        picture = self.image(box["id"])
        if picture.pixel(picture.width // 2, 4) != (255, 255, 255):
            raise E2eFailure(f"{what}: the box's panel is not drawn")
        # The text: black glyphs on the white panel, right of the symbol.
        ink = sum(1 for y in range(picture.height - STRIP) for x in range(66, picture.width)
                  if max(picture.pixel(x, y)) < 64)
        if ink < 4 * len(text):
            raise E2eFailure(f"{what}: only {ink} dark pixels where the text {text!r} goes")
        return box

    def press_ok(self, box):
        picture = self.image(box["id"])
        # The button's accent frame, in the grey strip at the bottom (the
        # information symbol above it has the same colour).
        accent = [(x, y) for y in range(picture.height - STRIP, picture.height)
                  for x in range(picture.width) if picture.pixel(x, y) == ACCENT]
        if not accent:
            raise E2eFailure("the box has no OK button")
        xs = [x for x, _ in accent]
        ys = [y for _, y in accent]
        self.click((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, canvas=box["id"])

    def wait_box_gone(self, box, what):
        self.page.wait(what, lambda: all(b["id"] != box["id"] for b in self.page.windows()))



def opening(run):
    began = time.monotonic()
    run.start()
    log(f"opening position after {time.monotonic() - began:.2f} s; first board picture at "
        f"{run.page.js('return nekoflipFirstBoard'):.0f} ms after navigation")
    windows = run.page.windows()
    if len(windows) != 1:
        raise E2eFailure(f"the page has {len(windows)} windows, want 1: {windows}")
    game = windows[0]
    if (game["width"], game["height"]) != CLIENT or game["outer"] != [800, 480]:
        raise E2eFailure(f"window {game['outer']} with a {game['width']} x {game['height']} "
                         f"canvas, want 800 x 480 around {CLIENT}")
    if game["title"] != "Nekoflip":
        raise E2eFailure(f"the caption reads {game['title']!r}")
    if not game["focused"]:
        raise E2eFailure(f"the canvas does not have the focus on load ({run.focused()} has)")
    scale = run.page.js("""
        const c = document.getElementById(arguments[0]);
        const r = c.getBoundingClientRect();
        return [r.width / c.width, r.height / c.height, getComputedStyle(c).imageRendering];""",
                        GAME)
    if scale[:2] != [1, 1] or scale[2] != "pixelated":
        raise E2eFailure(f"canvas pixels per CSS pixel and rendering: {scale}")
    picture = run.image()
    check_background(picture, "web")
    boxes, similarity = check_score(picture, "web", (2, 2))
    log(f"score ink boxes {boxes}, the two 2s overlap {similarity:.2f}")


def first_moves(run):
    steps = expected.first_marked_game(run.args.expected)[:2]
    run.start()
    # A click on an empty square without a mark, and one off the board, do nothing.
    run.click_square(0, 0)
    run.click(600, 300)
    run.stays(run.opening, "clicks on an unmarked square and beside the board")
    before = run.opening
    for step in steps:
        run.play_step(step, before, None)
        before = step.last_board()
        log(f"clicked {step.square}; the computer replied")
    # Escape starts a new game at once.
    run.key(Keys.ESCAPE)
    run.wait_board(run.opening, {before}, "the new game after Escape")
    log("Escape: the opening position")
    # Focus elsewhere; a click on the canvas (beside the board) gives it back.
    run.click_square(*steps[0].square)
    run.wait_board(steps[0].reply, {run.opening, steps[0].pending}, "the reply again")
    run.page.js("document.activeElement.blur()")
    run.key(Keys.ESCAPE)
    run.stays(steps[0].reply, "Escape while the canvas has no focus")
    run.click(700, 400)
    if run.focused() != GAME:
        raise E2eFailure(f"after a click the focus is on {run.focused()}, want the canvas")
    run.key(Keys.ESCAPE)
    run.wait_board(run.opening, {steps[0].reply}, "the new game after a click and Escape")
    log("a click gives the canvas the keyboard; Escape then starts a new game")


def tap(run):
    step = expected.first_marked_game(run.args.expected)[0]
    run.start()
    x, y = board_reader.square_origin(*step.square)
    run.tap(x + 25, y + 25)
    run.wait_board(step.reply, {run.opening, step.pending}, f"the reply to a tap on "
                   f"{step.square}")
    log(f"a tap on {step.square} played there; the computer replied")


def whole_game(run, which):
    if which == "first":
        steps = expected.first_marked_game(run.args.expected)
    else:
        steps = expected.play(run.args.expected, expected.pass_game_clicks(run.args.expected))
        if not any(step.passes for step in steps):
            raise E2eFailure("the searched click sequence has no pass notice")
    if not steps[-1].result:
        raise E2eFailure("the expected game has no result")
    dismissed = []

    def dismiss(box, kind):
        # The first game's result with the OK button; in the pass game the notices
        # with Escape and Space in turn, the result with Enter.
        if kind == "result" and which == "first":
            run.press_ok(box)
            how = "OK"
        elif kind == "pass":
            how = "Escape" if len(dismissed) % 2 == 0 else "Space"
            run.key(Keys.ESCAPE if how == "Escape" else Keys.SPACE)
        else:
            run.key(Keys.ENTER)
            how = "Enter"
        run.wait_box_gone(box, f"the {kind} box to close on {how}")
        dismissed.append(f"{box['text']} ({how})")

    run.start()
    before = run.opening
    for step in steps:
        run.play_step(step, before, dismiss)
        before = step.last_board()
    if not run.focused() == GAME:
        raise E2eFailure(f"after the box the focus is on {run.focused()}, want the game")
    log(f"{which} game: {len(steps)} clicks, boxes {dismissed}; the new game is on the board")


def parity(run):
    steps = expected.first_marked_game(run.args.expected)[:3]
    with tempfile.TemporaryDirectory(prefix="nekoflip-frames-", dir=run.args.work_dir) as folder:
        subprocess.run([run.args.linux_frames, folder] +
                       [f"{r},{c}" for r, c in (s.square for s in steps)],
                       check=True, timeout=120)
        linux = {}
        for name in ["opening"] + [f"reply-{i + 1}" for i in range(len(steps))]:
            with open(os.path.join(folder, name + ".bmp"), "rb") as f:
                linux[name] = images.bmp_pixels(f.read())
    run.start()
    web = {"opening": run.image()}
    before = run.opening
    for number, step in enumerate(steps):
        run.play_step(step, before, None)
        before = step.last_board()
        web[f"reply-{number + 1}"] = run.image()
    scores = [board_reader.SCORE_RECTS[n][0] for n in board_reader.SCORE_RECTS]
    faults = []
    for name, picture in web.items():
        other = linux[name]
        if (picture.width, picture.height) != (other.width, other.height):
            raise E2eFailure(f"{name}: browser {picture.width} x {picture.height}, Linux "
                             f"{other.width} x {other.height}")
        differ = []
        compared = 0
        for y in range(picture.height):
            a, b = picture.row(y), other.row(y)
            outside = [x for x in range(picture.width)
                       if not any(l <= x < r and t <= y < bt for l, t, r, bt in scores)]
            compared += len(outside)
            if a == b:
                continue
            for x in outside:
                if a[x * 3:x * 3 + 3] != b[x * 3:x * 3 + 3]:
                    differ.append((x, y, tuple(a[x * 3:x * 3 + 3]), tuple(b[x * 3:x * 3 + 3])))
        log(f"{name}: {compared} pixels compared outside the score, {len(differ)} differ")
        for x, y, pa, pb in differ[:10]:
            log(f"  ({x}, {y}): browser {pa}, Linux {pb}")
        if differ:
            faults.append(name)
        check_score(picture, "web", expected.counts(
            run.opening if name == "opening" else steps[int(name[6:]) - 1].reply))
    if faults:
        out = os.path.join(run.args.work_dir, "parity")
        os.makedirs(out, exist_ok=True)
        for name in faults:
            web[name].write_png(os.path.join(out, f"web-{name}.png"))
            linux[name].write_png(os.path.join(out, f"linux-{name}.png"))
        raise E2eFailure(f"the browser draws other pixels than the Linux build in {faults}; "
                         f"pictures in {out}")


def crisp(run):
    run.page.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 1000, "height": 800, "deviceScaleFactor": 2, "mobile": False})
    run.start()
    left, top = run.canvas_origin()
    picture = run.image()
    shot = run.page.screenshot(left, top, picture.width, picture.height)
    if (shot.width, shot.height) != (2 * picture.width, 2 * picture.height):
        raise E2eFailure(f"the screenshot of the canvas is {shot.width} x {shot.height}, want "
                         f"twice {picture.width} x {picture.height}")
    blurred = []
    for y in range(shot.height):
        source = picture.row(y // 2)
        want = b"".join(source[(x // 2) * 3:(x // 2) * 3 + 3] for x in range(shot.width))
        if shot.row(y) != want:
            blurred.append(y)
    if blurred:
        shot.write_png(os.path.join(run.args.work_dir, "crisp-screenshot.png"))
        raise E2eFailure(f"{len(blurred)} of {shot.height} device-pixel rows are not the "
                         f"canvas pixels doubled (first: {blurred[:5]})")
    log(f"device pixel ratio 2: the {shot.width} x {shot.height} screenshot is the canvas "
        f"with every pixel doubled")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command",
                        choices=["opening", "first-moves", "tap", "whole-game", "parity",
                                 "crisp"])
    parser.add_argument("--game", choices=["first", "pass"], default="first")
    parser.add_argument("--site", required=True, help="the built folder of the page")
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--linux-frames", help="the nekoflip_linux_frames program")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--work-dir", default=tempfile.gettempdir())
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"SKIPPED: no browser build at {args.site} "
              f"(cmake --preset web && cmake --build --preset web)")
        return 77
    run = Run(args)
    try:
        if args.command == "opening":
            opening(run)
        elif args.command == "first-moves":
            first_moves(run)
        elif args.command == "tap":
            tap(run)
        elif args.command == "whole-game":
            whole_game(run, args.game)
        elif args.command == "crisp":
            crisp(run)
        else:
            parity(run)
    except (E2eFailure, BrowserFailure) as error:
        log(f"FAILED: {error}")
        for line in run.output():
            log(f"  program: {line}")
        run.page.close()
        return 1
    run.close()
    log("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
