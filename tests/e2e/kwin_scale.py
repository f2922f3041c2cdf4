#!/usr/bin/env python3
"""The layer's own Wayland client at output scales of 125 %, 150 % and 200 %
under a headless KWin, which tells each surface its scale through
wp_fractional_scale_v1:

  kwin_scale.py first-moves --scale 1.5 ...   buffers, grid lines, moves, Escape, a resize, close
  kwin_scale.py whole-game --scale 1.25 ...   a whole game with a pass notice and its boxes

The window must be drawn at the output's own resolution, not enlarged by
KWin: from the game's protocol log (WAYLAND_DEBUG=client), its last picture
is a buffer of its client size times the scale (rounded half away from
zero), with buffer scale 1 and the client size as its viewport's destination
(at 200 %, buffer scale 2 and no destination); on the screen the board's
grid lines sit each on the device pixel of its client line, round(scale)
device pixels wide, with no blended grey. Each click goes to one of a
square's outermost client pixels, at the whole logical pixel there (KWin's
fake input has no fractions) that lies furthest into its device pixel, and
must land on the square the expected program says. Made 901 x 503 by KWin,
the window is drawn at that size the same way, the class background beyond
the game's picture on every device pixel. Every box of the whole game is a
window of its own drawn at the scale the same way, centred on the game
window and above it after a click on the game window, which keeps its
picture beside the box.
"""

import argparse
import math
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board_reader  # noqa: E402
import e2e_game  # noqa: E402
import expected  # noqa: E402
import kwin_session  # noqa: E402
import layout  # noqa: E402
import scenario  # noqa: E402
from game_driver import (CLIENT_SIZE, COMMON_CLIENT, STEP_TIMEOUT, WINDOW_NAME, Game,  # noqa: E402
                         edge)
from wayland_session import Unavailable  # noqa: E402
from x_session import E2eFailure, Processes, wait_for  # noqa: E402

log = e2e_game.log
SQUARE = board_reader.SQUARE


class ProtocolLog:
    """What the game's WAYLAND_DEBUG lines say of the pictures its surfaces show."""

    def __init__(self, path):
        self.path = path

    def surfaces(self):
        """Per wl_surface of an xdg_toplevel, in the order they were made: its
        toplevel's parent (None for the game window), the preferred scale the
        compositor told it (in 120ths), and its last committed picture as
        (buffer width, buffer height, buffer scale, viewport destination)."""
        with open(self.path, errors="replace") as f:
            lines = f.read().splitlines()
        buffers = {}  # wl_buffer -> (width, height), as last made
        of_xdg = {}  # xdg_surface -> wl_surface
        toplevels = {}  # xdg_toplevel -> wl_surface
        viewports = {}  # wp_viewport -> wl_surface
        fractions = {}  # wp_fractional_scale_v1 -> wl_surface
        state = {}  # wl_surface -> what it has been told
        order = []
        for line in lines:
            if found := re.search(r"-> wl_shm_pool@\d+\.create_buffer\(new id (wl_buffer@\d+), "
                                  r"\d+, (\d+), (\d+),", line):
                buffers[found.group(1)] = (int(found.group(2)), int(found.group(3)))
            elif found := re.search(r"-> xdg_wm_base@\d+\.get_xdg_surface\(new id "
                                    r"(xdg_surface@\d+), (wl_surface@\d+)\)", line):
                of_xdg[found.group(1)] = found.group(2)
                state[found.group(2)] = {"parent": None, "scale": None, "attached": None,
                                         "buffer_scale": 1, "destination": None,
                                         "pending": None, "shown": None}
                order.append(found.group(2))
            elif found := re.search(r"-> (xdg_surface@\d+)\.get_toplevel\(new id "
                                    r"(xdg_toplevel@\d+)\)", line):
                toplevels[found.group(2)] = of_xdg.get(found.group(1))
            elif found := re.search(r"-> (xdg_toplevel@\d+)\.set_parent\((xdg_toplevel@\d+)\)",
                                    line):
                if toplevels.get(found.group(1)) in state:
                    state[toplevels[found.group(1)]]["parent"] = toplevels.get(found.group(2))
            elif found := re.search(r"-> wp_viewporter@\d+\.get_viewport\(new id "
                                    r"(wp_viewport@\d+), (wl_surface@\d+)\)", line):
                viewports[found.group(1)] = found.group(2)
            elif found := re.search(r"-> wp_fractional_scale_manager_v1@\d+\.get_fractional_"
                                    r"scale\(new id (wp_fractional_scale_v1@\d+), "
                                    r"(wl_surface@\d+)\)", line):
                fractions[found.group(1)] = found.group(2)
            elif found := re.search(r"(wp_fractional_scale_v1@\d+)\.preferred_scale\((\d+)\)",
                                    line):
                if fractions.get(found.group(1)) in state:
                    state[fractions[found.group(1)]]["scale"] = int(found.group(2))
            elif found := re.search(r"-> (wp_viewport@\d+)\.set_destination\((-?\d+), (-?\d+)\)",
                                    line):
                if viewports.get(found.group(1)) in state:
                    destination = (int(found.group(2)), int(found.group(3)))
                    state[viewports[found.group(1)]]["destination"] = (
                        None if destination == (-1, -1) else destination)  # -1: unset
            elif found := re.search(r"-> (wl_surface@\d+)\.set_buffer_scale\((\d+)\)", line):
                if found.group(1) in state:
                    state[found.group(1)]["buffer_scale"] = int(found.group(2))
            elif found := re.search(r"-> (wl_surface@\d+)\.attach\((wl_buffer@\d+|nil)", line):
                if found.group(1) in state:
                    state[found.group(1)]["pending"] = buffers.get(found.group(2))
            elif found := re.search(r"-> (wl_surface@\d+)\.commit\(\)", line):
                surface = state.get(found.group(1))
                if surface is not None and surface["pending"] is not None:
                    surface["shown"] = surface["pending"] + (surface["buffer_scale"],
                                                             surface["destination"])
                    surface["pending"] = None
        return [(state[s]["parent"], state[s]["scale"], state[s]["shown"]) for s in order]


