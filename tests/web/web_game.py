#!/usr/bin/env python3
"""The browser build in headless Chromium (and Firefox, WebKit), driven like a player would.

  web_game.py opening      the page, the window frame, the opening position, the score
  web_game.py first-moves  a click on a mark and the reply, clicks that do nothing,
                           Escape on the board and on the page, New game, How to
                           play, the focus after a click
  web_game.py tap          a tap on a mark plays it
  web_game.py whole-game --game first|pass
                           a whole game: pass notices and the result box, modal over
                           the board, dismissed with OK, Escape or Enter
  web_game.py touch-game --viewport 390x844@3
                           a whole game by touch on a phone: New game tapped mid-game,
                           every box closed by a tap on OK, Escape on the page body
  web_game.py stays-put    on a phone, finger swipes, pinches and taps neither scroll
                           nor zoom the page
  web_game.py parity       the opening and the first replies, pixel for pixel against
                           the Linux build's frames, outside the score texts
  web_game.py fit          at desktop, tablet and phone viewports, both ways up and
                           turned: the window wholly in view and as large as fits,
                           without its frame on touch and small screens, drawn in
                           device pixels, every grid line shown, the controls in
                           view, a tap playing its square
  web_game.py box-fit      a pass notice open while the viewport changes: never
                           smaller than at 100 %, inside the viewport, drawn again at
                           its new scale over the board, and still taking its key
  web_game.py failures     each way the page cannot start or stops, said in the first
                           screen
  web_game.py hidden       a hidden page sets no timer
"""

import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res",
                                "web"))

from selenium.webdriver.common.keys import Keys  # noqa: E402

import board_reader  # noqa: E402
import expected  # noqa: E402
import game_texts  # noqa: E402
import images  # noqa: E402
import layout  # noqa: E402
import page_layout  # noqa: E402
import scenario  # noqa: E402
from browser import BrowserFailure, Page, refuse_stale  # noqa: E402
from e2e_game import check_background, check_score  # noqa: E402
from x_session import E2eFailure  # noqa: E402

GAME = "w32-canvas-1"
NO_WINDOW = "/".join(["?" * 8] * 8)  # what a board reads as before the first frame
# The game's window with its frame and its client area inside, in client
# pixels: the window's size as the game makes it, less the frame the layer
# gives its style.
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUTER, CLIENT = page_layout.sizes(SOURCE)
SQUARE = board_reader.SQUARE
HALF = SQUARE // 2  # from a square's corner to its middle
ACCENT = (0, 120, 215)  # the box's OK button frame
WARNING = (255, 185, 0)  # the box's warning triangle
FINGER_BUTTON = (75, 23)  # the least CSS size of a box's OK button: its size at 100 %
STRIP = 49  # the height of the box's button strip
# How long a board must stay as it is to count as unchanged: several frames.
SETTLE = 0.6


def log(message):
    print(message, flush=True)


