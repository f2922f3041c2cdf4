// Filled shapes and single pixels.
#include "core/api_boundary.h"
#include "gdi/ellipse_shape.h"
#include "gdi/surface.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

namespace {

// Corners in either order; right and bottom are left out.
void Normalise(int& left, int& top, int& right, int& bottom) {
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
    Dc* dc = FindDc(hdc);
    auto* brush = FindAs<Brush>(brushHandle, Kind::Brush);
    if (dc == nullptr || rect == nullptr || brush == nullptr) {
        return 0;
    }
    Surface surface = SurfaceOf(*dc);
    if (brush->hollow || !surface) {
        return 1;
    }
    int left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    Normalise(left, top, right, bottom);
    FillBox(surface, left, top, right, bottom, PixelFor(surface, brush->color));
    return 1;
}

BOOL WINAPI PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    Surface surface = SurfaceOf(*dc);
    std::uint32_t pixel;
    if (rop == BLACKNESS) {
        pixel = 0;
    } else if (rop == WHITENESS) {
        pixel = 0xFFFFFFu;
    } else if (rop == PATCOPY) {
        if (dc->brush == nullptr || dc->brush->hollow) {
            return TRUE;
        }
        pixel = PixelFor(surface, dc->brush->color);
    } else {
        return FALSE;
    }
    if (!surface) {
        return TRUE;
    }
    int left = x, top = y;
    int right = static_cast<int>(
        std::clamp(static_cast<long long>(x) + width, -(1LL << 31), (1LL << 31) - 1));
    int bottom = static_cast<int>(
        std::clamp(static_cast<long long>(y) + height, -(1LL << 31), (1LL << 31) - 1));
    Normalise(left, top, right, bottom);
    FillBox(surface, left, top, right, bottom, pixel);
    return TRUE;
}

// The figure and its outline for one row: the outline is every pixel of the
// figure with a neighbour (left, right, above, below) outside it.
BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr) {
            return FALSE;
        }
        Normalise(left, top, right, bottom);
        const long long width = static_cast<long long>(right) - left;
        const long long height = static_cast<long long>(bottom) - top;
        Surface surface = SurfaceOf(*dc);
        if (!surface || width > kMaxEllipseSide || height > kMaxEllipseSide) {
            return TRUE;
        }
        // The game draws many marks of one size in a frame: keep the last figure.
        static EllipseShape cached(0, 0);
        if (cached.Width() != width || cached.Height() != height) {
            cached = EllipseShape(static_cast<int>(width), static_cast<int>(height));
        }
        const EllipseShape& shape = cached;
        if (shape.Empty()) {
            return TRUE;
        }
        const bool outline = dc->pen != nullptr && !dc->pen->hollow;
        const bool fill = dc->brush != nullptr && !dc->brush->hollow;
        const std::uint32_t penPixel = outline ? PixelFor(surface, dc->pen->color) : 0;
        const std::uint32_t brushPixel = fill ? PixelFor(surface, dc->brush->color) : 0;
        const int h = static_cast<int>(height);
        // Only the rows that can land on the surface.
        const int firstRow = static_cast<int>(std::max<long long>(0, -static_cast<long long>(top)));
        const int lastRow = static_cast<int>(
            std::min<long long>(h - 1, static_cast<long long>(surface.height) - 1 - top));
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
            const int y = top + row;
            if (innerFirst > innerLast) {
                if (outline) {
                    FillSpan(surface, left + first, left + last + 1, y, penPixel);
                } else if (fill) {
                    FillSpan(surface, left + first, left + last + 1, y, brushPixel);
                }
                continue;
            }
            if (outline) {
                FillSpan(surface, left + first, left + innerFirst, y, penPixel);
                FillSpan(surface, left + innerLast + 1, left + last + 1, y, penPixel);
            } else if (fill) {
                FillSpan(surface, left + first, left + innerFirst, y, brushPixel);
                FillSpan(surface, left + innerLast + 1, left + last + 1, y, brushPixel);
            }
            if (fill) {
                FillSpan(surface, left + innerFirst, left + innerLast + 1, y, brushPixel);
            }
        }
        return TRUE;
    });
}

// Outline in [left, right - 1] x [top, bottom - 1], inside filled with the brush.
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return FALSE;
    }
    Normalise(left, top, right, bottom);
    Surface surface = SurfaceOf(*dc);
    if (!surface || left == right || top == bottom) {
        return TRUE;
    }
    const bool outline = dc->pen != nullptr && !dc->pen->hollow;
    if (dc->brush != nullptr && !dc->brush->hollow) {
        const int inset = outline ? 1 : 0;
        FillBox(surface, left + inset, top + inset, right - inset, bottom - inset,
                PixelFor(surface, dc->brush->color));
    }
    if (outline) {
        const std::uint32_t pen = PixelFor(surface, dc->pen->color);
        FillBox(surface, left, top, right, top + 1, pen);
        FillBox(surface, left, bottom - 1, right, bottom, pen);
        FillBox(surface, left, top, left + 1, bottom, pen);
        FillBox(surface, right - 1, top, right, bottom, pen);
    }
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    Surface surface = SurfaceOf(*dc);
    if (!surface || !surface.Contains(x, y)) {
        return CLR_INVALID;
    }
    return ColorOfPixel(surface.At(x, y));
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr) {
        return CLR_INVALID;
    }
    Surface surface = SurfaceOf(*dc);
    if (!surface || !surface.Contains(x, y)) {
        return CLR_INVALID;
    }
    surface.At(x, y) = PixelFor(surface, color);
    return ColorOfPixel(surface.At(x, y));
}
