#!/usr/bin/env python3
"""End-to-end runs of the game binaries in a private Xvfb display.

  e2e_game.py first-moves --target linux|windows ...  opening, a few moves, Escape, close
  e2e_game.py whole-game --target ... --game first|pass  complete games with their boxes
  e2e_game.py parity ...                                 both builds, pixel by pixel

--window-manager openbox|xfwm4|metacity runs the display with that window
manager; without it there is none. On the Linux build every message box is
checked as a player meets it: owned by the game window, a modal dialog, above
the game window after a click on it and after the game window is raised, and,
moved aside, over a game window that shows the position the box announces.

--wayland sway runs the Linux build as a native Wayland client of a headless
sway (no X server at all): every box must float over the game window's
middle while the game window keeps its picture, and the game's standard
error must stay free of xkbcommon's complaints. --name-driver also sets
SDL_VIDEODRIVER=wayland; without it the game must find Wayland itself.
--output-scale N gives sway's output that scale: the game window must have
its client area in that many device pixels per client pixel, drawn anew at
them, and take clicks there. --xwayland turns sway's Xwayland on and sets
DISPLAY for the game beside WAYLAND_DISPLAY, as a desktop session does; the
game must still be a native (xdg_shell) window. --backend wayland asks for
the layer's own Wayland client by name (WIN32_LAYER_BACKEND).

--wayland mutter-xwayland runs it as an X client of the Xwayland of a
headless mutter, with the same checks as under an X window manager.

--desktop-scale GDK_SCALE=N, Xft.dpi=D or Xft/DPI=D sets up a scaled desktop
(the variable for the game, the X resource database, or an XSETTINGS
manager): the window must be that much larger (or as large as fits the
screen, --screen WxH), drawn anew at that scale rather than as enlarged
pixels, and take clicks in each client pixel's scaled span.
"""

import argparse
import math
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import board_reader  # noqa: E402
import expected  # noqa: E402
import layout  # noqa: E402
import scenario  # noqa: E402
from game_driver import (CLIENT_SIZE, COMMON_CLIENT, STEP_TIMEOUT, Game,  # noqa: E402
                         edge, ensure_wine_prefix, scale_of_client)
from x_session import WINDOW_MANAGERS, E2eFailure, Processes, XSession, wait_for  # noqa: E402
import wayland_session  # noqa: E402
import xwayland_session  # noqa: E402

BEFORE_FIRST_FRAME = "/".join(["?" * 8] * 8)


def log(message):
    print(message, flush=True)