class Run:
    def __init__(self, args):
        self.args = args
        self.reader = board_reader.BoardReader.from_files(args.human_bmp, args.computer_bmp)
        self.opening = expected.opening(args.expected)
        if args.browser == "firefox":
            import firefox_bidi
            self.page = firefox_bidi.Page(args.site)
        elif args.browser == "webkit":
            import webkit_driver
            self.page = webkit_driver.Page(args.site)
        else:
            self.page = Page(args.site)
        self.seen_boxes = set()
        # Squares are tapped, not clicked: a touch screen.
        self.touch = False

    def close(self):
        problems = [line for line in self.output() if "rror" in line or "bort" in line]
        noise = self.console_noise()
        self.page.close()
        if problems:
            raise E2eFailure(f"the program wrote: {problems}")
        if noise:
            raise E2eFailure(f"the console has warnings or errors: {noise}")

    def console_noise(self):
        try:
            return [entry["message"] for entry in self.page.console()
                    if entry["level"] in ("WARNING", "SEVERE")]
        except Exception:  # the page may be gone already
            return []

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
        if not picture:
            return NO_WINDOW
        if (picture.width, picture.height) != CLIENT:
            # Drawn at a scale: read from its average over each client pixel.
            self.reader.tolerant = True
            picture = picture.area_mean(*CLIENT)
        return self.reader.board(picture)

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
        self.page.click_at(left + x, top + y)

    def click_square(self, row, column):
        """A click, or on a touch screen a tap, in the middle of the square,
        wherever the window's scale puts it."""
        x, y = board_reader.square_origin(row, column)
        scale, ratio = self.page.js("return [Module.w32web.windows[1].scale, "
                                    "window.devicePixelRatio]")
        x, y = ((edge(scale, v + HALF) + 0.5) / ratio for v in (x, y))
        if self.touch:
            self.tap(x, y)
        else:
            self.click(x, y)

    def tap(self, x, y, canvas=GAME):
        left, top = self.canvas_origin(canvas)
        self.tap_page(left + x, top + y)

    def tap_page(self, x, y):
        """A tap at page pixel (x, y): a finger down and up, as a touch screen gives it."""
        point = {"x": x, "y": y}
        driver = self.page.driver
        driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": "touchStart", "touchPoints": [point]})
        driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                               {"type": "touchEnd", "touchPoints": []})

    def new_game(self, touch=False):
        """The page's New game control, clicked or tapped where it shows."""
        self.press_control("new-game", touch)

    def press_control(self, element_id, touch=False):
        """A control of the page around the window, clicked or tapped where it shows."""
        left, top, width, height = self.page.js(
            "const r = document.getElementById(arguments[0]).getBoundingClientRect();"
            "return [r.left, r.top, r.width, r.height];", element_id)
        if width < 1 or height < 1:
            raise E2eFailure(f"the control {element_id} is not shown")
        if touch:
            self.tap_page(left + width / 2, top + height / 2)
        else:
            self.page.click_at(left + width / 2, top + height / 2)

    def escape(self):
        self.key(Keys.ESCAPE)

    def key(self, key):
        """A key press to whatever has the keyboard focus."""
        self.page.press(key)

    def focused(self):
        return self.page.js("return document.activeElement ? document.activeElement.id : null")

    # ---- steps ----

    def start(self):
        self.page.open()
        self.wait_board(self.opening, {NO_WINDOW}, "the opening position")

    def answer(self, dismiss):
        """How the scenarios answer a box on the page: checked, then closed with
        dismiss(box, kind)."""
        def answer(kind, step, announced):
            if kind == "pass":
                dismiss(self.check_box(game_texts.PASS_NOTICE,
                                       f"the pass notice after {step.square}"), "pass")
                return
            box = self.check_box(step.result, f"the result box after {step.square}")
            # Modal: a click (or a tap) on the board does nothing while the box is open.
            self.click_square(4, 4)
            self.key(Keys.SHIFT)
            time.sleep(0.2)
            if [b["id"] for b in self.boxes()] != [box["id"]]:
                raise E2eFailure(f"the result box went away after a click on the board: "
                                 f"{self.page.windows()}")
            dismiss(box, "result")

        return answer

    def play_step(self, step, before, dismiss):
        """Clicks the step's square and follows what the expected program says comes
        of it; boxes are dismissed with dismiss(box, kind)."""
        scenario.play_step(self, step, before, self.answer(dismiss))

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
        # Tab keeps the keyboard in the box; its OK shows the focus ring, over the button.
        self.key(Keys.TAB)
        if self.focused() != box["id"]:
            raise E2eFailure(f"{what}: Tab took the focus out of the box to {self.focused()}")
        self.check_box_drawn(box, what)
        picture = self.image(box["id"])
        if picture.pixel(picture.width // 2, 4) != (255, 255, 255):
            raise E2eFailure(f"{what}: the box's panel is not drawn")
        # The text: black glyphs on the white panel, right of the symbol.
        ink = sum(1 for y in range(picture.height - STRIP) for x in range(66, picture.width)
                  if max(picture.pixel(x, y)) < 64)
        if ink < 4 * len(text):
            raise E2eFailure(f"{what}: only {ink} dark pixels where the text {text!r} goes")
        self.check_said_box(text, what)
        return box

    def box_scale(self, box):
        """The box's scale (device pixels per client pixel), its client size and
        the device pixel ratio."""
        return self.page.js("""
            const made = Object.values(Module.w32web.windows)
                .find(w => w.canvas.id == arguments[0]);
            return [made.scale, [made.width, made.height], window.devicePixelRatio];""",
                            box["id"])

    def ok_button(self, box):
        """The OK button's rectangle (left, top, width, height) from its accent frame,
        in the box canvas's pixels (device pixels of a box drawn at a scale)."""
        picture = self.image(box["id"])
        scale, client, _ = self.box_scale(box)
        # The button's accent frame, in the grey strip at the bottom (the
        # information symbol above it has the same colour).
        strip = edge(scale, client[1] - STRIP)
        accent = [(x, y) for y in range(strip, picture.height)
                  for x in range(picture.width) if picture.pixel(x, y) == ACCENT]
        if not accent:
            raise E2eFailure("the box has no OK button")
        xs = [x for x, _ in accent]
        ys = [y for _, y in accent]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def check_box_drawn(self, box, what):
        """Drawn right at its scale: an OK button a finger can use, the keyboard's
        ring over it, the warning triangle without gaps between its rows."""
        scale, client, ratio = self.box_scale(box)
        button = self.ok_button(box)
        css = [v / ratio for v in button]
        if css[2] < FINGER_BUTTON[0] - 0.01 or css[3] < FINGER_BUTTON[1] - 0.01:
            raise E2eFailure(f"{what}: the OK button is {css[2]:.1f} x {css[3]:.1f} CSS px, "
                             f"want {FINGER_BUTTON[0]} x {FINGER_BUTTON[1]} or more")
        ring = self.focus_ring(box["id"], ".w32-default")
        if self.page_has_focus() and (ring is None or ring[0] == "none" or ring[1] == "none" or
                                      ring[2] <= 0 or
                                      any(abs(a - b) > 0.5 for a, b in zip(ring[3:], css))):
            raise E2eFailure(f"{what}: the OK button's focus ring is {ring}, want one over "
                             f"the button at {css} CSS px")
        picture = self.image(box["id"])
        yellow = {y for y in range(picture.height) for x in range(edge(scale, 66))
                  if picture.pixel(x, y) == WARNING}
        gaps = [y for y in range(min(yellow), max(yellow) + 1) if y not in yellow] \
            if yellow else []
        if gaps:
            raise E2eFailure(f"{what}: at scale {scale:g} the warning triangle has rows "
                             f"without yellow: {gaps[:10]}")
        return scale, css

    def press_ok(self, box, touch=False):
        """A click (or a tap) in the middle of the box's OK button."""
        left, top, width, height = self.ok_button(box)
        ratio = self.box_scale(box)[2]
        x, y = (left + width / 2) / ratio, (top + height / 2) / ratio
        if touch:
            self.tap(x, y, canvas=box["id"])
        else:
            self.click(x, y, canvas=box["id"])

    def board_label(self):
        return self.page.js("const c = document.getElementById(arguments[0]);"
                            "return [c.getAttribute('role'), c.getAttribute('aria-label')];", GAME)

    def check_label(self, board, what):
        """The board's role, and its label with the score of `board`, once its picture shows."""
        you, computer = expected.counts(board)
        want = ["application", f"Nekoflip board, you {you}, computer {computer}"]
        try:
            self.page.wait(f"the board's label after {what}", lambda: self.board_label() == want,
                           timeout=2)
        except BrowserFailure:
            raise E2eFailure(f"after {what} the board is labelled {self.board_label()}, "
                             f"want {want}")

    def said(self):
        """The live region's lines, oldest first, and its politeness."""
        return self.page.js("""
            const region = document.getElementById("said");
            return region && [[...region.children].map(line => line.textContent),
                              region.getAttribute("aria-live")];""")

    def wait_said(self, check, want, what):
        """Waits for the live region's lines to pass check(lines); fails with
        what they were."""
        try:
            self.page.wait(f"the live region to say {want!r} after {what}",
                           lambda: (self.said() or [[], None])[0] and check(self.said()[0]))
        except BrowserFailure:
            raise E2eFailure(f"after {what} the live region says {self.said()}, want "
                             f"{want!r}")

    def check_said_score(self, board, what):
        """A screen reader's live region (polite) says the score of `board` last."""
        you, computer = expected.counts(board)
        want = f"You {you}, computer {computer}"
        self.wait_said(lambda lines: lines[-1] == want, want, what)
        if self.said()[1] != "polite":
            raise E2eFailure(f"the live region is aria-live={self.said()[1]!r}, want polite")

    def check_said_box(self, text, what):
        """The box's text among the live region's newest lines (the move's score may
        come just after it); then the region is emptied, so that the next box, whatever
        its text, must be said anew."""
        self.wait_said(lambda lines: text in lines, text, what)
        self.page.js("document.getElementById('said').replaceChildren()")

    def focus_ring(self, element_id, selector="canvas"):
        """The outline style and width that show the keyboard focus on the element
        (the canvas itself, or its frame's default-button ring)."""
        return self.page.js("""
            const frame = document.getElementById(arguments[0]).parentElement;
            const element = arguments[1] == "canvas" ? frame.querySelector("canvas")
                                                     : frame.querySelector(arguments[1]);
            if (!element) return null;
            const style = getComputedStyle(element);
            const r = element.getBoundingClientRect();
            return [style.display, style.outlineStyle, parseFloat(style.outlineWidth),
                    r.left - frame.querySelector("canvas").getBoundingClientRect().left,
                    r.top - frame.querySelector("canvas").getBoundingClientRect().top,
                    r.width, r.height];""", element_id, selector)

    def page_has_focus(self):
        """Whether the browser's window has the system focus, without which no
        element matches :focus (headless Firefox never gets it)."""
        return self.page.js("return document.hasFocus()")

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
    if (game["width"], game["height"]) != CLIENT or game["outer"] != list(OUTER):
        raise E2eFailure(f"window {game['outer']} with a {game['width']} x {game['height']} "
                         f"canvas, want {OUTER} around {CLIENT}")
    if game["title"] != "Nekoflip":
        raise E2eFailure(f"the caption reads {game['title']!r}")
    if not game["focused"]:
        raise E2eFailure(f"the canvas does not have the focus on load ({run.focused()} has)")
    run.check_label(run.opening, "the opening")
    # The opening on load is in the board's label; the live region waits for a change.
    if run.said() != [[], "polite"]:
        raise E2eFailure(f"on load the live region holds {run.said()}, want it polite and "
                         f"empty")
    # With the keyboard, the board shows a ring around it; without, none.
    if not run.page_has_focus():
        log("the browser's window has no system focus here: the focus ring is not seen")
        return
    ring = run.focus_ring(GAME)
    run.page.js("document.activeElement.blur()")
    unfocused = run.focus_ring(GAME)
    if ring[1] == "none" or ring[2] < 2 or unfocused[1] != "none":
        raise E2eFailure(f"the board's outline is {ring[1:3]} with the focus and "
                         f"{unfocused[1:3]} without, want a ring with it alone")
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

    def after(number, step):
        run.check_label(step.last_board(), f"the reply to {step.square}")
        run.check_said_score(step.last_board(), f"the reply to {step.square}")
        log(f"clicked {step.square}; the computer replied; the label gives the score and "
            f"the live region says it")

    # Escape starts a new game at once, which answers the first click again.
    scenario.first_moves(run, steps, run.opening, after)
    log("Escape: the opening position; the new game answers the first click again")
    # Escape pressed with the focus on the page itself still reaches the game.
    run.page.js("document.activeElement.blur()")
    run.key(Keys.ESCAPE)
    run.wait_board(run.opening, {steps[0].reply}, "the new game after Escape on the page")
    run.check_said_score(run.opening, "the new game")
    log("Escape with the page body focused: the opening position, whose score is said")
    # The page's New game control does what Escape does, and hands the
    # keyboard back to the game.
    scenario.play_step(run, steps[0], run.opening, scenario.no_box)
    run.new_game()
    run.wait_board(run.opening, {steps[0].reply}, "the new game after New game")
    if run.focused() != GAME:
        raise E2eFailure(f"after New game the focus is on {run.focused()}, want the canvas")
    # How to play opens the words in a dialog; Escape there closes it and
    # leaves the game as it is, with the keyboard back on the board.
    scenario.play_step(run, steps[0], run.opening, scenario.no_box)
    run.press_control("how-to-play")
    run.page.wait("the dialog with how to play", lambda: run.page.js(
        "const d = document.getElementById('help'); return d.open && "
        "d.textContent.includes('white cats')"))
    run.key(Keys.ESCAPE)
    run.page.wait("the dialog to close on Escape",
                  lambda: not run.page.js("return document.getElementById('help').open"))
    run.stays(steps[0].reply, "Escape that closed the dialog")
    if run.focused() != GAME:
        raise E2eFailure(f"after the dialog the focus is on {run.focused()}, want the canvas")
    log("How to play: a dialog with the words; Escape closed it, the game went on")
    # A click on the canvas (beside the board) gives it the keyboard.
    run.page.js("document.activeElement.blur()")
    run.click(700, 400)
    if run.focused() != GAME:
        raise E2eFailure(f"after a click the focus is on {run.focused()}, want the canvas")
    log("New game: the opening position, the canvas keeps the keyboard; a click gives it back")


def tap(run):
    step = expected.first_marked_game(run.args.expected)[0]
    run.start()
    x, y = board_reader.square_origin(*step.square)
    run.tap(x + HALF, y + HALF)
    run.wait_board(step.reply, {run.opening, step.pending}, f"the reply to a tap on "
                   f"{step.square}")
    log(f"a tap on {step.square} played there; the computer replied")


def whole_game(run, which):
    steps = scenario.game_steps(run.args.expected, which)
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
    scenario.play_game(run, steps, run.opening, run.answer(dismiss))
    if not run.focused() == GAME:
        raise E2eFailure(f"after the box the focus is on {run.focused()}, want the game")
    log(f"{which} game: {len(steps)} clicks, boxes {dismissed}; the new game is on the board")


def touch_game(run, viewport):
    """A whole game by touch on a phone: taps on the squares, a tap on New game
    mid-game, every box closed by a tap on its OK button; then Escape with the
    page's body focused."""
    width, height, ratio = viewport
    run.page.set_viewport(width, height, ratio, mobile=True)
    run.touch = True
    steps = scenario.game_steps(run.args.expected, "pass")
    began = time.monotonic()
    run.start()
    before = run.opening
    for step in steps[:2]:
        scenario.play_step(run, step, before, scenario.no_box)
        before = step.last_board()
    run.new_game(touch=True)
    run.wait_board(run.opening, {before}, "the opening after a tap on New game")
    log(f"{width}x{height}@{ratio:g}: a tap on New game after two moves brought back the "
        f"opening")
    buttons = []

    def dismiss(box, kind):
        _, css = run.check_box_drawn(box, f"the {kind} box")
        buttons.append(css[2:])
        run.press_ok(box, touch=True)
        run.wait_box_gone(box, f"the {kind} box to close on a tap on OK")

    scenario.play_game(run, steps, run.opening, run.answer(dismiss))
    scenario.play_step(run, steps[0], run.opening, scenario.no_box)
    run.page.js("document.activeElement.blur()")
    run.key(Keys.ESCAPE)
    run.wait_board(run.opening, {steps[0].reply}, "the opening after Escape on the page")
    smallest = [min(b[0] for b in buttons), min(b[1] for b in buttons)]
    log(f"{width}x{height}@{ratio:g}: {len(steps)} taps on squares, {len(buttons)} boxes "
        f"closed by a tap on OK (the smallest {smallest[0]:.1f} x {smallest[1]:.1f} CSS px), "
        f"Escape on the page body: the opening; {time.monotonic() - began:.1f} s")


def stays_put(run):
    """On a phone, swipes, a pinch, double taps and a long press (finger events as a
    touch screen sends them) on the margin and on the board neither scroll nor zoom
    the page; the board has the keyboard without showing the keyboard's ring."""
    run.page.set_viewport(360, 640, 2, mobile=True)
    run.start()
    driver = run.page.driver
    ring = run.focus_ring(GAME)
    if run.focused() != GAME or ring[1] != "none":
        raise E2eFailure(f"on a touch screen the board shows the outline {ring[1:3]} "
                         f"(focus on {run.focused()}), want the focus and no ring")
    margin = (180, 600)  # below the controls
    # On the board, in the middle of square (0, 0), which has no mark.
    middle = board_reader.BOARD_ORIGIN + HALF
    board = run.page.js("const r = document.getElementById(arguments[0])"
                        ".getBoundingClientRect(); return [r.left + r.width * arguments[1], "
                        "r.top + r.height * arguments[2]];", GAME, middle / CLIENT[0],
                        middle / CLIENT[1])

    def still(what):
        fact = run.page.js("""
            return [window.scrollX, window.scrollY, document.scrollingElement.scrollTop,
                    visualViewport.scale, visualViewport.offsetTop, visualViewport.offsetLeft,
                    String(getSelection())];""")
        if fact != [0, 0, 0, 1, 0, 0, ""]:
            raise E2eFailure(f"after {what} the page moved: scroll {fact[:3]}, zoom "
                             f"{fact[3]}, offset {fact[4:6]}, selected {fact[6]!r}")

    def fingers(kind, points):
        driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": number} for number, (x, y) in enumerate(points)]})

    def gesture(start, step, moves=20):
        """Fingers down at start, moved by step (one per finger) each frame, lifted."""
        fingers("touchStart", start)
        for k in range(1, moves + 1):
            fingers("touchMove", [(x + dx * k, y + dy * k) for (x, y), (dx, dy) in
                                  zip(start, step)])
            time.sleep(0.016)
        fingers("touchEnd", [])

    for name, (x, y) in (("the margin", margin), ("the board", board)):
        for dy in (-15, 15):
            gesture([(x, y)], [(0, dy)])
            still(f"a swipe of {dy * 20} px on {name}")
        gesture([(x - 10, y - 10), (x + 10, y + 10)], [(-4, -4), (4, 4)])
        still(f"a pinch on {name}")
        for _ in range(2):
            fingers("touchStart", [(x, y)])
            fingers("touchEnd", [])
            time.sleep(0.08)
        still(f"a double tap on {name}")
    fingers("touchStart", [(margin[0], 280)])
    time.sleep(1.5)
    fingers("touchEnd", [])
    still("a long press on the invitation to turn")
    run.stays(run.opening, "swipes, pinches and taps off the marks")
    log("360x640@2: swipes, pinches, double taps and a long press left the page unscrolled "
        "and unzoomed; the board has the keyboard without a ring")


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


# Viewports (CSS width, height, device pixel ratio, touch screen) the page must
# fit: desktop windows, and phones and tablets both ways up.
VIEWPORTS = [(1280, 800, 1, False), (1440, 900, 2, False), (1280, 800, 1.5, False),
             (1920, 1080, 1, False), (640, 800, 1, False), (390, 844, 3, True),
             (844, 390, 3, True), (360, 640, 2, True), (640, 360, 2, True),
             (820, 1180, 2, True), (1180, 820, 2, True)]
INK = board_reader.BLACK
GREEN = board_reader.GREEN  # the board's background
# A point on the board's top grid line, in the first square.
TOP_LINE = (board_reader.BOARD_ORIGIN + HALF, board_reader.BOARD_ORIGIN)
# How much of the room a fitted window must take: a framed one with its
# margin, one without a frame the whole height (or width) the screen allows.
FRAMED_SHARE = 0.9
BARE_SHARE = 0.95


def edge(scale, x):
    return math.floor(x * scale + 0.5)


def inside(rect, view):
    left, top, right, bottom = rect
    return left >= 0 and top >= 0 and right <= view[0] and bottom <= view[1]


def fitted(run, width, height, ratio, touch, turned_from=None):
    """The window at this viewport, with no scroll: a framed one wholly inside the
    room above the controls and at least 90 % as large as fits; on a small or
    touch screen one without a frame, at least 95 % as tall (or, upright, as
    wide) as the screen allows for its client area. The canvas's backing store
    in device pixels, every grid line in the screenshot one device line or more,
    the New game control in view beside or below it, and upright on a phone the
    invitation to turn it."""
    name = f"{width}x{height}@{ratio:g}" + (f" (turned from {turned_from})" if turned_from else "")
    fact = run.page.js("""
        const canvas = document.getElementById(arguments[0]);
        const r = canvas.getBoundingClientRect();
        const f = canvas.closest(".w32-window");
        const rect = e => { const b = e.getBoundingClientRect();
                            return [b.left, b.top, b.right, b.bottom]; };
        const turn = document.querySelector(".turn");
        return {left: r.left, top: r.top, width: r.width, height: r.height,
                frame: rect(f), bare: f.classList.contains("w32-bare"),
                room: rect(document.getElementById("w32-desktop")),
                control: rect(document.getElementById("new-game")),
                turn: getComputedStyle(turn).display == "none" ? null : rect(turn),
                backing: [canvas.width, canvas.height],
                scroll: [window.scrollX, window.scrollY],
                view: [document.documentElement.clientWidth, window.innerHeight],
                ratio: window.devicePixelRatio, scale: Module.w32web.windows[1].scale};""", GAME)
    view = fact["view"]
    if fact["scroll"] != [0, 0] or not inside(fact["frame"], view):
        raise E2eFailure(f"{name}: the window's frame {fact['frame']} is not wholly inside the "
                         f"{view[0]} x {view[1]} viewport at scroll {fact['scroll']}")
    around = 2 * page_layout.margin(SOURCE)
    small = touch or view[0] < OUTER[0] + around or \
        view[1] < OUTER[1] + around + page_layout.CONTROLS_HEIGHT
    if fact["bare"] != small:
        raise E2eFailure(f"{name}: the window is {'without' if fact['bare'] else 'with'} its "
                         f"frame, want {'without' if small else 'with'}")
    if small:
        upright = view[1] > view[0]
        allowed = view[0] / CLIENT[0] if upright else min(view[1] / CLIENT[1],
                                                          view[0] / CLIENT[0])
        share = (fact["width"] / CLIENT[0] if upright else fact["height"] / CLIENT[1]) / allowed
        least = BARE_SHARE
    else:
        room_w = fact["room"][2] - fact["room"][0]
        room_h = fact["room"][3] - fact["room"][1]
        allowed = min(room_w / OUTER[0], room_h / OUTER[1])
        share = fact["width"] / CLIENT[0] / allowed
        least = FRAMED_SHARE
    if share < least:
        raise E2eFailure(f"{name}: the client area is {fact['width']:.1f} x "
                         f"{fact['height']:.1f} CSS pixels, {share:.1%} of what fits")
    control = fact["control"]
    canvas = [fact["left"], fact["top"], fact["left"] + fact["width"],
              fact["top"] + fact["height"]]
    apart = (control[0] >= canvas[2] or control[2] <= canvas[0] or control[1] >= canvas[3] or
             control[3] <= canvas[1])
    if not inside(control, view) or not apart or control[2] - control[0] < 24 or \
            control[3] - control[1] < 24:
        raise E2eFailure(f"{name}: the New game control at {control} is not a target of "
                         f"24 x 24 CSS px or more in view outside the canvas at {canvas}")
    phone = touch and view[1] > view[0] and view[0] < 600
    if phone != (fact["turn"] is not None) or (phone and not inside(fact["turn"], view)):
        raise E2eFailure(f"{name}: the invitation to turn the phone is at {fact['turn']}")
    scale = fact["scale"]
    want = [edge(scale, CLIENT[0]), edge(scale, CLIENT[1])]
    css_backing = [round(fact["width"] * ratio), round(fact["height"] * ratio)]
    if fact["backing"] != want or css_backing != want:
        raise E2eFailure(f"{name}: backing store {fact['backing']}, CSS size in device pixels "
                         f"{css_backing}, want {want} at scale {scale:g}")
    # The keyboard's ring may lie over the canvas of a window without a frame.
    run.page.js("document.activeElement.blur()")
    # The layer draws the next frame at the new scale: wait for it, then look.
    def drawn():
        picture = run.page.canvas_image(GAME)
        return picture if picture and picture.pixel(*(edge(scale, v) for v in TOP_LINE)) == INK \
            else None
    picture = run.page.wait(f"the board drawn at {name}", drawn)
    shot = run.page.screenshot(fact["left"], fact["top"], fact["width"], fact["height"])
    if (shot.width, shot.height) != tuple(want):
        raise E2eFailure(f"{name}: the screenshot of the canvas is {shot.width} x "
                         f"{shot.height} device pixels, want {want}")
    across = edge(scale, board_reader.BOARD_ORIGIN + HALF)  # the middle of the top row
    widths = []
    for k in range(layout.SQUARES_PER_SIDE + 1):
        at = edge(scale, board_reader.BOARD_ORIGIN + SQUARE * k)
        for vertical in (True, False):
            pixel = (lambda d: shot.pixel(d, across)) if vertical else \
                (lambda d: shot.pixel(across, d))
            inked = [d for d in range(at - 2, at + 5) if pixel(d) == INK]
            if not inked or inked[0] != at:
                shot.write_png(os.path.join(run.args.work_dir, f"fit-{width}x{height}.png"))
                truth = [d for d in range(at - 2, at + 5)
                         if (picture.pixel(d, across) if vertical else picture.pixel(across, d))
                         == INK]
                raise E2eFailure(f"{name} {fact}: grid line {k} ({'vertical' if vertical else 'across'})"
                                 f" is at device pixels {inked} of the screenshot, {truth} of the "
                                 f"backing store, want from {at}")
            widths.append(len(inked))
    if picture.data != shot.data:
        rows = [y for y in range(shot.height) if shot.row(y) != picture.row(y)]
        raise E2eFailure(f"{name}: {len(rows)} rows of the screenshot differ from the canvas's "
                         f"backing store (first {rows[:3]}): the browser resampled it")
    log(f"{name}: {'no frame' if fact['bare'] else 'framed'}, client {fact['width']:.1f} x "
        f"{fact['height']:.1f} CSS px ({share:.1%} of what fits), backing store {want[0]} x "
        f"{want[1]} at scale {scale:g}, {len(widths)} grid lines "
        f"{min(widths)}..{max(widths)} device px wide; New game at {[round(v) for v in control]}"
        + (f", the invitation to turn at {[round(v) for v in fact['turn']]}" if phone else ""))
    return scale


def tap_plays(run, scale, ratio, name):
    left, top = run.canvas_origin()
    x0, y0 = board_reader.square_origin(2, 4)
    cx = (edge(scale, x0 + HALF) + 0.5) / ratio
    cy = (edge(scale, y0 + HALF) + 0.5) / ratio
    point = {"x": left + cx, "y": top + cy}
    driver = run.page.driver
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart",
                                                        "touchPoints": [point]})
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def played():
        picture = run.page.canvas_image(GAME)
        if picture is None:
            return None
        client = picture.area_mean(*CLIENT) if scale != 1 else picture
        return run.reader.square(client, 2, 4) == "H"
    run.page.wait(f"the tap on (2, 4) at {name} to play there", played)
    log(f"{name}: a tap on (2, 4) played there")


