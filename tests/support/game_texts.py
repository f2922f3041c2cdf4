"""The texts of the game's boxes, read from game_texts.h beside this file, so
that the C++ and the Python tests share one copy."""

import os
import re

_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "game_texts.h")


def _read():
    with open(_HEADER, encoding="utf-8") as header:
        found = dict(re.findall(r'const wchar_t\* (k\w+) = L"([^"]*)";', header.read()))
    for name in ("kGameName", "kPassNotice", "kWin", "kDraw", "kLose"):
        if name not in found:
            raise RuntimeError(f"{_HEADER} names no {name}")
    return found


_TEXTS = _read()
GAME_NAME = _TEXTS["kGameName"]
PASS_NOTICE = _TEXTS["kPassNotice"]
WIN = _TEXTS["kWin"]
DRAW = _TEXTS["kDraw"]
LOSE = _TEXTS["kLose"]
