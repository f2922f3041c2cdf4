// Painting drawing calls into pixels: each kind of call, clipped to the surface.
#include "gdi/drawing.h"

#include "gdi/ellipse_shape.h"
#include "gdi/line_walk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace w32layer::gdi {
namespace {

void PaintFill(const Surface& surface, const FillOp& op) {
    FillArea(surface, op.area.left, op.area.top, op.area.right, op.area.bottom, op.pixel);
}

// The figure and its outline for one row: the outline is every pixel of the
// figure with a neighbour (left, right, above, below) outside it.
void PaintEllipse(const Surface& surface, const EllipseOp& op) {
    // This refers to the one cached figure, so nothing in this function may ask for an ellipse of
    // another size while it is in use.
    const EllipseShape& shape = EllipseShapeOf(op.width, op.height);
    if (shape.Empty()) {
        return;
    }
    const int h = op.height;
    const long long left = op.left;
    // Only the rows that can land on the surface.
    const int firstRow =
        static_cast<int>(std::max<long long>(0, static_cast<long long>(surface.top) - op.top));
    // With surface rows 32 to 63 and a 30-row figure whose top is 20, the rows run from 12 to 29.
    // When the figure lies wholly above or below the surface, firstRow ends up past lastRow and
    // the loop does not run.
    const int lastRow = static_cast<int>(
        std::min<long long>(h - 1, static_cast<long long>(surface.bottom) - 1 - op.top));
    // Rows beyond the figure yield the empty span 1..0. That forces innerFirst to at least 1 and
    // innerLast to at most 0, so the figure's top and bottom rows come out as all outline.
    auto span = [&](int row, int& first, int& last) {
        if (row < 0 || row >= h) {
            first = 1;
            last = 0;
            return;
        }
        shape.Row(row, first, last);
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        int first, last, aboveFirst, aboveLast, belowFirst, belowLast;
        span(row, first, last);
        span(row - 1, aboveFirst, aboveLast);
        span(row + 1, belowFirst, belowLast);
        // A pixel is inner when its left, right, upper and lower neighbours all belong to the
        // figure. For a row spanning 2..9 with 4..7 above and 1..10 below, the inner part is
        // max(3, 4, 1) = 4 to min(8, 7, 10) = 7, which leaves 2..3 and 8..9 as outline.
        const int innerFirst = std::max({first + 1, aboveFirst, belowFirst});
        const int innerLast = std::min({last - 1, aboveLast, belowLast});
        const long long y = static_cast<long long>(op.top) + row;
        if (innerFirst > innerLast) {
            // No inner part: the whole row is edge, and the pen takes precedence over the brush.
            if (op.outline) {
                FillSpan(surface, left + first, left + last + 1, y, op.pen);
            } else if (op.fill) {
                FillSpan(surface, left + first, left + last + 1, y, op.brush);
            }
            continue;
        }
        if (op.outline) {
            FillSpan(surface, left + first, left + innerFirst, y, op.pen);
            FillSpan(surface, left + innerLast + 1, left + last + 1, y, op.pen);
        } else if (op.fill) {
            // Without an outline the edge pixels go to the brush, so the figure keeps its full
            // size whether or not it has a pen.
            FillSpan(surface, left + first, left + innerFirst, y, op.brush);
            FillSpan(surface, left + innerLast + 1, left + last + 1, y, op.brush);
        }
        if (op.fill) {
            FillSpan(surface, left + innerFirst, left + innerLast + 1, y, op.brush);
        }
    }
}

void PaintLine(const Surface& surface, const LineOp& op) {
    // Widened to 64 bits so that the + 1 steps below cannot overflow at the ends of the int range.
    const long long x0 = op.fromX, y0 = op.fromY, x1 = op.toX, y1 = op.toY;
    // Nothing to draw when the line's box misses the surface.
    if ((x0 < surface.left && x1 < surface.left) || (y0 < surface.top && y1 < surface.top) ||
        (x0 >= surface.right && x1 >= surface.right) ||
        (y0 >= surface.bottom && y1 >= surface.bottom)) {
        return;
    }
    // Horizontal and vertical lines, the grid's: the same pixels, clipped first.
    if (y0 == y1) {
        // The start is painted and the end is not, whichever way the line runs: from 10 to 4 it
        // covers 5..10. A line whose ends are equal gives an empty span.
        const long long first = x0 < x1 ? x0 : x1 + 1;
        const long long last = x0 < x1 ? x1 - 1 : x0;
        FillSpan(surface, first, last + 1, y0, op.pixel);
        return;
    }
    if (x0 == x1) {
        // The same rule for columns: from 8 up to 3 it covers rows 4..8.
        const long long first = y0 < y1 ? y0 : y1 + 1;
        const long long last = y0 < y1 ? y1 - 1 : y0;
        FillArea(surface, x0, first, x0 + 1, last + 1, op.pixel);
        return;
    }
    // The walk starts at the line's true start and not at the surface's edge, because the steps
    // depend on the accumulated error. A line painted tile by tile thus takes the same pixels as
    // one painted whole.
    WalkLine(x0, y0, x1, y1, [&](long long x, long long y) {
        if (surface.Contains(x, y)) {
            surface.At(static_cast<int>(x), static_cast<int>(y)) = op.pixel;
        }
    });
}

void PaintCopy(const Surface& surface, const CopyOp& op) {
    const int x0 = std::max(op.x, surface.left);
    const int x1 = std::min(op.x + op.width, surface.right);
    const int y0 = std::max(op.y, surface.top);
    const int y1 = std::min(op.y + op.height, surface.bottom);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        // Whatever clipping cut off at the left and top is skipped in the source as well: with x =
        // -3, sourceX = 5 and a surface starting at 0, the first column read is 8. The row is
        // widened before it is multiplied by the stride, so the offset is not computed in int.
        const std::uint32_t* in =
            op.source->data.get() +
            static_cast<std::ptrdiff_t>(op.sourceY + (y - op.y)) * op.sourceStride +
            (op.sourceX + (x0 - op.x));
        std::uint32_t* out = &surface.At(x0, y);
        switch (op.convert) {
            case CopyOp::Convert::None:
                std::memcpy(out, in, count * sizeof(std::uint32_t));
                break;
            case CopyOp::Convert::MonoToColour:
                // White bits take the destination's background colour, black bits its text colour.
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = in[i] != 0 ? op.white : op.black;
                }
                break;
            case CopyOp::Convert::ColourToMono:
                // Pixels of the source's background colour become white, all others black.
                for (std::size_t i = 0; i < count; ++i) {
                    // The match is exact: a shade that differs by a single step turns black.
                    out[i] = in[i] == op.background ? 0xFFFFFFu : 0u;
                }
                break;
        }
    }
}

}  // namespace

