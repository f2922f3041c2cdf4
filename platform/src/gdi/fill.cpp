// Filled shapes and single pixels.
#include "core/api_boundary.h"
#include "gdi/drawing.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

namespace {

// Corners in either order; right and bottom are left out.
void Normalise(int& left, int& top, int& right, int& bottom) {
    // Swapped corners still cover the same pixels: 30 and 10 become 10 and 30, that is columns 10
    // to 29. Equal corners stay equal and give an empty area.
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
}

// Larger figures are not drawn: their row table would be out of all proportion.
constexpr long long kMaxEllipseSide = 1 << 16;

}  // namespace

int WINAPI FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
    return Guarded<int>(0, [&]() -> int {
        Dc* dc = FindDc(hdc);
        auto* brush = FindAs<Brush>(brushHandle, Kind::Brush);
        if (dc == nullptr || rect == nullptr || brush == nullptr) {
            return 0;
        }
        // Nothing to paint still counts as success; 0 is kept for a bad handle or a null
        // rectangle.
        if (brush->hollow || !ExtentOf(*dc)) {
            return 1;
        }
        int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
        Normalise(left, top, right, bottom);
        Draw(*dc, FillOp{Area{left, top, right, bottom}, PixelFor(MonoOf(*dc), brush->color)});
        return 1;
    });
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr) {
            return FALSE;
        }
        std::uint32_t pixel;
        if (rop == BLACKNESS) {
            pixel = 0;
        } else if (rop == WHITENESS) {
            // Needs no PixelFor: a set bit in a monochrome bitmap is stored as 0xFFFFFF too, as
            // white is in a colour one.
            pixel = 0xFFFFFFu;
        } else if (rop == PATCOPY) {
            if (dc->brush == nullptr || dc->brush->hollow) {
                return TRUE;
            }
            pixel = PixelFor(MonoOf(*dc), dc->brush->color);
        } else {
            // Refused before the extent is looked at, so an unsupported rop fails even on a DC
            // with nothing to draw on.
            return FALSE;
        }
        if (!ExtentOf(*dc)) {
            return TRUE;
        }
        int left = x, top = y;
        // Added in 64 bits and clamped, since x + width can pass the int range: 2147483647 + 10
        // stays at 2147483647. A negative width reaches left from x: x 10 and width -4 give right
        // 6, which Normalise turns into [6, 10).
        int right = static_cast<int>(
            std::clamp(static_cast<long long>(x) + width, -(1LL << 31), (1LL << 31) - 1));
        int bottom = static_cast<int>(
            std::clamp(static_cast<long long>(y) + height, -(1LL << 31), (1LL << 31) - 1));
        Normalise(left, top, right, bottom);
        Draw(*dc, FillOp{Area{left, top, right, bottom}, pixel});
        return TRUE;
    });
}

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr) {
            return FALSE;
        }
        Normalise(left, top, right, bottom);
        // The corners can lie almost 2^32 apart, so the difference is taken in 64 bits and
        // narrowed to int only once the size limit has passed.
        const long long width = static_cast<long long>(right) - left;
        const long long height = static_cast<long long>(bottom) - top;
        if (!ExtentOf(*dc) || width > kMaxEllipseSide || height > kMaxEllipseSide || width <= 0 ||
            height <= 0) {
            return TRUE;
        }
        EllipseOp op;
        op.left = left;
        op.top = top;
        op.width = static_cast<int>(width);
        op.height = static_cast<int>(height);
        op.outline = dc->pen != nullptr && !dc->pen->hollow;
        op.fill = dc->brush != nullptr && !dc->brush->hollow;
        const bool mono = MonoOf(*dc);
        // An unused colour stays 0 because EllipseOp's equality compares every field; otherwise
        // two calls that paint the same could count as different and be repainted.
        op.pen = op.outline ? PixelFor(mono, dc->pen->color) : 0;
        op.brush = op.fill ? PixelFor(mono, dc->brush->color) : 0;
        if (!op.outline && !op.fill) {
            return TRUE;
        }
        // The figure is made now, so a failure shows here and not when the picture is made.
        EllipseShapeOf(op.width, op.height);
        Draw(*dc, std::move(op));
        return TRUE;
    });
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    return Guarded<COLORREF>(CLR_INVALID, [&]() -> COLORREF {
        Dc* dc = FindDc(hdc);
        // ExtentOf makes no pixels, so a point outside is turned away before SurfaceOf is asked
        // for any.
        if (dc == nullptr || !ExtentOf(*dc).Contains(x, y)) {
            return CLR_INVALID;
        }
        const Surface surface = SurfaceOf(*dc, Access::Read);
        if (!surface || !surface.Contains(x, y)) {
            return CLR_INVALID;
        }
        return ColorOfPixel(surface.At(x, y));
    });
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    return Guarded<COLORREF>(CLR_INVALID, [&]() -> COLORREF {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || !ExtentOf(*dc).Contains(x, y)) {
            return CLR_INVALID;
        }
        const std::uint32_t pixel = PixelFor(MonoOf(*dc), color);
        // A one-pixel fill, so a bitmap that is still a list just gets one more call. Contains has
        // already put x and y below the width and height, so adding 1 cannot overflow.
        Draw(*dc, FillOp{Area{x, y, x + 1, y + 1}, pixel});
        // Gives back the colour as converted for this DC's format, not the argument itself.
        return ColorOfPixel(pixel);
    });
}