def wanted_picture(scale, logical):
    """(buffer width, height, buffer scale, viewport destination) of a surface of
    this logical size drawn at the scale: an integer scale through the buffer
    scale, any other through the viewport, with a buffer of the logical size
    times the scale rounded half away from zero."""
    if scale == int(scale):
        return (logical[0] * int(scale), logical[1] * int(scale), int(scale), None)
    return (edge(scale, logical[0]), edge(scale, logical[1]), 1, tuple(logical))


class KWinGame(Game):
    """The game as KWin shows it: where a window edge falls halfway between two
    device pixels, its last device row or column is cut off, so the pictures
    read are of the client pixels whose device pixels are all on the screen."""

    def shown_client(self):
        def whole(limit, shown):
            return max(c for c in range(limit + 1) if edge(self.scale, c) <= shown)

        return whole(COMMON_CLIENT[0], self.size[0]), whole(COMMON_CLIENT[1], self.size[1])

    def device_image(self, screen=None):
        screen = screen or self.session.screenshot()
        width, height = self.shown_client()
        return screen.crop(*self.origin, edge(self.scale, width), edge(self.scale, height))

    def client_image(self, screen=None):
        return self.device_image(screen).area_mean(*self.shown_client())

    # KWin's fake input puts the pointer on whole logical pixels, the window's
    # units: at a scale such as 1.25 not every client pixel has one (client
    # pixel 3 spans device pixel 4 alone, and logical pixels 3 and 4 fall on
    # device pixels 3 and 5). A click goes to a logical pixel of the client
    # pixel asked for, or of the nearest one towards `inward` that has one.

    def _logical_in(self, client, origin, inward):
        """A whole logical position (on the screen) over client pixel `client`
        of a window at logical `origin`, the client pixel moved towards
        `inward` (+1 or -1) until one has a logical pixel; and that client pixel."""
        s = self.scale
        for step in range(4):
            c = client + inward * step
            # Logical units are client pixels: the candidates are near c. Of
            # them the one furthest into its device pixel, where a rounding
            # of the position instead of its floor would take the next one.
            found = [(((unit - origin) * s) % 1, unit)
                     for unit in range(math.floor(c + origin) - 1, math.ceil(c + 1 + origin) + 1)
                     if edge(s, c) <= math.floor((unit - origin) * s) < edge(s, c + 1)]
            if found:
                return max(found)[1], c
        raise E2eFailure(f"no whole logical pixel falls on client pixel {client} or the "
                         f"3 beyond it at scale {s:g}")

    def click_client(self, x, y, inward=(1, 1)):
        info = self.session.window_info(self.window)
        (lx, cx), (ly, cy) = (self._logical_in(x, info["x"], inward[0]),
                              self._logical_in(y, info["y"], inward[1]))
        self.clicked = (cx, cy)
        self.session.click_logical(lx, ly)

    # A square's outermost clickable client pixels, one corner a click in
    # turn: a click taken one device pixel off at the scale lands on the next
    # square, or on none the game takes.
    CORNERS = ((0, 0), (SQUARE - 1, SQUARE - 1), (0, SQUARE - 1), (SQUARE - 1, 0))
    clicks = 0

    def click_square(self, row, column):
        x0, y0 = board_reader.square_origin(row, column)
        dx, dy = self.CORNERS[self.clicks % len(self.CORNERS)]
        self.clicks += 1
        self.click_client(x0 + dx, y0 + dy, (1 if dx == 0 else -1, 1 if dy == 0 else -1))
        log(f"  click on {row, column} at client pixel {self.clicked}")