def fit(run):
    run.reader.tolerant = True
    for width, height, ratio, touch in VIEWPORTS:
        run.page.set_viewport(width, height, ratio, mobile=touch)
        run.page.open()
        name = f"{width}x{height}@{ratio:g}"
        run.page.wait(f"the game's window at {name}",
                      lambda: run.page.js("return !!document.getElementById(arguments[0])", GAME))
        scale = fitted(run, width, height, ratio, touch)
        tap_plays(run, scale, ratio, name)
    # Turned: 844 x 390 to 390 x 844 at the same density, without a reload.
    run.page.set_viewport(844, 390, 3, mobile=True)
    run.page.open()
    run.page.wait("the game's window", lambda: run.page.js(
        "return !!document.getElementById(arguments[0])", GAME))
    fitted(run, 844, 390, 3, True)
    run.page.set_viewport(390, 844, 3, mobile=True)
    run.page.wait("the fit after turning", lambda: run.page.js(
        "return document.getElementById(arguments[0]).getBoundingClientRect().width < 390",
        GAME))
    scale = fitted(run, 390, 844, 3, True, turned_from="844x390@3")
    tap_plays(run, scale, 3, "390x844@3 after turning")


# Viewports a box meets while it is open, from the page's first one: phones
# both ways up, dense and large desktops, and back.
BOX_VIEWPORTS = [(390, 844, 3, True), (844, 390, 3, True), (360, 640, 2, True),
                 (1440, 900, 2, False), (1920, 1080, 1, False), (860, 540, 1, False)]


