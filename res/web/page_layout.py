#!/usr/bin/env python3
"""Writes the page's files that hold the game's figures, from where the game keeps them.

  page_layout.py --source-dir DIR --out DIR

The score's places and the board's colour come from app/layout.h (through
tests/support/layout.py, its one reader), the window's outer size from
app/game_window.cpp, which makes the window, its client size from the frame
that the layer gives that style (platform/src/core/window_frame.h), and the
margin around a framed window from the web driver's page side. Written to
the out folder: page.js (the figures, then res/web/page.js), page.css,
index.html and manifest.webmanifest (from their .in templates).
"""

import argparse
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))

import layout  # noqa: E402

# Below a framed window the page's controls take a button's least height
# (32 px in page.css.in) and the padding under them (8 px).
CONTROLS_HEIGHT = 32 + 8


def found(path, pattern, what):
    with open(path, encoding="utf-8") as f:
        match = re.search(pattern, f.read())
    if match is None:
        raise SystemExit(f"page_layout.py: {what} not found as expected in {path}")
    return [int(value) for value in match.groups()]


def sizes(source):
    """The game window's outer size and its client size, as (width, height) pairs."""
    game = os.path.join(source, "app", "game_window.cpp")
    frame = os.path.join(source, "platform", "src", "core", "window_frame.h")
    width, = found(game, r"\bkWindowWidth\s*=\s*(\d+)\s*;", "kWindowWidth")
    height, = found(game, r"\bkWindowHeight\s*=\s*(\d+)\s*;", "kWindowHeight")
    with open(game, encoding="utf-8") as f:
        line = re.search(r"\bkWindowStyle\s*=([^;]*);", f.read())
    if line is None or "WS_CAPTION" not in line.group(1) or "WS_THICKFRAME" not in line.group(1):
        raise SystemExit(f"page_layout.py: kWindowStyle in {game} is not a captioned window "
                         f"with a sizing border, the frame this reads")
    border, = found(frame, r"WS_THICKFRAME\)\s*!=\s*0\)\s*\{\s*border\s*=\s*(\d+)\s*;",
                    "the sizing border")
    caption, = found(frame, r"insets\.top\s*\+=\s*(\d+)\s*;", "the caption's height")
    return (width, height), (width - 2 * border, height - 2 * border - caption)


def margin(source):
    start = os.path.join(source, "platform", "src", "backend", "web", "page_start.cpp")
    value, = found(start, r"\bweb\.margin\s*=\s*(\d+)\s*;", "the framed window's margin")
    return value


def hex_colour(rgb):
    return "#" + "".join(f"{value:02x}" for value in rgb)


def fill(template, values):
    with open(template, encoding="utf-8") as f:
        text = f.read()
    for name, value in values.items():
        text = text.replace(f"@{name}@", str(value))
    left = re.findall(r"@[A-Z_]+@", text)
    if left:
        raise SystemExit(f"page_layout.py: {template} names {left}, which nothing fills")
    return text


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source-dir", required=True, help="the project's source folder")
    parser.add_argument("--out", required=True, help="the site folder")
    args = parser.parse_args()
    outer, client = sizes(args.source_dir)
    around = 2 * margin(args.source_dir)
    values = {
        "CLIENT_WIDTH": client[0],
        "CLIENT_HEIGHT": client[1],
        # The widest and tallest viewports in which the framed window, with
        # its margin (and the controls below it), does not fit.
        "NARROW": outer[0] + around - 1,
        "LOW": outer[1] + around + CONTROLS_HEIGHT - 1,
        "BOARD_COLOUR": hex_colour(layout.BACKGROUND_COLOR),
    }
    figures = {"humanCount": layout.HUMAN_COUNT_RECT, "computerCount": layout.COMPUTER_COUNT_RECT}
    with open(os.path.join(HERE, "page.js"), encoding="utf-8") as f:
        page = f.read()
    os.makedirs(args.out, exist_ok=True)
    write(os.path.join(args.out, "page.js"),
          "// The score's places in the window's client pixels (left, top, right, bottom),\n"
          "// from app/layout.h.\n"
          f"var nekoflipLayout = {json.dumps(figures, separators=(',', ':'))};\n" + page)
    for name in ("page.css", "index.html", "manifest.webmanifest"):
        write(os.path.join(args.out, name), fill(os.path.join(HERE, name + ".in"), values))
    return 0


if __name__ == "__main__":
    sys.exit(main())