class Run:
    def __init__(self, args):
        self.args = args
        self.processes = Processes()
        self.reader = board_reader.BoardReader.from_files(args.human_bmp, args.computer_bmp)
        self.opening = expected.opening(args.expected)
        self.shots = os.path.join(args.work_dir, "shots")
        self.pass_box_sizes = []
        self.result_box_sizes = []
        self.stderr_path = None  # the game's standard error, on Wayland

    def exe(self, target):
        return self.args.linux_exe if target == "linux" else self.args.windows_exe

    def start_game(self, target):
        prefix = None
        if target == "windows":
            prefix = os.path.join(self.args.work_dir, "wineprefix")
            took = ensure_wine_prefix(prefix, os.environ)
            if took:
                log(f"created the Wine prefix {prefix} in {took:.1f} s")
        setting = self.args.desktop_scale
        size = {}
        if self.args.screen:
            width, _, height = self.args.screen.partition("x")
            size = {"width": int(width), "height": int(height)}
        elif setting:
            size = {"width": 2000, "height": 1200}  # room for the enlarged window
        if self.args.wayland == "sway":
            return self.start_wayland_game(target)
        if self.args.wayland == "mutter-xwayland":
            session = xwayland_session.MutterXwaylandSession(self.processes, self.args.work_dir)
        else:
            session = XSession(self.processes, window_manager=self.args.window_manager, **size)
        name, _, value = (setting or "").partition("=")
        if name == "Xft.dpi":
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {value}\n", text=True,
                           env=session.env, check=True, timeout=30)
        if name == "Xft/DPI":
            # A settings manager, as a desktop runs one, and a resource that disagrees:
            # the manager's setting wins.
            manager = self.processes.start([self.args.probe, "xsettings", value],
                                           env=session.env, stdout=subprocess.PIPE, text=True)
            if manager.stdout.readline().strip() != "ready":
                raise E2eFailure("the XSETTINGS manager did not start")
            subprocess.run(["xrdb", "-nocpp", "-merge"], input="Xft.dpi: 96\n", text=True,
                           env=session.env, check=True, timeout=30)
        asked = 1
        if setting:
            asked = int(value) if name == "GDK_SCALE" else int(value) / 96  # Xft.dpi, Xft/DPI
        game = Game(session, target, self.exe(target), self.reader, self.args.probe,
                    prefix=prefix, shots_dir=self.shots, scale=1)
        if name == "GDK_SCALE":
            game.env["GDK_SCALE"] = value
        began = time.monotonic()
        game.start()
        log(f"{target}: window {game.window} at {game.origin}, client {game.size[0]} x "
            f"{game.size[1]}, up after {time.monotonic() - began:.1f} s on {session.display}"
            f"{' under ' + session.window_manager if session.window_manager else ''}")
        screen = (session.width, session.height)
        x, y = game.origin
        if x < 0 or y < 0 or x + game.size[0] > screen[0] or y + game.size[1] > screen[1]:
            raise E2eFailure(f"{target}: client area {game.size} at {game.origin} is not wholly "
                             f"on the {screen[0]} x {screen[1]} screen")
        scale = scale_of_client(*game.size, asked) if target == "linux" else 1
        fits = all(edge(asked, c) <= s for c, s in zip(CLIENT_SIZE[target], screen))
        want = tuple(edge(asked, v) for v in CLIENT_SIZE[target])
        if fits and tuple(game.size) != want:
            raise E2eFailure(f"{target}: client area {game.size} on the screen, want {want} "
                             f"for an outer 800 x 480 window at scale {asked:g}")
        if scale is None or (not fits and not 1 <= scale < asked):
            raise E2eFailure(f"{target}: client area {game.size} is no scale up to {asked:g} "
                             f"of {CLIENT_SIZE[target]} that fits the screen")
        game.scale = scale
        self.reader.tolerant = scale != 1
        log(f"{target}: drawn at scale {scale:g}")
        return game

    def start_wayland_game(self, target):
        scale = self.args.output_scale
        session = wayland_session.SwaySession(self.processes, self.args.work_dir,
                                              self.args.wayland_pointer, self.exe(target),
                                              scale=scale, xwayland=self.args.xwayland)
        game = Game(session, target, session.program(self.exe(target)), self.reader,
                    self.args.probe, shots_dir=self.shots, scale=scale)
        self.reader.tolerant = scale != 1
        if self.args.name_driver:
            game.env["SDL_VIDEODRIVER"] = "wayland"
        if self.args.backend:
            game.env["WIN32_LAYER_BACKEND"] = self.args.backend
        self.stderr_path = os.path.join(self.args.work_dir, f"wayland-stderr-{os.getpid()}.txt")
        game.stderr_file = open(self.stderr_path, "w")
        game.start()
        # sway gives the new window its tile and title bar a moment after it maps.
        wait_for("sway to give the game window its title bar",
                 lambda: session.view(game.window)[0]["deco_rect"]["height"] > 0, 10)
        geometry = session.window_geometry(game.window)
        game.origin, game.size = geometry[:2], geometry[2:]
        node, floating = session.view(game.window)
        if node.get("shell") != "xdg_shell":
            raise E2eFailure(f"the game window is a {node.get('shell')} window, want a native "
                             f"Wayland (xdg_shell) one")
        # The layer's own client names its windows for the desktop entry (SDL's its own way).
        if self.args.app_id and not self.args.name_driver and \
                node.get("app_id") != self.args.app_id:
            raise E2eFailure(f"the game window's app_id is {node.get('app_id')!r}, want the "
                             f"desktop entry's id {self.args.app_id!r}")
        log(f"{target}: window {game.window} ({node['shell']}, app_id {node.get('app_id')}) "
            f"at {game.origin}, client {game.size[0]} x {game.size[1]} under sway on "
            f"{session.display}, {'floating' if floating else 'tiled'}, output scale {scale:g}")
        want = tuple(edge(scale, v) for v in CLIENT_SIZE[target])
        if tuple(game.size) != want:
            raise E2eFailure(f"{target}: client area {game.size} device pixels, want {want}")
        return game

    def wayland_stderr(self):
        """The game's standard error, also copied into the run's log."""
        if not self.stderr_path:
            return ""
        with open(self.stderr_path) as f:
            text = f.read()
        sys.stderr.write(text)
        return text

    def check_wayland_stderr(self):
        text = self.wayland_stderr()
        noise = [line for line in text.splitlines() if "xkbcommon" in line]
        if noise:
            raise E2eFailure(f"the game's standard error has {len(noise)} xkbcommon lines, "
                             f"first: {noise[0]}")
        log("the game's standard error has no xkbcommon line")

    def wait_opening(self, game):
        return game.wait_board(self.opening, {BEFORE_FIRST_FRAME}, "the opening position")

    def answer(self, game):
        """How the scenarios answer a box on this game: checked, then closed with Enter."""
        def answer(kind, step, announced):
            if kind == "pass":
                self.answer_box(game, "the pass notice", step.square, announced)
            else:
                box = self.answer_box(game, f"the result box ({step.result})", step.square,
                                      announced)
                self.result_box_sizes.append(box[2:])

        return answer

    def play_step(self, game, step, before):
        """Clicks the step's square and follows everything that comes of it.
        Returns the number of boxes answered."""
        return scenario.play_step(game, step, before, self.answer(game))

    def answer_box(self, game, what, square, announced):
        box = game.wait_box(f"{what} after the click on {square}")
        if getattr(game.session, "kind", "x11") == "wayland":
            check_wayland_box(game, box, f"{what} after {square}", announced)
        elif game.target == "linux":
            check_box(game, box, f"{what} after {square}", announced)
        geometry = game.dismiss_box(box)
        if game.target == "linux" and getattr(game.session, "kind", "x11") == "x11" and \
                game.session.window_manager:
            check_active_after_box(game, f"{what} after {square}")
        log(f"  {game.target}: {what} after {square}: box {geometry[2]} x {geometry[3]}, "
            f"closed with Enter")
        if "pass" in what:
            self.pass_box_sizes.append(geometry[2:])
        return geometry