class Run:
    def __init__(self, args):
        self.args = args
        self.processes = Processes()
        self.reader = board_reader.BoardReader.from_files(args.human_bmp, args.computer_bmp)
        self.reader.tolerant = True
        self.opening = expected.opening(args.expected)
        self.shots = os.path.join(args.work_dir, "shots")
        self.protocol = None

    def start_game(self):
        scale = self.args.scale
        session = kwin_session.KWinSession(self.processes, self.args.work_dir,
                                           self.args.input_tool, self.args.capture_tool,
                                           self.args.linux_exe, scale)
        game = KWinGame(session, "linux", session.program(self.args.linux_exe), self.reader, None,
                    shots_dir=self.shots, scale=scale)
        game.env["WAYLAND_DEBUG"] = "client"
        log_path = os.path.join(session.runtime, "protocol.log")
        self.protocol = ProtocolLog(log_path)
        game.stderr_file = open(log_path, "w")
        game.start()
        info = session.window_info(game.window)
        logical = (round(info["width"]), round(info["height"]))
        if logical != CLIENT_SIZE["linux"]:
            raise E2eFailure(f"the game window is {logical} in KWin's units, want the client "
                             f"size {CLIENT_SIZE['linux']}")
        if self.args.app_id and info.get("desktopFile") != self.args.app_id:
            raise E2eFailure(f"KWin matches the game window with the desktop entry "
                             f"{info.get('desktopFile')!r}, want {self.args.app_id!r}")
        log(f"window {game.window} at {game.origin}, {game.size[0]} x {game.size[1]} device "
            f"pixels for {logical[0]} x {logical[1]} at output scale {scale:g} under KWin")
        return game

    def wait_picture(self, what, scale, logical, box=False):
        """Waits until the game window's surface (the last box's with `box`) was
        told the scale and shows its last picture drawn at it; returns that
        picture. The first pictures may go out before the compositor tells
        the scale."""
        want = (round(scale * 120), wanted_picture(scale, logical))
        seen = []

        def drawn_at_scale():
            surfaces = [s for s in self.protocol.surfaces() if (s[0] is not None) == box]
            if surfaces:
                last = surfaces[-1 if box else 0][1:]
                if not seen or seen[-1] != last:
                    seen.append(last)
            return seen and seen[-1] == want

        try:
            wait_for(f"{what}: its picture at the output's scale", drawn_at_scale, STEP_TIMEOUT)
        except E2eFailure as failure:
            raise E2eFailure(f"{failure}\n  want (preferred scale in 120ths, (buffer width, "
                             f"height, buffer scale, viewport destination)) {want}\n  seen "
                             + "\n       ".join(str(s) for s in seen)) from None
        return want[1]

    def check_window_picture(self, game):
        shown = self.wait_picture("the game window", game.scale, CLIENT_SIZE["linux"])
        told = round(game.scale * 120)
        if any(not 0 <= b - g <= 1 for g, b in zip(game.size, shown[:2])):
            raise E2eFailure(f"KWin shows the game window on {game.size} device pixels, "
                             f"which its {shown[:2]} buffer does not fill one to one")
        log(f"the game window: preferred scale {told}/120, a {shown[0]} x {shown[1]} buffer "
            f"at buffer scale {shown[2]}, viewport destination {shown[3]}")

    def answer(self, game):
        def answer(kind, step, announced):
            what = f"the {'pass notice' if kind == 'pass' else 'result box'} after {step.square}"
            box = game.wait_box(what)
            self.check_box(game, box, what, announced)
            geometry = game.dismiss_box(box)
            log(f"  {what}: {geometry[2]} x {geometry[3]} device pixels, closed with Enter")

        return answer

    def check_box(self, game, box, what, announced):
        """A box of its own at the scale, centred over the game window and above
        it, while the game window keeps its picture beside it."""
        session = game.session
        info = session.window_info(box)
        logical = (round(info["width"]), round(info["height"]))

        shown = self.wait_picture(f"{what}, the box", game.scale, logical, box=True)
        told = round(game.scale * 120)
        bx, by, bw, bh = session.window_geometry(box)
        gx, gy, gw, gh = session.window_geometry(game.window)
        slack = 2 * math.ceil(game.scale)
        if abs((2 * bx + bw) - (2 * gx + gw)) > slack or abs((2 * by + bh) - (2 * gy + gh)) > slack:
            raise E2eFailure(f"{what}: the box {bx, by, bw, bh} is not centred on the game "
                             f"window {gx, gy, gw, gh}")

        def box_still_up():
            if box not in session.visible_windows(WINDOW_NAME):
                raise E2eFailure(f"{what}: the box closed after a click on the game window")

        def box_on_top():
            box_still_up()
            return session.screenshot().pixel(bx + 4, by + bh - 4) == e2e_game.BOX_STRIP

        # A click on the game window beside the board: taken by nobody, and the box stays up.
        game.click_client(5, 5)
        wait_for(f"{what}: the box above the game window after a click on the game window",
                 box_on_top, STEP_TIMEOUT)
        x0, y0 = game.origin
        s = game.scale
        covered = (math.floor((bx - x0) / s), math.floor((by - y0) / s),
                   math.ceil((bx - x0 + bw) / s), math.ceil((by - y0 + bh) / s))
        hidden = hidden_squares(covered)
        want = masked(announced, hidden)
        seen = []

        def shows_announced():
            box_still_up()
            image = game.client_image()
            board = masked(game.reader.board(image), hidden)
            if not seen or seen[-1] != board:
                seen.append(board)
            return image if board == want else None

        try:
            image = wait_for(f"{what}: the game window beside the box to show the announced "
                             f"position", shows_announced, STEP_TIMEOUT)
        except E2eFailure as failure:
            game.save(game.client_image(), "beside-box")
            raise E2eFailure(f"{failure}\n  want {want}\n  seen " +
                             "\n       ".join(seen)) from None
        e2e_game.check_background(image, f"{what}, beside the box", skip=[covered], scale=s)
        log(f"  {what}: a window of its own, preferred scale {told}/120, a {shown[0]} x "
            f"{shown[1]} buffer for {logical[0]} x {logical[1]}, centred on the game window "
            f"and above it; beside it the game window shows {want} ('-' under the box)")


