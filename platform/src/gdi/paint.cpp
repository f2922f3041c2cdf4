// Painting drawing calls into pixels: each kind of call at 1x, clipped to
// the surface, and the one dispatch that hands a call to its painter at 1x
// or at a window's scale.
#include "gdi/drawing.h"

#include "gdi/ellipse_shape.h"
#include "gdi/line_walk.h"
#include "gdi/scaled_paint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace w32layer::gdi {
namespace {

void PaintUnscaled(const Surface& surface, const FillOp& op) {
    FillArea(surface, op.area.left, op.area.top, op.area.right, op.area.bottom, op.pixel);
}

// The figure and its outline for one row: the outline is every pixel of the
// figure with a neighbour (left, right, above, below) outside it.
void PaintUnscaled(const Surface& surface, const EllipseOp& op) {
    const EllipseShape& shape = EllipseShapeOf(op.width, op.height);
    if (shape.Empty()) {
        return;
    }
    const int h = op.height;
    const long long left = op.left;
    // Only the rows that can land on the surface.
    const int firstRow =
        static_cast<int>(std::max<long long>(0, static_cast<long long>(surface.top) - op.top));
    const int lastRow = static_cast<int>(
        std::min<long long>(h - 1, static_cast<long long>(surface.bottom) - 1 - op.top));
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
        const int innerFirst = std::max({first + 1, aboveFirst, belowFirst});
        const int innerLast = std::min({last - 1, aboveLast, belowLast});
        const long long y = static_cast<long long>(op.top) + row;
        if (innerFirst > innerLast) {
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
            FillSpan(surface, left + first, left + innerFirst, y, op.brush);
            FillSpan(surface, left + innerLast + 1, left + last + 1, y, op.brush);
        }
        if (op.fill) {
            FillSpan(surface, left + innerFirst, left + innerLast + 1, y, op.brush);
        }
    }
}

void PaintUnscaled(const Surface& surface, const LineOp& op) {
    const long long x0 = op.fromX, y0 = op.fromY, x1 = op.toX, y1 = op.toY;
    // Nothing to draw when the line's box misses the surface.
    if ((x0 < surface.left && x1 < surface.left) || (y0 < surface.top && y1 < surface.top) ||
        (x0 >= surface.right && x1 >= surface.right) ||
        (y0 >= surface.bottom && y1 >= surface.bottom)) {
        return;
    }
    // Horizontal and vertical lines, the grid's: the same pixels, clipped first.
    if (y0 == y1) {
        const long long first = x0 < x1 ? x0 : x1 + 1;
        const long long last = x0 < x1 ? x1 - 1 : x0;
        FillSpan(surface, first, last + 1, y0, op.pixel);
        return;
    }
    if (x0 == x1) {
        const long long first = y0 < y1 ? y0 : y1 + 1;
        const long long last = y0 < y1 ? y1 - 1 : y0;
        FillArea(surface, x0, first, x0 + 1, last + 1, op.pixel);
        return;
    }
    WalkLine(x0, y0, x1, y1, [&](long long x, long long y) {
        if (surface.Contains(x, y)) {
            surface.At(static_cast<int>(x), static_cast<int>(y)) = op.pixel;
        }
    });
}

void PaintUnscaled(const Surface& surface, const CopyOp& op) {
    const int x0 = std::max(op.x, surface.left);
    const int x1 = std::min(op.x + op.width, surface.right);
    const int y0 = std::max(op.y, surface.top);
    const int y1 = std::min(op.y + op.height, surface.bottom);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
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
                    out[i] = in[i] == op.background ? 0xFFFFFFu : 0u;
                }
                break;
        }
    }
}

void PaintUnscaled(const Surface& surface, const TextOp& op) {
    PaintText(surface, op);
}

void PaintUnscaled(const Surface& surface, const SmoothTriangleOp& op) {
    PaintSmoothTriangle(surface, op, 1.0, 0, 0);
}

Area BoundsOfCall(const FillOp& call) {
    return call.area;
}
Area BoundsOfCall(const EllipseOp& call) {
    return Area{call.left, call.top, ClampToInt(static_cast<long long>(call.left) + call.width),
                ClampToInt(static_cast<long long>(call.top) + call.height)};
}
Area BoundsOfCall(const LineOp& call) {
    return Area{std::min(call.fromX, call.toX), std::min(call.fromY, call.toY),
                ClampToInt(static_cast<long long>(std::max(call.fromX, call.toX)) + 1),
                ClampToInt(static_cast<long long>(std::max(call.fromY, call.toY)) + 1)};
}
Area BoundsOfCall(const CopyOp& call) {
    return Area{call.x, call.y, call.x + call.width, call.y + call.height};
}
Area BoundsOfCall(const TextOp& call) {
    return call.clip;
}
// A pixel more on every side: scaled, a corner's partly covered device pixel
// may lie in the span of the client pixel next to it.
Area BoundsOfCall(const SmoothTriangleOp& call) {
    const auto [left, right] = std::minmax({call.x[0], call.x[1], call.x[2]});
    const auto [top, bottom] = std::minmax({call.y[0], call.y[1], call.y[2]});
    auto down = [](int v) {
        return static_cast<int>(std::floor(static_cast<double>(v) / SmoothTriangleOp::kUnit));
    };
    auto up = [](int v) {
        return static_cast<int>(std::ceil(static_cast<double>(v) / SmoothTriangleOp::kUnit));
    };
    return Area{down(left) - 1, down(top) - 1, up(right) + 1, up(bottom) + 1};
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

void Paint(const Target& target, const Op& op) {
    std::visit(
        [&](const auto& call) {
            if (target.scale != nullptr) {
                PaintScaled(target, call);
            } else {
                PaintUnscaled(target.surface, call);
            }
        },
        op);
}

Area BoundsOf(const Op& op) {
    return std::visit([](const auto& call) { return BoundsOfCall(call); }, op);
}

}  // namespace w32layer::gdi