BOX_STRIP = (240, 240, 240)  # the box's button strip along its bottom


def frame_of(session, window):
    """The window's outer frame (x, y, width, height): the client area and the
    frame the window manager says it drew around it."""
    x, y, width, height = session.window_geometry(window)
    extents = [int(v) for v in session.property(window, "_NET_FRAME_EXTENTS")] or [0, 0, 0, 0]
    left, right, top, bottom = extents
    return x - left, y - top, width + left + right, height + top + bottom


def check_box(game, box, what, announced):
    """The message box as the window system and a player see it."""
    session = game.session
    owner = session.property(box, "WM_TRANSIENT_FOR")
    if [int(v, 16) for v in owner] != [game.window]:
        raise E2eFailure(f"{what}: the box names {owner or 'no window'} as its owner "
                         f"(WM_TRANSIENT_FOR), want the game window {hex(game.window)}")
    kinds = session.property(box, "_NET_WM_WINDOW_TYPE")
    states = session.property(box, "_NET_WM_STATE")
    if "_NET_WM_WINDOW_TYPE_DIALOG" not in kinds or "_NET_WM_STATE_MODAL" not in states or \
            "_NET_WM_STATE_SKIP_TASKBAR" not in states:
        raise E2eFailure(f"{what}: the box is of type {kinds} in state {states}, want a "
                         f"modal dialog left out of the task bar")
    if game.target == "linux" and icon_sizes(session, box) != ICON_SIZES:
        raise E2eFailure(f"{what}: the box's _NET_WM_ICON holds pictures of "
                         f"{icon_sizes(session, box)}, want its owner's 16, 32 and 48 px")

    def centred():
        bx, by, bw, bh = frame_of(session, box)
        gx, gy, gw, gh = frame_of(session, game.window)
        return abs((2 * bx + bw) - (2 * gx + gw)) <= 2 and abs((2 * by + bh) - (2 * gy + gh)) <= 2

    wait_for(f"{what}: the box's frame centred on the game window's frame", centred, 10,
             observe=lambda: f"the box's frame {frame_of(session, box)}, the game window's "
                             f"{frame_of(session, game.window)}")

    seen = []  # the last look, for the message should the wait run out

    def box_on_top():
        order = session.stacking()
        seen[:] = [f"stacking from the bottom {order}"]
        if box not in order or game.window not in order:
            return False
        if order.index(box) < order.index(game.window):
            return False
        x, y, _, height = session.window_geometry(box)
        strip = session.screenshot().pixel(x + 4, y + height - 4)
        seen.append(f"the box's button strip shows {strip}")
        return strip == BOX_STRIP

    def last_look():
        return ", ".join(seen)

    # A click on the game window beside the board: taken by nobody, and the box stays up.
    game.click_client(5, 5)
    wait_for(f"{what}: the box above the game window after a click on the game window",
             box_on_top, STEP_TIMEOUT, observe=last_look)
    session.raise_window(game.window)
    wait_for(f"{what}: the box above the game window after the game window was raised",
             box_on_top, STEP_TIMEOUT, observe=last_look)

    # Moved below the game window (window managers keep it on the screen), the
    # box uncovers the position it announces.
    below = game.origin[1] + game.size[1] + 40
    session.move_window(box, game.origin[0], below)
    wait_for(f"{what}: the box moved below the game window",
             lambda: session.window_geometry(box)[1] >= below - 2, STEP_TIMEOUT,
             observe=lambda: f"the box at {session.window_geometry(box)}, want y {below}")
    image = wait_announced(game, f"{what}: the game window under the box", announced,
                           "under-box")
    # Beside the board too the uncovered window shows its picture, not a patch.
    check_background(image, f"{game.target}, {what}, under the box moved aside",
                     scale=game.scale)
    log(f"  {what}: owned by the game window, a modal dialog, centred, above the game "
        f"window after a click and a raise; moved aside it shows {announced}")