def box_fit(run):
    steps = expected.play(run.args.expected, expected.pass_game_clicks(run.args.expected))
    number = next((n for n, step in enumerate(steps) if step.passes), None)
    if number is None:
        raise E2eFailure("the searched click sequence has no pass notice")
    run.start()
    before = run.opening
    for step in steps[:number]:
        run.play_step(step, before, None)
        before = step.last_board()
    step = steps[number]
    run.click_square(*step.square)
    box = run.check_box(game_texts.PASS_NOTICE, f"the pass notice after {step.square}")
    first = run.image(box["id"])
    client = (first.width, first.height)  # drawn at 1x at the first viewport
    button = run.ok_button(box)
    for width, height, ratio, touch in BOX_VIEWPORTS:
        name = f"{width}x{height}@{ratio:g}"
        # Turning a phone keeps its density, so the box as it was would pass
        # for the refit: wait for the page to hear of the new viewport first.
        run.page.js("window.nekoflipResized = false; window.addEventListener('resize', "
                    "() => { window.nekoflipResized = true; }, {once: true});")
        run.page.set_viewport(width, height, ratio, mobile=touch)

        def refitted():
            fact = run.page.js("""
                const windows = Object.values(Module.w32web.windows);
                const game = windows.find(w => w.canvas.id == arguments[0]);
                const box = windows.find(w => w.canvas.id == arguments[1]);
                const g = game.frame.getBoundingClientRect();
                const b = box.frame.getBoundingClientRect();
                return {scale: game.scale, boxScale: box.scale,
                        backing: [box.canvas.width, box.canvas.height],
                        offset: [g.left + g.width / 2 - b.left - b.width / 2,
                                 g.top + g.height / 2 - b.top - b.height / 2],
                        frame: [b.left, b.top, b.right, b.bottom],
                        view: [document.documentElement.clientWidth, window.innerHeight],
                        ratio: window.devicePixelRatio, resized: window.nekoflipResized};""",
                               GAME, box["id"])
            want = [edge(fact["boxScale"], v) for v in client]
            ready = fact["resized"] and fact["ratio"] == ratio and fact["backing"] == want
            return fact if ready else None

        try:
            fact = run.page.wait(f"the box drawn again at {name}", refitted)
        except BrowserFailure as error:
            raise E2eFailure(f"{error}: the box was not drawn again at its new scale")
        scale = fact["boxScale"]
        left, top, right, bottom = fact["frame"]
        view_w, view_h = fact["view"]
        if left < 0 or top < 0 or right > view_w or bottom > view_h:
            raise E2eFailure(f"{name}: the box's frame {fact['frame']} is not wholly inside "
                             f"the {view_w} x {view_h} viewport")
        # At its owner's scale or larger: never smaller than at 100 % where it fits.
        fits = (right - left) >= view_w - 16.5
        if scale < fact["scale"] - 1e-9 or (scale < ratio * 0.999 and not fits):
            raise E2eFailure(f"{name}: the box is at scale {scale:g}, its owner at "
                             f"{fact['scale']:g}, the device pixel ratio {ratio:g}")
        against_edge = min(left, top, view_w - right, view_h - bottom) < 1
        if max(abs(v) for v in fact["offset"]) > 1 and not against_edge:
            raise E2eFailure(f"{name}: the box is {fact['offset']} CSS pixels off the game "
                             f"window's centre")
        # Drawn anew, not stretched: its OK button at the scaled place.
        shown = run.ok_button(box)
        placed = (edge(scale, button[0]), edge(scale, button[1]),
                  edge(scale, button[0] + button[2]) - edge(scale, button[0]),
                  edge(scale, button[1] + button[3]) - edge(scale, button[1]))
        if any(abs(a - b) > 1 for a, b in zip(shown, placed)):
            raise E2eFailure(f"{name}: the box's OK button is at {shown} device pixels, want "
                             f"{placed} (its {button} at 1x, scaled by {scale:g})")
        _, css = run.check_box_drawn(box, name)
        # The board stays in view under the box, drawn again at the game's new scale.
        game_scale = fact["scale"]
        board = run.page.wait(f"the board under the box at {name}", lambda: (
            lambda picture: picture if picture and (picture.width, picture.height) == (
                edge(game_scale, CLIENT[0]), edge(game_scale, CLIENT[1])) else None)(
                    run.image()))
        line = [edge(game_scale, v) for v in TOP_LINE]
        if board.pixel(*line) != INK or \
                board.pixel(edge(game_scale, 10), edge(game_scale, 10)) != GREEN:
            board.write_png(os.path.join(run.args.work_dir, "under-box.png"))
            raise E2eFailure(f"{name}: under the box the game's window does not show the "
                             f"board: {board.pixel(*line)}"
                             f" {board.pixel(edge(game_scale, 10), edge(game_scale, 10))}")
        log(f"{name}: the box at scale {scale:g} (its owner at {fact['scale']:g}), "
            f"{fact['backing'][0]} x {fact['backing'][1]} device px, "
            f"{'against the edge' if against_edge else 'centred'} within "
            f"{max(map(abs, fact['offset'])):.2f} CSS px, OK button {css[2]:.1f} x "
            f"{css[3]:.1f} CSS px")
    if run.image(box["id"]).data != first.data:
        raise E2eFailure("back at the first viewport the box's picture differs from the one "
                         "it first showed")
    run.key(Keys.ENTER)
    run.wait_box_gone(box, "the pass notice to close on Enter")
    if len(step.passes) > 1 or step.result:
        run.wait_box("the box that follows the pass notice")
    else:
        run.wait_board(step.passes[0], {before, step.pending, step.reply, step.passes[0]},
                       f"the extra move after {step.square}")
    log("back at 860x540@1 the box shows its first picture again; Enter closed it")


