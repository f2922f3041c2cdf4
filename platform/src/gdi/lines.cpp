// MoveToEx and LineTo: a one-pixel line from the current position up to,
// not including, the end point, which becomes the current position.
#include "gdi/surface.h"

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