def wait_announced(game, what, announced, shot, check=lambda: None):
    """Waits until the game window shows the announced position (check() may
    raise meanwhile); returns its client image."""
    seen = []

    def shows_announced():
        check()
        image = game.client_image()
        board = game.reader.board(image)
        if not seen or seen[-1] != board:
            seen.append(board)
        return image if board == announced else None

    try:
        return wait_for(f"{what} to show the announced position", shows_announced,
                        STEP_TIMEOUT)
    except E2eFailure as failure:
        game.save(game.client_image(), shot)
        raise E2eFailure(f"{failure}\n  want {announced}\n  seen " +
                         "\n       ".join(seen)) from None


def check_wayland_box(game, box, what, announced):
    """The message box as sway and a player see it: a floating window over the
    middle of the game window, which keeps showing the position it announces."""
    session = game.session
    wait_for(f"{what}: sway to give the box its title bar",
             lambda: session.view(box)[0]["deco_rect"]["height"] > 0, STEP_TIMEOUT)
    node, floating = session.view(box)
    if not floating:
        raise E2eFailure(f"{what}: sway tiles the box beside the game window, want it floating")
    bx, by, bw, bh = session.frame(box)
    gx, gy, gw, gh = session.frame(game.window)
    # sway centres a new floating window before it adds the title bar, so the
    # frame may sit up to half a title bar high.
    slack = node["deco_rect"]["height"] * session.scale
    if abs((2 * bx + bw) - (2 * gx + gw)) > 2 * session.scale or \
            abs((2 * by + bh) - (2 * gy + gh)) > slack:
        raise E2eFailure(f"{what}: the box's frame {bx, by, bw, bh} is not centred on the game "
                         f"window's {gx, gy, gw, gh}")
    # A click on the game window beside the board: taken by nobody, and the box stays up.
    game.click_client(5, 5)
    x0, y0 = game.origin
    s = game.scale
    # The box, in the client pixels it reaches into.
    covered = (math.floor((bx - x0) / s), math.floor((by - y0) / s),
               math.ceil((bx - x0 + bw) / s), math.ceil((by - y0 + bh) / s))

    def box_still_up():
        if box not in session.views():
            raise E2eFailure(f"{what}: the box closed after a click on the game window")

    image = wait_announced(game, f"{what}: the game window beside the box", announced,
                           "beside-box", box_still_up)
    check_background(image, f"{what}, beside the box", skip=[covered], scale=game.scale)
    log(f"  {what}: a floating window (node {box}, {bw} x {bh} at {bx}, {by}) centred on the "
        f"game window's {gw} x {gh} at {gx}, {gy}; the game window shows {announced}")


CLASS_BACKGROUND = (128, 128, 128)  # GRAY_BRUSH, the game window class's background


def check_beyond_picture(game):
    """Where sway's tile makes the native window larger than the game's picture,
    the client area takes the tile's size and shows the class background
    beyond the picture (the game's frame is its back buffer, copied to the top left)."""
    session = game.session
    node, _ = session.view(game.window)
    rect, inner = node["rect"], node["window_rect"]
    x0, y0, width, height = session._device(rect["x"] + inner["x"], rect["y"] + inner["y"],
                                            inner["width"], inner["height"])
    picture = tuple(edge(game.scale, v) for v in layout.BACK_BUFFER_SIZE)
    if width <= picture[0] and height <= picture[1]:
        raise E2eFailure(f"sway's tile ({width} x {height}) is no larger than the picture "
                         f"{picture}: nothing to check beyond it")
    screen = session.screenshot()
    gray = bytes(CLASS_BACKGROUND)
    # sway draws its own pointer, parked at the screen's last pixel, into the
    # screenshot: its image (and shadow) reaches up and left of that corner.
    parked = (session.width - 32 * game.scale, session.height - 32 * game.scale)
    for y in range(height):
        end = width
        if y0 + y >= parked[1]:
            end = max(0, min(width, math.floor(parked[0]) - x0))
        row = screen.row(y0 + y, x0, x0 + end)
        start = picture[0] if y < picture[1] else 0
        if start < end and row[start * 3:] != gray * (end - start):
            bad = next(x for x in range(start, end) if row[x * 3:x * 3 + 3] != gray)
            game.save(screen, "beyond-picture")
            raise E2eFailure(f"device pixel ({bad}, {y}) of the {width} x {height} window, "
                             f"beyond the picture, is {tuple(row[bad * 3:bad * 3 + 3])}, want "
                             f"the class background {CLASS_BACKGROUND}")
    log(f"{game.target}: the window fills sway's {width} x {height} tile, the class "
        f"background beyond the {picture[0]} x {picture[1]} picture")


