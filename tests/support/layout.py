"""The game's geometry and colours, read from app/layout.h, the one place
that defines them, so the end-to-end readers follow the program's own values.

Colours are (red, green, blue); rectangles are (left, top, right, bottom).
"""

import os
import re

LAYOUT_H = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "layout.h")

with open(LAYOUT_H, encoding="utf-8") as _file:
    _TEXT = _file.read()


def _match(name, pattern):
    found = re.search(r"\b" + name + r"\b\s*" + pattern, _TEXT)
    if found is None:
        raise RuntimeError(f"{name} not found as expected in {LAYOUT_H}")
    return tuple(int(value) for value in found.groups())


def _integer(name):
    return _match(name, r"=\s*(\d+)\s*;")[0]


def _colour(name):
    return _match(name, r"=\s*RGB\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\)\s*;")


def _rect(name):
    return _match(name, r"\{\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*\}\s*;")


BOARD_ORIGIN = _integer("kBoardOrigin")
SQUARE_SIZE = _integer("kSquareSize")
SQUARES_PER_SIDE = _integer("kSquaresPerSide")
MARK_INSET = _integer("kMarkInset")
MARK_SIZE = _integer("kMarkSize")
# The frame's picture, copied to the window's top left whatever its size.
BACK_BUFFER_SIZE = (_integer("kBackBufferWidth"), _integer("kBackBufferHeight"))

BACKGROUND_COLOR = _colour("kBackgroundColor")
MARK_COLOR = _colour("kMarkColor")
HUMAN_COUNT_COLOR = _colour("kHumanCountColor")
COLON_COLOR = _colour("kColonColor")
COMPUTER_COUNT_COLOR = _colour("kComputerCountColor")

HUMAN_COUNT_RECT = _rect("kHumanCountRect")
COLON_RECT = _rect("kColonRect")
COMPUTER_COUNT_RECT = _rect("kComputerCountRect")

# The grid and the marks' outline: the DC's default black pen.
INK_COLOR = (0, 0, 0)