# What a player must never be shown.
DEVELOPER_TEXT = ("ASSERTIONS", "Aborted(", "RuntimeError", "TypeError", "wasm", "fetch",
                  "undefined")
FAILURE_BOUND = 10  # seconds within which a failure is said


def failure_message(page, what):
    """Waits for the page's plain failure message; returns it with the seconds it took."""
    began = time.monotonic()
    try:
        said = page.wait(f"the message that {what}", lambda: page.js("""
            const status = document.getElementById("status");
            const link = status && status.querySelector("a");
            return status && status.classList.contains("failed") && link
                ? [status.textContent, link.textContent, performance.now()] : null;"""),
            timeout=FAILURE_BOUND)
    except BrowserFailure as error:
        raise E2eFailure(f"{error}; the page reads "
                         f"{page.js('return document.body.innerText')!r}")
    text, link, at = said
    if link != "Reload" or any(word in text for word in DEVELOPER_TEXT):
        raise E2eFailure(f"when {what} the page says {text!r} with the link {link!r}")
    if "Loading" in page.js("return document.body.innerText"):
        raise E2eFailure(f"when {what} the page still says it is loading")
    check_in_view(page, "#status", f"when {what} the message")
    return text, at, time.monotonic() - began


def check_in_view(page, selector, what):
    """The element's box lies wholly in the first screen, the page not scrolled."""
    box, view = page.js("""
        const r = document.querySelector(arguments[0]).getBoundingClientRect();
        return [[r.left, r.top, r.right, r.bottom],
                [document.documentElement.clientWidth, window.innerHeight,
                 window.scrollX, window.scrollY]];""", selector)
    if box[2] - box[0] < 1 or not inside(box, view) or view[2:] != [0, 0]:
        raise E2eFailure(f"{what} is at {box}, not in the {view[0]} x {view[1]} viewport "
                         f"(scrolled to {view[2:]})")