def hidden_squares(covered):
    """The board's squares that a (left, top, right, bottom) client rectangle reaches into."""
    left, top, right, bottom = covered
    size = board_reader.SQUARE
    return {(row, column) for row in range(8) for column in range(8)
            for x, y in [board_reader.square_origin(row, column)]
            if x < right and left < x + size and y < bottom and top < y + size}


def masked(board, hidden):
    """The board with the hidden squares written '-'."""
    rows = [list(row) for row in board.split("/")]
    for row, column in hidden:
        rows[row][column] = "-"
    return "/".join("".join(row) for row in rows)


RESIZED = (901, 503)  # odd sizes: both round half away from zero at 1.5


def check_resized(run, game, board):
    """Made larger by KWin, as by a drag of its border, the window takes the new
    size, drawn at the scale: the buffer the new size times the scale, the
    game's picture at the top left and the class background beyond it on
    every device pixel, and the board as it was."""
    session = game.session
    session.move_resize_window(game.window, 100, 100, *RESIZED)

    shown = run.wait_picture(f"the game window made {RESIZED}", game.scale, RESIZED)
    x0, y0, width, height = session.window_geometry(game.window)
    game.origin, game.size = (x0, y0), (width, height)
    picture = tuple(edge(game.scale, v) for v in layout.BACK_BUFFER_SIZE)
    gray = bytes(e2e_game.CLASS_BACKGROUND)

    def background_beyond():
        screen = session.screenshot()
        for y in range(height):
            start = picture[0] if y < picture[1] else 0
            row = screen.row(y0 + y, x0 + start, x0 + width)
            if row != gray * (width - start):
                bad = start + next(x for x in range(width - start)
                                   if row[x * 3:x * 3 + 3] != gray)
                return (bad, y, tuple(row[(bad - start) * 3:(bad - start) * 3 + 3]))
        return None

    def filled():
        return background_beyond() is None

    try:
        wait_for("the class background beyond the picture", filled, STEP_TIMEOUT)
    except E2eFailure:
        bad = background_beyond()
        game.save(session.screenshot(), "resized")
        raise E2eFailure(f"device pixel {bad[:2]} of the resized {width} x {height} window, "
                         f"beyond the {picture[0]} x {picture[1]} picture, is {bad[2]}, want "
                         f"the class background {e2e_game.CLASS_BACKGROUND}") from None
    wait_for("the board as it was in the resized window",
             lambda: game.reader.board(game.client_image()) == board, STEP_TIMEOUT)
    log(f"resized to {RESIZED[0]} x {RESIZED[1]}: a {shown[0]} x {shown[1]} buffer, the class "
        f"background beyond the {picture[0]} x {picture[1]} picture on every device pixel")