def check_score(image, target, counts=None, game=None):
    """Colours and place of the three score texts; equal counts draw the same glyphs
    (compared in device pixels on a scaled window, where the glyphs are drawn)."""
    found = {}
    for name in board_reader.SCORE_RECTS:
        try:
            found[name] = board_reader.read_score_text(image, name)
        except ValueError as error:
            raise E2eFailure(f"{target}: {error}") from None
        (left, top, right, bottom), _ = board_reader.SCORE_RECTS[name]
        ink_left, ink_top, ink_right, _ = found[name][1]
        centre = (ink_left + ink_right) / 2
        if abs(centre - (left + right - 1) / 2) > 6:
            raise E2eFailure(f"{target}: {name} score text spans x {ink_left}..{ink_right}, "
                             f"not centred in {left}..{right - 1}")
        if ink_top > top + (bottom - top) // 2:
            raise E2eFailure(f"{target}: {name} score text starts at y {ink_top}, "
                             f"not at the top of {top}..{bottom - 1}")
    similarity = None
    if counts is not None:
        if game is not None and game.scale != 1:
            device = game.device_image()
            glyphs = [board_reader.read_score_text(
                device, name, tuple(edge(game.scale, v) for v in board_reader.SCORE_RECTS[name][0]))
                [0] for name in ("human", "computer")]
            similarity = board_reader.aligned_glyph_similarity(*glyphs)
        else:
            similarity = board_reader.glyph_similarity(found["human"][0], found["computer"][0])
        # The same digits overlap almost fully, different ones far less.
        if counts[0] == counts[1] and similarity < 0.85:
            raise E2eFailure(f"{target}: counts {counts[0]} : {counts[1]} but the two count "
                             f"texts overlap only {similarity:.2f}")
        if counts[0] != counts[1] and similarity > 0.7:
            raise E2eFailure(f"{target}: counts {counts[0]} : {counts[1]} but the two count "
                             f"texts look alike (overlap {similarity:.2f})")
    return {name: value[1] for name, value in found.items()}, similarity


def check_drawn_at_scale(game):
    """At a whole scale the score and the marks are drawn at that resolution:
    their device pixels are no enlarged client pixels."""
    scale = game.scale
    if scale == 1 or scale != int(scale):
        return
    scale = int(scale)
    device = game.device_image()
    # The opening's cats: each from its 2x or 3x picture, not the 1x one enlarged.
    cats = [(f"cat on {square}", (x + 1, y + 1, x + layout.SQUARE_SIZE, y + layout.SQUARE_SIZE))
            for square in ((3, 3), (3, 4))
            for x, y in [board_reader.square_origin(*square)]]
    for name, rect in [("human count", layout.HUMAN_COUNT_RECT),
                       ("computer count", layout.COMPUTER_COUNT_RECT),
                       ("mark of (2, 4)", board_reader.mark_box(2, 4))] + cats:
        left, top, right, bottom = rect
        shown = device.crop(left * scale, top * scale, (right - left) * scale,
                            (bottom - top) * scale)
        try:
            shown.unscale(scale)
        except ValueError:
            continue
        game.save(shown, "enlarged-pixels")
        raise E2eFailure(f"{game.target}: the {name} is the 1x picture with every pixel "
                         f"shown as a {scale} x {scale} block, not drawn at scale {scale}")
    log(f"{game.target}: the score, the marks and the cats are drawn at {scale}x, not enlarged")