def failures(run):
    """Each way the game cannot start or stops, in a fresh browser each (a service
    worker from an earlier load would answer in place of the network)."""
    run.page.close()
    work = os.path.join(run.args.work_dir, "failures")
    shutil.rmtree(work, ignore_errors=True)
    without_wasm = os.path.join(work, "without-wasm")
    shutil.copytree(run.args.site, without_wasm)
    os.remove(os.path.join(without_wasm, "nekoflip.wasm"))

    def blocked(pattern):
        def prepare(page):
            page.driver.execute_cdp_cmd("Network.enable", {})
            page.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": [pattern]})
        return prepare

    def no_webassembly(page):
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": "delete window.WebAssembly;"})

    cases = [("the .wasm is blocked", run.args.site, blocked("*nekoflip.wasm")),
             ("the .wasm answers 404", without_wasm, None),
             ("nekoflip.js is blocked", run.args.site, blocked("*nekoflip.js")),
             ("the browser has no WebAssembly", run.args.site, no_webassembly)]
    # The first case on a desktop and on a phone upright as well.
    screens = {0: [(860, 540, 1, False), (1280, 800, 1, False), (390, 844, 3, True)]}
    for number, (what, site, prepare) in enumerate(cases):
        for width, height, ratio, touch in screens.get(number, [(860, 540, 1, False)]):
            page = Page(site)
            try:
                page.set_viewport(width, height, ratio, mobile=touch)
                if prepare:
                    prepare(page)
                page.open()
                text, at, _ = failure_message(page, what)
                log(f"{what}, {width}x{height}@{ratio:g}: {text!r} at {at:.0f} ms after "
                    f"navigation, in view")
            finally:
                page.close()

    # A fault in the running program: a present that throws.
    page = Page(run.args.site)
    try:
        run.page = page
        run.start()
        # The canvas refuses the next picture, from inside the running program.
        page.js("""document.getElementById(arguments[0]).getContext("2d").putImageData =
                       () => { throw new Error("a fault in the drawing"); };""", GAME)
        began = time.monotonic()
        run.click_square(*expected.first_marked_game(run.args.expected)[0].square)
        text, _, _ = failure_message(page, "the program stops")
        log(f"a fault while running: {text!r} {time.monotonic() - began:.2f} s after the click")
    finally:
        page.close()

    # JavaScript turned off: the notice alone, without the loading line.
    page = Page(run.args.site, javascript=False)
    try:
        page.open()
        shown = page.driver.find_element("tag name", "body").text
        if "JavaScript" not in shown or "Reload" not in shown or "Loading" in shown:
            raise E2eFailure(f"with JavaScript off the page reads {shown!r}")
        check_in_view(page, ".status.failed", "with JavaScript off the notice")
        log(f"JavaScript off: {shown.splitlines()[1]!r}")
    finally:
        page.close()
    run.page = Page(run.args.site)  # for close()