const EllipseShape& EllipseShapeOf(int width, int height) {
    // Ellipses of one size often come many to a frame: keep the last figure.
    static EllipseShape cached(0, 0);
    if (cached.Width() != width || cached.Height() != height) {
        // Overwrites the shared figure in place, so a reference returned earlier now describes the
        // new size. Callers must be done with one figure before asking for another.
        cached = EllipseShape(width, height);
    }
    return cached;
}
// Areas that do not meet give a result with its edges crossed, such as left 20 and right 10, so
// callers test Empty() before using it.
Area Intersect(const Area& a, const Area& b) {
    return Area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

// Presenting skips tiles whose calls compare equal, so everything PaintCopy reads has to count
// here, directly or through sourceId. A field left out would leave old pixels on the window.
bool CopyOp::operator==(const CopyOp& other) const {
    // The contents' id stands for the source: a store keeps its id while anything holds it.
    return x == other.x && y == other.y && width == other.width && height == other.height &&
           sourceX == other.sourceX && sourceY == other.sourceY &&
           sourceStride == other.sourceStride && sourceId == other.sourceId &&
           convert == other.convert && white == other.white && black == other.black &&
           background == other.background;
}

// Each painter clips to the surface itself, so a call may reach far outside it; tiles and whole
// bitmaps are painted through this same path. The last branch takes whatever kind is left as text,
// so a new kind of call needs its own branch here and in BoundsOf.
void Paint(const Surface& surface, const Op& op) {
    std::visit(
        [&](const auto& call) {
            using T = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                PaintFill(surface, call);
            } else if constexpr (std::is_same_v<T, EllipseOp>) {
                PaintEllipse(surface, call);
            } else if constexpr (std::is_same_v<T, LineOp>) {
                PaintLine(surface, call);
            } else if constexpr (std::is_same_v<T, CopyOp>) {
                PaintCopy(surface, call);
            } else {
                PaintText(surface, call);
            }
        },
        op);
}

// Must cover every pixel that Paint may change for the call: Draw marks damage by it, and
// SortIntoTiles uses it to choose the tiles a call is painted in. Too large only costs work, while
// too small leaves stale pixels.
Area BoundsOf(const Op& op) {
    return std::visit(
        [](const auto& call) -> Area {
            using T = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                return call.area;
            } else if constexpr (std::is_same_v<T, EllipseOp>) {
                // Added in 64 bits and then clamped, so a figure near the end of the int range
                // keeps its right and bottom edges beyond its left and top.
                return Area{call.left, call.top,
                            ClampToInt(static_cast<long long>(call.left) + call.width),
                            ClampToInt(static_cast<long long>(call.top) + call.height)};
            } else if constexpr (std::is_same_v<T, LineOp>) {
                // Both ends are included, although the end point is not painted, so direction does
                // not matter: from x = 10 to x = 4 the box spans 4 up to, not including, 11, while
                // the pixels are 5..10.
                return Area{std::min(call.fromX, call.toX), std::min(call.fromY, call.toY),
                            ClampToInt(static_cast<long long>(std::max(call.fromX, call.toX)) + 1),
                            ClampToInt(static_cast<long long>(std::max(call.fromY, call.toY)) + 1)};
            } else if constexpr (std::is_same_v<T, CopyOp>) {
                return Area{call.x, call.y, call.x + call.width, call.y + call.height};
            } else {
                // Paper and glyphs are both cut to the clip, so it bounds the text without
                // measuring any glyph.
                return call.clip;
            }
        },
        op);
}

}  // namespace w32layer::gdi
