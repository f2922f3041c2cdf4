// The pixels a DC draws on: its selected bitmap, or the window's client area;
// or a part of either, for painting a recorded picture a piece at a time.
#pragma once

#include "gdi/gdi_objects.h"

#include <cstddef>
#include <cstdint>

namespace w32layer::gdi {

struct Surface {
    // Pixel (left, top); rows `stride` pixels apart. 0x00RRGGBB.
    std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    // The pixels that exist, in the drawing's coordinates: [left, right) x [top, bottom).
    int left = 0, top = 0, right = 0, bottom = 0;
    bool mono = false;
    PixelBuffer* window = nullptr;  // the window's buffer, for a window DC

    explicit operator bool() const { return pixels != nullptr && left < right && top < bottom; }
    bool Contains(long long x, long long y) const {
        return x >= left && y >= top && x < right && y < bottom;
    }
    std::uint32_t& At(int x, int y) const {
        return pixels[static_cast<std::ptrdiff_t>(y - top) * stride + (x - left)];
    }
};

// Looked up afresh for every operation: a window's pixels move with its size.
// Write: the caller writes (a window's caller says where with AddDamage, a
// bitmap's contents get a new id). Read: the caller only reads.
// A bitmap that is still a list of calls is made into pixels first.
enum class Access { Write, Read };
Surface SurfaceOf(const Dc& dc, Access access);
// The whole of a window's pixels (the buffer must hold width * height of them).
Surface WindowSurface(PixelBuffer& buffer);

// COLORREF (0x00BBGGRR) to the pixel that a surface stores (0x00RRGGBB); a
// monochrome surface takes the nearer of black and white.
std::uint32_t PixelFor(const Surface& surface, COLORREF color);
inline COLORREF ColorOfPixel(std::uint32_t pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Fills [x0, x1) x [y0, y1) after clipping to the surface.
void FillSpan(const Surface& surface, long long x0, long long x1, long long y, std::uint32_t pixel);
void FillArea(const Surface& surface, long long x0, long long y0, long long x1, long long y1,
              std::uint32_t pixel);

// A window's pixels changed inside this area (client coordinates).
void AddDamage(PixelBuffer& buffer, int left, int top, int right, int bottom);

}  // namespace w32layer::gdi
