"""Reads the game's board and score out of a picture of the client area.

Boards are written in the tests' board notation, as the expected program
writes them: 8 rows joined by '/', '.' empty, 'H' human disc, 'C' computer
disc, '*' legal-move mark, and '?' for a square that is none of these. The geometry and the colours are the
game's own, from app/layout.h through tests/support/layout.py.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))

import images  # noqa: E402
import layout  # noqa: E402

GREEN = layout.BACKGROUND_COLOR
MARK_BLUE = layout.MARK_COLOR
BLACK = layout.INK_COLOR

BOARD_ORIGIN = layout.BOARD_ORIGIN
SQUARE = layout.SQUARE_SIZE

# Score texts: (left, top, right, bottom) and their colour.
SCORE_RECTS = {
    "human": (layout.HUMAN_COUNT_RECT, layout.HUMAN_COUNT_COLOR),
    "colon": (layout.COLON_RECT, layout.COLON_COLOR),
    "computer": (layout.COMPUTER_COUNT_RECT, layout.COMPUTER_COUNT_COLOR),
}


def square_origin(row, column):
    return BOARD_ORIGIN + SQUARE * column, BOARD_ORIGIN + SQUARE * row


# Past the board's last grid line, on both axes.
BOARD_END = BOARD_ORIGIN + SQUARE * layout.SQUARES_PER_SIDE + 1


def mark_box(row, column):
    """The legal-move circle's bounding rectangle (left, top, right, bottom)."""
    x0, y0 = square_origin(row, column)
    left, top = x0 + layout.MARK_INSET, y0 + layout.MARK_INSET
    return left, top, left + layout.MARK_SIZE, top + layout.MARK_SIZE


class BoardReader:
    """Classifies squares against the two disc pictures (Images a square in size)."""

    def __init__(self, human_disc, computer_disc):
        # The grid covers a square's top row and left column; the rest of the
        # disc picture is copied as it is.
        self._human = [human_disc.row(y, 1, SQUARE) for y in range(1, SQUARE)]
        self._computer = [computer_disc.row(y, 1, SQUARE) for y in range(1, SQUARE)]
        self._green = bytes(GREEN) * (SQUARE - 1)
        # Inside the circle's box: green outside the curve, black outline, blue inside.
        self._in_box = {GREEN, BLACK, MARK_BLUE}
        # A picture drawn at a scale and averaged back to client pixels holds
        # the same things only nearly: squares are then told by likeness.
        self.tolerant = False

    @classmethod
    def from_files(cls, human_bmp, computer_bmp):
        """A reader of the two disc pictures' files (the 1x .bmp files in res/)."""
        pictures = []
        for path in (human_bmp, computer_bmp):
            with open(path, "rb") as f:
                pictures.append(images.bmp_pixels(f.read()))
        return cls(*pictures)

    def square(self, image, row, column):
        if self.tolerant:
            return self._square_near(image, row, column)
        x0, y0 = square_origin(row, column)
        rows = [image.row(y0 + y, x0 + 1, x0 + SQUARE) for y in range(1, SQUARE)]
        if rows == self._human:
            return "H"
        if rows == self._computer:
            return "C"
        if all(r == self._green for r in rows):
            return "."
        return "*" if self._is_mark(image, row, column) else "?"

    def _is_mark(self, image, row, column):
        left, top, right, bottom = mark_box(row, column)
        x0, y0 = square_origin(row, column)
        blue = 0
        for y in range(y0 + 1, y0 + SQUARE):
            for x in range(x0 + 1, x0 + SQUARE):
                colour = image.pixel(x, y)
                if left <= x < right and top <= y < bottom:
                    if colour not in self._in_box:
                        return False
                    blue += colour == MARK_BLUE
                elif colour != GREEN:
                    return False
        cx, cy = (left + right) // 2, (top + bottom) // 2
        # A filled circle holds well over half its box in inner pixels.
        return blue > layout.MARK_SIZE ** 2 // 2 and image.pixel(cx, cy) == MARK_BLUE

    def _square_near(self, image, row, column):
        x0, y0 = square_origin(row, column)
        # Two pixels in from the grid, which a scaled line may widen.
        rows = [image.row(y0 + y, x0 + 2, x0 + SQUARE) for y in range(2, SQUARE)]
        candidates = {
            "H": [r[3:] for r in self._human[1:]],
            "C": [r[3:] for r in self._computer[1:]],
            ".": [self._green[3:]] * (SQUARE - 2),
        }
        count = 3 * (SQUARE - 2) ** 2
        distance = {
            name: sum(abs(a - b) for got, want in zip(rows, picture) for a, b in zip(got, want)) /
            count
            for name, picture in candidates.items()
        }
        # Resampled discs stay within a few levels; an empty square stays green.
        best = min(distance, key=distance.get)
        if distance[best] < (3 if best == "." else 20):
            return best
        left, top, right, bottom = mark_box(row, column)
        near = lambda colour, want: all(abs(a - b) <= 24 for a, b in zip(colour, want))
        blue = sum(near(image.pixel(x, y), MARK_BLUE) for y in range(top, bottom)
                   for x in range(left, right))
        cx, cy = (left + right) // 2, (top + bottom) // 2
        outside = [image.pixel(x, y) for y in range(y0 + 2, y0 + SQUARE - 1)
                   for x in range(x0 + 2, x0 + SQUARE - 1)
                   if not (left - 1 <= x < right + 1 and top - 1 <= y < bottom + 1)]
        if (blue > layout.MARK_SIZE ** 2 // 2 and near(image.pixel(cx, cy), MARK_BLUE) and
                all(near(colour, GREEN) for colour in outside)):
            return "*"
        return "?"

    def board(self, image):
        return "/".join("".join(self.square(image, r, c) for c in range(8)) for r in range(8))


