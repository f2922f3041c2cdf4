// The pixels a one-pixel line takes, for painting it at 1x and at a scale.
#pragma once

#include <cstdlib>

namespace w32layer::gdi {

// Visits each pixel from (x0, y0) up to, not including, (x1, y1), in order:
// Bresenham over 64-bit differences, so far-off points cannot overflow.
template <typename Visit>
void WalkLine(long long x0, long long y0, long long x1, long long y1, Visit&& visit) {
    long long cx = x0, cy = y0;
    const long long dx = std::llabs(x1 - cx);
    const long long dy = -std::llabs(y1 - cy);
    const int sx = cx < x1 ? 1 : -1;
    const int sy = cy < y1 ? 1 : -1;
    long long error = dx + dy;
    while (cx != x1 || cy != y1) {
        visit(cx, cy);
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += sx;
        }
        if (twice <= dx) {
            error += dx;
            cy += sy;
        }
    }
}

}  // namespace w32layer::gdi