def hidden(run):
    """While the page is hidden the game sets no timer; a reply due meanwhile comes
    when it shows again."""
    run.page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.nekoflipTimers = [];
        const setTimer = window.setTimeout;
        window.setTimeout = function (callback, ms) {
            window.nekoflipTimers.push([performance.now(), document.hidden]);
            return setTimer.apply(this, arguments);
        };
        window.nekoflipHidden = false;
        Object.defineProperty(document, "hidden", {get: () => window.nekoflipHidden});
        window.nekoflipShow = (shown) => {
            window.nekoflipHidden = !shown;
            document.dispatchEvent(new Event("visibilitychange"));
        };"""})
    step = expected.first_marked_game(run.args.expected)[0]
    run.start()
    shown_rate = run.page.js("""
        const t = window.nekoflipTimers;
        const recent = t.filter(([at]) => at > performance.now() - 1000);
        return recent.length;""")
    run.page.js("window.nekoflipShow(false)")
    began = run.page.js("return performance.now()")
    run.click_square(*step.square)
    time.sleep(2)
    run.stays(step.pending, "while the page is hidden")
    ended = run.page.js("return performance.now()")
    timers = run.page.js("return window.nekoflipTimers.filter(([at]) => at > arguments[0])"
                         ".length", began)
    seconds = (ended - began) / 1000
    if timers > seconds:
        raise E2eFailure(f"{timers} timers in {seconds:.1f} s while hidden, want at most 1 a "
                         f"second")
    run.page.js("window.nekoflipShow(true)")
    run.wait_board(step.reply, {step.pending}, "the reply once the page shows")
    log(f"shown: {shown_rate} timers a second; hidden: {timers} in {seconds:.1f} s, the "
        f"reply waited; shown again, the reply came")


def viewport(text):
    found = re.fullmatch(r"(\d+)x(\d+)@([\d.]+)", text)
    if not found:
        raise argparse.ArgumentTypeError(f"{text!r} is not WIDTHxHEIGHT@RATIO")
    return int(found.group(1)), int(found.group(2)), float(found.group(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command",
                        choices=["opening", "first-moves", "tap", "whole-game", "touch-game",
                                 "stays-put", "parity",
                                 "fit", "box-fit", "failures", "hidden"])
    parser.add_argument("--browser", choices=["chromium", "firefox", "webkit"],
                        default="chromium")
    parser.add_argument("--game", choices=["first", "pass"], default="first")
    parser.add_argument("--viewport", type=viewport, default=(390, 844, 3),
                        help="the touch screen of touch-game, WIDTHxHEIGHT@RATIO in CSS px")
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
    stale = refuse_stale(args.site)
    if stale is not None:
        return stale
    # The browsers' profiles go to the test's own folder, not the system's.
    tempfile.tempdir = args.work_dir
    commands = {"opening": opening, "first-moves": first_moves, "tap": tap,
                "whole-game": lambda run: whole_game(run, args.game),
                "touch-game": lambda run: touch_game(run, args.viewport),
                "stays-put": stays_put, "parity": parity,
                "fit": fit, "box-fit": box_fit, "failures": failures,
                "hidden": hidden}
    return run_scenario(Run(args), commands[args.command])


def run_scenario(run, scenario_of_run):
    """Plays one scenario on the run's page; the exit code, with what went wrong."""
    try:
        scenario_of_run(run)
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