def first_moves(run):
    game = run.start_game()
    run.check_window_picture(game)
    image = game.wait_board(run.opening, {e2e_game.BEFORE_FIRST_FRAME}, "the opening position")
    game.save(image, "opening")
    log(f"opening position shown: {run.opening}")
    e2e_game.check_score(image, "linux", (2, 2), game)
    e2e_game.check_background(image, "linux", scale=game.scale)
    e2e_game.check_grid_lines(game)
    steps = expected.first_marked_game(run.args.expected)[:4]

    def after(number, step):
        log(f"click {step.square} answered: {step.reply}")

    scenario.first_moves(game, steps, run.opening, after)
    log("Escape brought back the opening position; the new game answers the first click "
        "as before")
    check_resized(run, game, steps[0].last_board())
    scenario.play_step(game, steps[1], steps[0].last_board(), scenario.no_box)
    log(f"click {steps[1].square} in the resized window answered: {steps[1].reply}")
    code = game.close()
    if code != 0:
        raise E2eFailure(f"the game ended with exit code {code} after its window was closed, "
                         f"want 0")


def whole_game(run):
    steps = scenario.game_steps(run.args.expected, "pass")
    log(f"{len(steps)} clicks, {sum(len(s.passes) for s in steps)} pass notices, result "
        f"{steps[-1].result}")
    game = run.start_game()
    run.check_window_picture(game)
    game.wait_board(run.opening, {e2e_game.BEFORE_FIRST_FRAME}, "the opening position")
    boxes = scenario.play_game(game, steps, run.opening, run.answer(game))
    log(f"played {len(steps)} clicks and answered {boxes} boxes; the new game is on the board")
    code = game.close()
    if code != 0:
        raise E2eFailure(f"exit code {code} after closing, want 0")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["first-moves", "whole-game"])
    parser.add_argument("--scale", type=float, required=True, help="KWin's output scale")
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--input-tool", required=True, help="the kwin_input program")
    parser.add_argument("--capture-tool", required=True, help="the kwin_capture program")
    parser.add_argument("--app-id", help="the desktop entry's id, which KWin must match")
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)
    began = time.monotonic()
    run = Run(args)
    try:
        if args.command == "first-moves":
            first_moves(run)
        else:
            whole_game(run)
    except Unavailable as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return 77
    except E2eFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        return 1
    finally:
        run.processes.stop_all()
    log(f"passed in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
