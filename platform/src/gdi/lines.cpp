// MoveToEx and LineTo: a one-pixel line from the current position up to,
// not including, the end point, which becomes the current position.
#include "core/api_boundary.h"
#include "gdi/drawing.h"

using namespace w32layer::gdi;
using w32layer::core::Guarded;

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
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr) {
            return FALSE;
        }
        const POINT from = dc->position;
        dc->position = POINT{x, y};
        if (!ExtentOf(*dc) || dc->pen == nullptr || dc->pen->hollow ||
            (from.x == x && from.y == y)) {
            return TRUE;
        }
        Draw(*dc, LineOp{from.x, from.y, x, y, PixelFor(MonoOf(*dc), dc->pen->color)});
        return TRUE;
    });
}
