// The pixels a DC draws on: its selected bitmap, or the window's client area.
#pragma once

#include "gdi/gdi_objects.h"

#include <cstdint>

namespace w32layer::gdi {

struct Surface {
    std::uint32_t* pixels = nullptr;  // 0x00RRGGBB, top-down
    int width = 0;
    int height = 0;
    bool mono = false;
    PixelBuffer* window = nullptr;  // the window's buffer, for a window DC

    explicit operator bool() const { return pixels != nullptr && width > 0 && height > 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t& At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Looked up afresh for every operation: a window's buffer changes with its size.
// Unless told otherwise, a window's pixels count as changed from here on.
enum class Access { Draw, CompareFirst };
Surface SurfaceOf(const Dc& dc, Access access = Access::Draw);

// COLORREF (0x00BBGGRR) to the pixel that a surface stores (0x00RRGGBB); a
// monochrome surface takes the nearer of black and white.
std::uint32_t PixelFor(const Surface& surface, COLORREF color);
inline COLORREF ColorOfPixel(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Fills [x0, x1) x [y0, y1) after clipping to the surface.
void FillSpan(const Surface& surface, int x0, int x1, int y, std::uint32_t pixel);
void FillBox(const Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel);
inline void PutPixel(const Surface& surface, int x, int y, std::uint32_t pixel) {
    if (surface.Contains(x, y)) {
        surface.At(x, y) = pixel;
    }
}

}  // namespace w32layer::gdi
