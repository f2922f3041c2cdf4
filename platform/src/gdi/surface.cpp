#include "gdi/surface.h"

#include "shared/window_pixels.h"

#include <algorithm>
#include <cstring>

namespace w32layer::gdi {

Surface SurfaceOf(const Dc& dc, Access access) {
    Surface surface;
    if (dc.window) {
        PixelBuffer* buffer = dc.windowPixels != nullptr ? dc.windowPixels(dc.hwnd) : nullptr;
        if (buffer != nullptr) {
            buffer->drawn = true;  // even when nothing of it shows
        }
        if (buffer != nullptr && buffer->width > 0 && buffer->height > 0 &&
            buffer->pixels.size() >= static_cast<std::size_t>(buffer->width) *
                                         static_cast<std::size_t>(buffer->height)) {
            surface.pixels = buffer->pixels.data();
            surface.width = buffer->width;
            surface.height = buffer->height;
            surface.window = buffer;
            if (access == Access::Draw) {
                buffer->changed = true;
            }
        }
    } else if (dc.bitmap != nullptr) {
        surface.pixels = dc.bitmap->pixels.data();
        surface.width = dc.bitmap->width;
        surface.height = dc.bitmap->height;
        surface.mono = dc.bitmap->mono;
    }
    return surface;
}

std::uint32_t PixelFor(const Surface& surface, COLORREF color) {
    const std::uint32_t r = GetRValue(color);
    const std::uint32_t g = GetGValue(color);
    const std::uint32_t b = GetBValue(color);
    if (surface.mono) {
        return r + g + b >= 383 ? 0xFFFFFFu : 0u;
    }
    return (r << 16) | (g << 8) | b;
}

void FillSpan(const Surface& surface, int x0, int x1, int y, std::uint32_t pixel) {
    if (y < 0 || y >= surface.height) {
        return;
    }
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface.width);
    if (x0 >= x1) {
        return;
    }
    std::uint32_t* row = &surface.At(0, y);
    std::fill(row + x0, row + x1, pixel);
}

void FillBox(const Surface& surface, int x0, int y0, int x1, int y1, std::uint32_t pixel) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, surface.height);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, surface.width);
    if (y0 >= y1 || x0 >= x1) {
        return;
    }
    // One row filled, the others copied from it: memcpy is the fastest store loop at hand.
    FillSpan(surface, x0, x1, y0, pixel);
    const std::uint32_t* first = &surface.At(x0, y0);
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    for (int y = y0 + 1; y < y1; ++y) {
        std::memcpy(&surface.At(x0, y), first, bytes);
    }
}

}  // namespace w32layer::gdi
