// MoveToEx and LineTo: a one-pixel line from the current position up to,
// not including, the end point, which becomes the current position.
#include "gdi/surface.h"

#include <algorithm>
#include <cstdlib>

using namespace w32layer::gdi;

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    if (previous != nullptr) {
        *previous = dc->position;
    }
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    const POINT from = dc->position;
    dc->position = POINT{x, y};
    Surface surface = SurfaceOf(*dc);
    if (!surface || dc->pen == nullptr || dc->pen->hollow) {
        return TRUE;
    }
    // Nothing to draw when the line's box misses the surface.
    if ((from.x < 0 && x < 0) || (from.y < 0 && y < 0) ||
        (from.x >= surface.width && x >= surface.width) ||
        (from.y >= surface.height && y >= surface.height)) {
        return TRUE;
    }
    const std::uint32_t pixel = PixelFor(surface, dc->pen->color);
    // Horizontal and vertical lines, the grid's: the same pixels, clipped first.
    if (from.y == y || from.x == x) {
        if (from.y == y) {
            const long long first = from.x < x ? from.x : static_cast<long long>(x) + 1;
            const long long last = from.x < x ? static_cast<long long>(x) - 1 : from.x;
            FillSpan(surface, static_cast<int>(std::max(first, -1LL)),
                     static_cast<int>(std::min(last + 1, static_cast<long long>(surface.width))), y,
                     pixel);
        } else {
            const long long first = from.y < y ? from.y : static_cast<long long>(y) + 1;
            const long long last = from.y < y ? static_cast<long long>(y) - 1 : from.y;
            FillBox(surface, x, static_cast<int>(std::max(first, -1LL)), x + 1,
                    static_cast<int>(std::min(last + 1, static_cast<long long>(surface.height))),
                    pixel);
        }
        return TRUE;
    }
    // Bresenham over 64-bit differences, so far-off points cannot overflow.
    long long cx = from.x, cy = from.y;
    const long long dx = std::llabs(static_cast<long long>(x) - cx);
    const long long dy = -std::llabs(static_cast<long long>(y) - cy);
    const int sx = cx < x ? 1 : -1;
    const int sy = cy < y ? 1 : -1;
    long long error = dx + dy;
    while (cx != x || cy != y) {
        if (cx >= 0 && cy >= 0 && cx < surface.width && cy < surface.height) {
            surface.At(static_cast<int>(cx), static_cast<int>(cy)) = pixel;
        }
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
    return TRUE;
}
