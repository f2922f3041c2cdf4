#!/usr/bin/python3
"""Starts the game on $DISPLAY, plays the first marked square, waits for the
computer's answer, then closes the window as a window manager would and
expects exit status 0.

  play_a_move.py GAME

The board's geometry and colours are the game's own, read from app/layout.h
in the source tree (through tests/support/layout.py), as are the waits, whose
deadlines stretch on a loaded machine (tests/support/waiting.py).
"""

import os
import subprocess
import sys

from Xlib import X, display
from Xlib.ext import xtest
from Xlib.protocol import event

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "support"))

import layout  # noqa: E402
import waiting  # noqa: E402

TITLE = "Nekoflip"
BOARD_ORIGIN = layout.BOARD_ORIGIN  # client pixel of the top-left square's corner
SQUARE = layout.SQUARE_SIZE
SIDE = layout.SQUARES_PER_SIDE
BACKGROUND = layout.BACKGROUND_COLOR
MARK = layout.MARK_COLOR
# A legal-move mark is a circle inside its square; this is its middle.
MARK_CENTRE = layout.MARK_INSET + layout.MARK_SIZE // 2
STEP_TIMEOUT = 15.0  # seconds of an unloaded machine


class Failure(Exception):
    pass


def wait_for(what, probe, observe=None):
    try:
        return waiting.wait_for(what, probe, STEP_TIMEOUT, observe=observe)
    except waiting.TimedOut as timed_out:
        raise Failure(str(timed_out)) from None


def game_window(screen):
    for child in screen.root.query_tree().children:
        if (child.get_wm_name() == TITLE and child.get_attributes().map_state == X.IsViewable
                and child.get_geometry().width >= BOARD_ORIGIN * 2 + SQUARE * SIDE):
            return child
    return None


def board(window):
    """Each square as "disc", "mark" or "empty", read from the window's picture."""
    geometry = window.get_geometry()
    width = geometry.width
    picture = window.get_image(0, 0, width, BOARD_ORIGIN + SQUARE * SIDE, X.ZPixmap,
                               0xFFFFFFFF).data

    def pixel(x, y):
        blue, green, red = picture[(y * width + x) * 4:(y * width + x) * 4 + 3]
        return red, green, blue

    squares = {}
    for row in range(SIDE):
        for column in range(SIDE):
            left = BOARD_ORIGIN + column * SQUARE
            top = BOARD_ORIGIN + row * SQUARE
            # A cat covers most of its square; a mark covers an eighth of it.
            covered = sum(pixel(left + x, top + y) != BACKGROUND
                          for y in range(1, SQUARE, 2) for x in range(1, SQUARE, 2))
            if covered * 4 > 2 * (SQUARE // 2) ** 2:
                squares[row, column] = "disc"
            elif pixel(left + MARK_CENTRE, top + MARK_CENTRE) == MARK:
                squares[row, column] = "mark"
            else:
                squares[row, column] = "empty"
    return squares


def discs(squares):
    return sum(state == "disc" for state in squares.values())


def click(xdisplay, window, x, y):
    origin = xdisplay.screen().root.translate_coords(window, 0, 0)
    xtest.fake_input(xdisplay, X.MotionNotify, x=origin.x + x, y=origin.y + y)
    xtest.fake_input(xdisplay, X.ButtonPress, 1)
    xtest.fake_input(xdisplay, X.ButtonRelease, 1)
    xdisplay.sync()


def ask_to_close(xdisplay, window):
    protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols,
                                  data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    xdisplay.sync()


def summary(squares):
    """A board as its rows, "C" for a cat, "*" for a mark, "." for empty."""
    symbols = {"disc": "C", "mark": "*", "empty": "."}
    return "/".join("".join(symbols[squares[row, column]] for column in range(SIDE))
                    for row in range(SIDE))


def play(game_path):
    xdisplay = display.Display()
    game = subprocess.Popen([game_path])
    seen = []  # the last board read, for the message should a wait run out

    def shows(want):
        def look():
            seen[:] = [board(window)]
            return want(seen[0]) and seen[0]
        return look

    try:
        window = wait_for("the game window",
                          lambda: game.poll() is None and game_window(xdisplay.screen()),
                          lambda: "the game ended" if game.poll() is not None else "no window")
        opening = wait_for("the opening position with marked squares",
                           shows(lambda b: discs(b) == 4 and "mark" in b.values()),
                           lambda: summary(seen[0]) if seen else None)
        row, column = next(square for square, state in sorted(opening.items()) if state == "mark")
        print(f"playing row {row + 1}, column {column + 1}")
        click(xdisplay, window, BOARD_ORIGIN + column * SQUARE + SQUARE // 2,
              BOARD_ORIGIN + row * SQUARE + SQUARE // 2)
        # The opening's four cats, the one played and the computer's answer.
        wait_for("the answer to the move",
                 shows(lambda b: discs(b) == 6 and b[row, column] == "disc"),
                 lambda: summary(seen[0]) if seen else None)
        print("the computer answered")
        ask_to_close(xdisplay, window)
        wait_for("the game to end after its window was asked to close",
                 lambda: game.poll() is not None)
        status = game.returncode
        if status != 0:
            raise Failure(f"the game ended with exit status {status}")
        print("the game closed with exit status 0")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        play(sys.argv[1])
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
