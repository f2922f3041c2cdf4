/*
 * Turns a DC into a clipped view of raw 32-bit pixels and fills spans and boxes through that view.
 * SurfaceOf picks the window's client buffer or the selected bitmap's store and does the
 * bookkeeping for a write before it hands out the pointer. PixelFor then makes the value to store,
 * and the fills clip to the surface's bounds. A surface owns nothing, so it must not outlive the
 * buffer or store it points into.
 */
#include "gdi/surface.h"

#include "gdi/drawing.h"
#include "core/window_pixels.h"

#include <algorithm>
#include <cstring>

namespace w32layer::gdi {

Surface WindowSurface(PixelBuffer& buffer) {
    Surface surface;
    // Otherwise the surface keeps its null pointer and empty bounds, and tests false.
    if (buffer.width > 0 && buffer.height > 0 && buffer.data != nullptr) {
        surface.pixels = buffer.data;
        surface.stride = buffer.stride;
        surface.right = buffer.width;
        surface.bottom = buffer.height;
        surface.window = &buffer;
    }
    return surface;
}

Surface SurfaceOf(const Dc& dc, Access access) {
    Surface surface;
    if (dc.window) {
        PixelBuffer* buffer = WindowClientPixels(dc.hwnd);
        if (buffer == nullptr) {
            return surface;
        }
        buffer->drawn = true;  // even when nothing of it shows
        surface = WindowSurface(*buffer);
        if (access != Access::Read) {
            // The recorded picture would no longer match the pixels once they are written
            // directly.
            buffer->picture.reset();
        }
        return surface;
    }
    Bitmap* bitmap = dc.bitmap;
    if (bitmap == nullptr) {
        return surface;
    }
    if (bitmap->pending != nullptr) {
        MakePixels(*bitmap);
    }
    if (bitmap->store == nullptr) {
        return surface;
    }
    if (access != Access::Read) {
        // A recorded copy still reads these pixels: it keeps them, the bitmap changes a copy.
        if (bitmap->store.use_count() > 1) {
            auto own = std::make_shared<PixelStore>(bitmap->store->size);
            std::copy_n(bitmap->store->data.get(), bitmap->store->size, own->data.get());
            bitmap->store = std::move(own);
        }
        // Marked after the split above, so the change lands on the bitmap's own store and not on
        // the one a recorded copy holds.
        bitmap->store->Changed();
    }
    surface.pixels = bitmap->store->data.get();
    surface.stride = bitmap->width;
    surface.right = bitmap->width;
    surface.bottom = bitmap->height;
    surface.mono = bitmap->mono;
    return surface;
}

std::uint32_t PixelFor(const Surface& surface, COLORREF color) {
    const std::uint32_t r = GetRValue(color);
    const std::uint32_t g = GetGValue(color);
    const std::uint32_t b = GetBValue(color);
    if (surface.mono) {
        // The channels' sum runs to 765, so the cut is at half: grey 128 gives 384 and turns
        // white, grey 127 gives 381 and turns black.
        return r + g + b >= 383 ? 0xFFFFFFu : 0u;
    }
    return (r << 16) | (g << 8) | b;
}

void FillSpan(const Surface& surface, long long x0, long long x1, long long y,
              std::uint32_t pixel) {
    if (y < surface.top || y >= surface.bottom) {
        return;
    }
    // Clipped while still 64-bit, so the casts to int below cannot cut off a far-away coordinate.
    x0 = std::max<long long>(x0, surface.left);
    x1 = std::min<long long>(x1, surface.right);
    if (x0 >= x1) {
        return;
    }
    std::uint32_t* row = &surface.At(static_cast<int>(x0), static_cast<int>(y));
    std::fill(row, row + (x1 - x0), pixel);
}

void FillArea(const Surface& surface, long long x0, long long y0, long long x1, long long y1,
              std::uint32_t pixel) {
    y0 = std::max<long long>(y0, surface.top);
    y1 = std::min<long long>(y1, surface.bottom);
    x0 = std::max<long long>(x0, surface.left);
    x1 = std::min<long long>(x1, surface.right);
    if (y0 >= y1 || x0 >= x1) {
        return;
    }
    // One row filled, the others copied from it: memcpy is the fastest store loop at hand.
    FillSpan(surface, x0, x1, y0, pixel);
    const std::uint32_t* first = &surface.At(static_cast<int>(x0), static_cast<int>(y0));
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    for (long long y = y0 + 1; y < y1; ++y) {
        std::memcpy(&surface.At(static_cast<int>(x0), static_cast<int>(y)), first, bytes);
    }
}

// The fills do not call this, even on a window's surface, so whoever paints reports the box.
void AddDamage(PixelBuffer& buffer, int left, int top, int right, int bottom) {
    buffer.damage.Add(left, top, right, bottom, buffer.width, buffer.height);
}

}  // namespace w32layer::gdi