def check_grid_lines(game):
    """The board's grid lines, one more each way than squares on a side, as the
    screen shows them: each at the device edge of its client line, round(scale)
    device pixels wide (1 at 1x), and nothing else black across the opening's
    empty first row and column."""
    s = game.scale
    device = game.device_image()
    width = max(1, math.floor(s + 0.5))
    first, square, side = layout.BOARD_ORIGIN, layout.SQUARE_SIZE, layout.SQUARES_PER_SIDE
    want = [(edge(s, first + k * square), width) for k in range(side + 1)]
    middle = edge(s, first + square // 2)
    span = range(edge(s, first - square // 2), edge(s, first + side * square + square // 2))
    found = {}
    for name, line in (("vertical", [device.pixel(x, middle) for x in span]),
                       ("horizontal", [device.pixel(middle, y) for y in span])):
        runs = []
        for offset, colour in enumerate(line):
            if colour != board_reader.BLACK:
                continue
            if runs and runs[-1][0] + runs[-1][1] == span.start + offset:
                runs[-1][1] += 1
            else:
                runs.append([span.start + offset, 1])
        if [tuple(r) for r in runs] != want:
            game.save(device, "grid-lines")
            raise E2eFailure(f"{game.target}: the {name} grid lines are (device position, "
                             f"width) {[tuple(r) for r in runs]}, want {want}")
        found[name] = runs
    log(f"{game.target}: {len(want)} vertical and {len(want)} horizontal grid lines, {width} "
        f"device px wide at {', '.join(str(x) for x, _ in want)}")


def check_background(image, target, skip=(), scale=1):
    """Everything beside the board and outside the score texts (and the skipped
    (left, top, right, bottom) rectangles) is the background. On a scaled
    window, averaged back to client pixels, a scaled line's edge and the text's
    may reach the next client pixel."""
    inside = [board_reader.SCORE_RECTS[n][0] for n in board_reader.SCORE_RECTS]
    first, end = board_reader.BOARD_ORIGIN, board_reader.BOARD_END
    inside.append((first, first, end, end))
    inside.extend(skip)
    if scale != 1:
        inside = [(l - 1, t - 1, r + 2, b + 2) for l, t, r, b in inside]
    green = bytes(board_reader.GREEN)
    for y in range(image.height):
        row = image.row(y)
        for x in range(image.width):
            if row[x * 3:x * 3 + 3] == green:
                continue
            if any(l <= x < r and t <= y < b for l, t, r, b in inside):
                continue
            raise E2eFailure(f"{target}: client pixel ({x}, {y}) is "
                             f"{tuple(row[x * 3:x * 3 + 3])}, want the background")


def first_moves(run, target):
    game = run.start_game(target)
    image = run.wait_opening(game)
    game.save(image, "opening")
    log(f"{target}: opening position shown: {run.opening}")
    log(f"{target}: score boxes {check_score(image, target, (2, 2), game)}")
    check_background(image, target, scale=game.scale)
    check_drawn_at_scale(game)
    check_grid_lines(game)
    if run.args.wayland == "sway" and not run.args.name_driver:
        check_beyond_picture(game)  # the layer's own client takes the tile's size

    steps = expected.first_marked_game(run.args.expected)[:4]
    if steps[0].square != (2, 4) or steps[0].reply.split("/")[2][3] != "C":
        raise E2eFailure("the expected program does not open with (2, 4) answered by (2, 3)")

    def after(number, step):
        image = game.client_image()
        game.save(image, f"move{number + 1}")
        counts = expected.counts(step.reply)
        _, similarity = check_score(image, target, counts, game)
        log(f"{target}: score {counts[0]} : {counts[1]}, count texts overlap {similarity:.2f}")
        log(f"{target}: click {step.square} answered: {step.reply}")

    # Escape brings back the opening position, and the new game plays like the first.
    scenario.first_moves(game, steps, run.opening, after)
    log(f"{target}: Escape brought back the opening position; the new game answers (2, 4) "
        f"with (2, 3) again")

    code = game.close()
    if code != 0:
        raise E2eFailure(f"{target}: the game ended with exit code {code} after its window "
                         f"was closed, want 0")
    log(f"{target}: closing the window ended the game with exit code 0")
    if run.args.wayland == "sway":
        run.check_wayland_stderr()


# Window managers that take the maximise button away when the Motif hints ask;
# openbox and KWin offer maximise for every window with a sizing border.
DROPS_MAXIMISE = {"xfwm4", "metacity", "mutter"}


def check_maximise(game):
    """No maximise offered where the hints are honoured; where it is offered
    anyway, a maximise leaves the window at its own size."""
    session = game.session
    manager = session.window_manager
    # The window manager lists them once it has taken the window on, which can
    # come after the window is shown.
    actions = wait_for(f"{manager} to list the allowed actions of the game window",
                       lambda: session.property(game.window, "_NET_WM_ALLOWED_ACTIONS"),
                       STEP_TIMEOUT)
    offered = [a for a in actions if "MAXIMIZE" in a]
    if manager in DROPS_MAXIMISE and offered:
        raise E2eFailure(f"{manager} offers {offered} for the game window, which asks for "
                         f"no maximise button")
    said = f"offers {', '.join(offered)}" if offered else "does not offer"
    log(f"{game.target}: {manager} {said} maximise")
    if not offered:
        return
    session.run([game.probe, "maximize", str(game.window)])
    own = tuple(game.size)  # on a scaled desktop, the client area at that scale

    def restored():
        states = session.property(game.window, "_NET_WM_STATE")
        size = session.window_geometry(game.window)[2:]
        return not any("MAXIMIZED" in s for s in states) and tuple(size) == own

    # The window manager first maximises; the game then asks for its own size back.
    time.sleep(0.5)
    wait_for(f"the game window back at {own} and not maximised after "
             f"{manager} maximised it", restored, STEP_TIMEOUT)
    x, y, _, _ = session.window_geometry(game.window)
    game.origin = (x, y)
    log(f"{game.target}: maximised by {manager}, the window went back to its own size")


def icon_sizes(session, window):
    out = session.run(["xprop", "-id", str(window), "_NET_WM_ICON"], check=False)
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)]


ICON_SIZES = [(16, 16), (32, 32), (48, 48)]


def check_window_hints(game, wm_class):
    """What the window tells the window manager: its class icon at every size,
    the class its desktop entry claims, and a position left to the window
    manager (CW_USEDEFAULT)."""
    sizes = icon_sizes(game.session, game.window)
    if sizes != ICON_SIZES:
        raise E2eFailure(f"_NET_WM_ICON holds pictures of {sizes}, want 16, 32 and 48 px")
    named = game.session.run(["xprop", "-id", str(game.window), "WM_CLASS"])
    if wm_class and f'"nekoflip", "{wm_class}"' not in named:
        raise E2eFailure(f"the window's {named.strip()}, want \"nekoflip\", \"{wm_class}\" "
                         f"as the desktop entry's StartupWMClass claims")
    hints = game.session.run(["xprop", "-id", str(game.window), "WM_NORMAL_HINTS"])
    if "specified location" in hints:
        raise E2eFailure(f"WM_NORMAL_HINTS names a position for a window created at "
                         f"CW_USEDEFAULT:\n{hints}")
    log(f"linux: _NET_WM_ICON at {', '.join(f'{w} x {h}' for w, h in sizes)}; "
        f"{named.strip()}; WM_NORMAL_HINTS names no position")


def check_active_after_box(game, what):
    """The window manager hands the focus back to the game window when a box
    closes (or on to the next box, when one follows at once), without marking
    the game window as demanding attention."""
    session = game.session

    def active():
        # xfwm4 adds a second, zero window to the property.
        shown = [int(v, 16) for v in session.property("root", "_NET_ACTIVE_WINDOW")]
        return bool(shown) and (shown[0] == game.window or shown[0] in game.boxes())

    try:
        wait_for(f"{what}: the game window active again after the box closed", active,
                 STEP_TIMEOUT)
    finally:
        states = session.property(game.window, "_NET_WM_STATE")
        if "_NET_WM_STATE_DEMANDS_ATTENTION" in states:
            raise E2eFailure(f"{what}: after the box closed the game window is in state "
                             f"{states}")


def whole_game(run, target, which):
    steps = scenario.game_steps(run.args.expected, which)
    passes = sum(len(step.passes) for step in steps)
    log(f"{target}: {len(steps)} clicks, {passes} pass notices, result "
        f"{steps[-1].result}")
    game = run.start_game(target)
    if target == "linux" and run.args.wayland != "sway":
        check_window_hints(game, run.args.wm_class)
        if game.session.window_manager:
            check_maximise(game)
    run.wait_opening(game)
    boxes = scenario.play_game(game, steps, run.opening, run.answer(game))
    game.save(game.client_image(), f"after-{which}-game")
    sizes = set(run.pass_box_sizes)
    if run.pass_box_sizes and run.result_box_sizes:
        narrow = max(w for w, _ in run.result_box_sizes)
        if min(w for w, _ in sizes) <= narrow:
            raise E2eFailure(f"{target}: the pass notice box {sizes} is not wider than the "
                             f"result box {set(run.result_box_sizes)}, so its text is not "
                             f"the long notice")
    log(f"{target}: played {len(steps)} clicks and answered {boxes} boxes; the new game "
        f"is on the board")
    code = game.close()
    if code != 0:
        raise E2eFailure(f"{target}: exit code {code} after closing, want 0")
    if run.args.wayland == "sway":
        run.check_wayland_stderr()


def parity_positions(run, target, clicks):
    game = run.start_game(target)
    shots = {"opening": run.wait_opening(game)}
    steps = expected.play(run.args.expected, clicks)
    before = run.opening
    for number, step in enumerate(steps):
        run.play_step(game, step, before)
        before = step.last_board()
        if number == 0:
            shots["first-reply"] = game.client_image()
    shots["mid-game"] = game.client_image()
    for name, image in shots.items():
        game.save(image, f"parity-{name}")
    code = game.close()
    if code != 0:
        raise E2eFailure(f"{target}: exit code {code} after closing, want 0")
    boards = {"opening": run.opening, "first-reply": steps[0].reply, "mid-game": before}
    return shots, boards


def compare(name, linux, windows, board):
    """Pixels of both pictures outside the score rectangles. Differences inside the
    box of a legal-move circle are the circle's curve; anything else is a fault."""
    scores = [board_reader.SCORE_RECTS[n][0] for n in board_reader.SCORE_RECTS]
    marks = []
    for index, cell in enumerate(board.replace("/", "")):
        if cell == "*":
            marks.append(board_reader.mark_box(index // 8, index % 8))
    compared = curve = 0
    others = []
    width, height = COMMON_CLIENT
    for y in range(height):
        a = linux.row(y)
        b = windows.row(y)
        for x in range(width):
            if any(l <= x < r and t <= y < bt for l, t, r, bt in scores):
                continue
            compared += 1
            pa = a[x * 3:x * 3 + 3]
            pb = b[x * 3:x * 3 + 3]
            if pa == pb:
                continue
            if any(l <= x < r and t <= y < bt for l, t, r, bt in marks):
                curve += 1
            else:
                others.append((x, y, tuple(pa), tuple(pb)))
    return compared, curve, others


def parity(run):
    clicks = [step.square for step in expected.first_marked_game(run.args.expected)[:6]]
    linux, boards = parity_positions(run, "linux", clicks)
    windows, _ = parity_positions(run, "windows", clicks)
    faults = []
    for name in linux:
        compared, curve, others = compare(name, linux[name], windows[name], boards[name])
        log(f"parity {name}: {compared} pixels compared, {curve} differ on circle curves, "
            f"{len(others)} differ elsewhere")
        for x, y, pa, pb in others[:20]:
            log(f"  ({x}, {y}): linux {pa}, windows {pb}")
        if others:
            faults.append(name)
        counts = expected.counts(boards[name])
        for target, image in (("linux", linux[name]), ("windows", windows[name])):
            log(f"  {target} score ink boxes: {check_score(image, target, counts)}")
    if faults:
        raise E2eFailure(f"the builds draw different pixels outside the circles and the "
                         f"score in: {', '.join(faults)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["first-moves", "whole-game", "parity"])
    parser.add_argument("--target", choices=["linux", "windows"], default="linux")
    parser.add_argument("--game", choices=["first", "pass"], default="first")
    parser.add_argument("--window-manager", choices=sorted(WINDOW_MANAGERS))
    parser.add_argument("--desktop-scale", metavar="GDK_SCALE=N|Xft.dpi=D|Xft/DPI=D")
    parser.add_argument("--wayland", choices=["sway", "mutter-xwayland"])
    parser.add_argument("--name-driver", action="store_true",
                        help="with --wayland: set SDL_VIDEODRIVER=wayland for the game")
    parser.add_argument("--wayland-pointer", help="the wayland_pointer program")
    parser.add_argument("--xwayland", action="store_true",
                        help="with --wayland sway: Xwayland on, and DISPLAY set for the game")
    parser.add_argument("--backend", choices=["wayland"],
                        help="WIN32_LAYER_BACKEND for the game: the layer's own Wayland client")
    parser.add_argument("--output-scale", type=float, default=1,
                        help="with --wayland sway: the output's scale")
    parser.add_argument("--screen", metavar="WIDTHxHEIGHT")
    parser.add_argument("--linux-exe", required=True)
    parser.add_argument("--windows-exe", required=True)
    parser.add_argument("--expected", required=True, help="the e2e_expected program")
    parser.add_argument("--probe", required=True,
                        help="the nekoflip_x11_probe program, whose close command closes a window")
    parser.add_argument("--human-bmp", required=True)
    parser.add_argument("--computer-bmp", required=True)
    parser.add_argument("--app-id", help="the desktop entry's id, which a native Wayland "
                        "window must carry as its app_id")
    parser.add_argument("--wm-class", help="the class part of an X11 window's WM_CLASS")
    parser.add_argument("--work-dir", required=True, help="screenshots and the Wine prefix")
    args = parser.parse_args()
    if (args.command == "parity" or args.target == "windows") and \
            not os.path.isfile(args.windows_exe):
        print(f"SKIPPED: no Windows executable at {args.windows_exe} "
              f"(cmake --preset windows && cmake --build --preset windows)", flush=True)
        return 77

    began = time.monotonic()
    run = Run(args)
    try:
        if args.command == "first-moves":
            first_moves(run, args.target)
        elif args.command == "whole-game":
            whole_game(run, args.target, args.game)
        else:
            parity(run)
    except wayland_session.Unavailable as reason:
        print(f"SKIPPED: {reason}", flush=True)
        return 77
    except E2eFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        run.wayland_stderr()
        return 1
    finally:
        run.processes.stop_all()
    log(f"passed in {time.monotonic() - began:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