def _blend_weight(colour, ink):
    """How far colour lies from GREEN towards ink (0..1), or None when off that line."""
    best = None
    for channel in range(3):
        span = ink[channel] - GREEN[channel]
        if span:
            best = (colour[channel] - GREEN[channel]) / span
            break
    if best is None or best < -0.02 or best > 1.02:
        return None
    for channel in range(3):
        expect = GREEN[channel] + best * (ink[channel] - GREEN[channel])
        if abs(colour[channel] - expect) > 4:
            return None
    return best


def read_score_text(image, name, rect=None):
    """Checks one score text: every pixel of its rectangle is the background
    or a blend of the background and the text colour, and some pixels are the
    text colour itself. Returns (ink coverage as a dict from (x, y), relative to
    the rectangle, to 0..1, ink bounding box) or raises ValueError with what is wrong.
    """
    (left, top, right, bottom), ink = SCORE_RECTS[name]
    if rect is not None:
        left, top, right, bottom = rect
    coverage = {}
    mask = set()
    full = 0
    for y in range(top, bottom):
        for x in range(left, right):
            colour = image.pixel(x, y)
            if colour == GREEN:
                continue
            weight = _blend_weight(colour, ink)
            if weight is None:
                raise ValueError(f"{name} score: pixel ({x}, {y}) is {colour}, neither the "
                                 f"background {GREEN} nor a blend with the text colour {ink}")
            coverage[(x - left, y - top)] = weight
            if weight >= 0.5:
                mask.add((x - left, y - top))
            full += weight >= 0.97
    if not full:
        raise ValueError(f"{name} score: no pixel of the text colour {ink} in "
                         f"({left}, {top}, {right}, {bottom})")
    xs = [x for x, _ in mask]
    ys = [y for _, y in mask]
    return coverage, (min(xs) + left, min(ys) + top, max(xs) + left, max(ys) + top)


def glyph_similarity(a, b, threshold=0.97):
    """Overlap (intersection over union) of the fully inked pixels of two coverages from
    read_score_text. Anti-aliasing may blend dark and light text along different
    curves (Wine does), so only the pixels the glyphs cover fully are compared."""
    inked_a = {key for key, weight in a.items() if weight > threshold}
    inked_b = {key for key, weight in b.items() if weight > threshold}
    union = inked_a | inked_b
    return len(inked_a & inked_b) / len(union) if union else 1.0


def aligned_glyph_similarity(a, b, reach=1):
    """glyph_similarity with b moved by up to `reach` pixels each way, the best
    of them: at a fractional scale equal texts may land a device pixel apart."""
    return max(glyph_similarity(a, {(x + dx, y + dy): w for (x, y), w in b.items()})
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))
