// Windows does not document which pixels an ellipse's curve takes, so the rule
// here was measured from Wine's Ellipse (a one-pixel pen into 32-bit bitmaps,
// every box from 1 x 1 to 40 x 40, and 60 x 60 and 100 x 100). It reproduces
// every square box and every box with a side of 1 or 2 pixels exactly. For
// about a quarter of the other non-square boxes Wine's figure differs at some
// pixels near the ends of the curve (and for a few very thin ones Wine paints
// stray rows outside the box).
//
// The rule: with the centre at the box's middle and the radii running from
// centre to the outer pixel centres, a pixel is inside if its column offset is
// within the curve's half-width at its row, rounded to the pixel grid, or its
// row offset within the curve's half-height at its column, rounded the same
// way. Rounding goes to the nearer grid offset, exact ties and a hair beyond
// (up to 0.01 pixel) toward the centre, never below the innermost offset.
// The outline is the pixels of that figure next (left, right, above, below)
// to a pixel outside it.
#include "gdi/ellipse_shape.h"

#include <algorithm>
#include <cmath>

namespace w32layer::gdi {

namespace {

// All lengths doubled, so half-pixel offsets are integers. The half-extent, at
// offset `t2` along the other axis, of an ellipse with radii r1_2 (this axis)
// and r2_2 (the other), on this axis's grid; -1 when t2 is beyond the curve.
long long Extent2(long long r1_2, long long r2_2, long long t2) {
    double q;
    if (r2_2 == 0) {
        q = t2 == 0 ? 1.0 : -1.0;
    } else {
        const double ratio = static_cast<double>(t2) / static_cast<double>(r2_2);
        q = 1.0 - ratio * ratio;
    }
    if (q < 0.0) {
        return -1;
    }
    const double value = static_cast<double>(r1_2) * std::sqrt(q) / 2.0;
    const double frac = (r1_2 % 2 != 0) ? 0.5 : 0.0;
    const double steps = std::floor(value - frac + 0.49);
    const double rounded = std::max(frac + steps, frac);
    return std::llround(rounded * 2.0);
}

}  // namespace

EllipseShape::EllipseShape(int width, int height)
    : width_(width),
      height_(height),
      // Wine draws nothing for a 1 x 1 box.
      empty_(width <= 0 || height <= 0 || (width == 1 && height == 1)) {
    if (empty_) {
        return;
    }
    const long long a2 = width_ - 1;
    first_.resize(static_cast<std::size_t>((height_ + 1) / 2));
    for (std::size_t row = 0; row < first_.size(); ++row) {
        first_[row] = static_cast<int>((a2 - HalfSpan2(static_cast<int>(row))) / 2);
    }
}

long long EllipseShape::HalfSpan2(int row) const {
    const long long a2 = width_ - 1;
    const long long b2 = height_ - 1;
    const long long y2 = std::llabs(2LL * row - b2);
    long long best = Extent2(a2, b2, y2);
    // Column rule: the widest column offset whose half-height reaches this row.
    // The half-height shrinks as the offset grows, so search the grid of offsets.
    long long lo = 0;       // index k of offset a2 % 2 + 2k, known to pass if any
    long long hi = a2 / 2;  // largest index
    const long long base = a2 % 2;
    if (Extent2(b2, a2, base) < y2) {
        return best;
    }
    while (lo < hi) {
        const long long mid = (lo + hi + 1) / 2;
        if (Extent2(b2, a2, base + 2 * mid) >= y2) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return std::max(best, base + 2 * lo);
}

void EllipseShape::Row(int row, int& first, int& last) const {
    const int upper = row < height_ - 1 - row ? row : height_ - 1 - row;
    first = first_[static_cast<std::size_t>(upper)];
    last = width_ - 1 - first;
}

}  // namespace w32layer::gdi
