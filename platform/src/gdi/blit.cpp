// BitBlt: a block copy clipped to the source and the destination surfaces.
#include "core/api_boundary.h"
#include "gdi/surface.h"

#include "shared/window_pixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

namespace {

// Keeps the part of a copy of `length` from `source` to `dest` that lies inside
// both [0, sourceSize) and [0, destSize).
bool Clip(long long& source, long long& dest, long long& length, int sourceSize, int destSize) {
    const long long shift = std::max({0LL, -source, -dest});
    source += shift;
    dest += shift;
    length -= shift;
    length = std::min({length, sourceSize - source, destSize - dest});
    return length > 0;
}

// Monochrome to colour: white bits take the destination's background colour,
// black bits its text colour. Colour to monochrome: pixels of the source's
// background colour become white, all others black.
std::uint32_t Convert(std::uint32_t pixel, const Surface& from, const Dc& fromDc, const Surface& to,
                      const Dc& toDc) {
    if (from.mono == to.mono) {
        return pixel;
    }
    if (from.mono) {
        return PixelFor(to, pixel != 0 ? toDc.bkColor : toDc.textColor);
    }
    return ColorOfPixel(pixel) == fromDc.bkColor ? 0xFFFFFFu : 0u;
}

}  // namespace

BOOL WINAPI BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle,
                   int sourceX, int sourceY, DWORD rop) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
            return PatBlt(destHandle, x, y, width, height, rop);
        }
        Dc* dest = FindDc(destHandle);
        Dc* source = FindDc(sourceHandle);
        if (dest == nullptr || source == nullptr || rop != SRCCOPY) {
            return FALSE;
        }
        if (width <= 0 || height <= 0) {
            return TRUE;
        }
        const Surface to = SurfaceOf(*dest, Access::CompareFirst);
        const Surface from = SurfaceOf(*source);
        if (!to || !from) {
            return TRUE;
        }
        long long sx = sourceX, dx = x, w = width;
        long long sy = sourceY, dy = y, h = height;
        if (!Clip(sx, dx, w, from.width, to.width) || !Clip(sy, dy, h, from.height, to.height)) {
            return TRUE;
        }
        const bool same = to.pixels == from.pixels;
        const bool convert = from.mono != to.mono;
        // A copy within one surface may overlap: go through a scratch copy.
        std::vector<std::uint32_t> scratch;
        const std::uint32_t* base = from.pixels;
        std::size_t stride = static_cast<std::size_t>(from.width);
        long long originX = sx, originY = sy;
        if (same) {
            scratch.resize(static_cast<std::size_t>(w * h));
            for (long long row = 0; row < h; ++row) {
                std::memcpy(&scratch[static_cast<std::size_t>(row * w)],
                            &from.At(static_cast<int>(sx), static_cast<int>(sy + row)),
                            static_cast<std::size_t>(w) * sizeof(std::uint32_t));
            }
            base = scratch.data();
            stride = static_cast<std::size_t>(w);
            originX = 0;
            originY = 0;
        }
        for (long long row = 0; row < h; ++row) {
            const std::uint32_t* in = base + static_cast<std::size_t>(originY + row) * stride +
                                      static_cast<std::size_t>(originX);
            std::uint32_t* out = &to.At(static_cast<int>(dx), static_cast<int>(dy + row));
            const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
            if (!convert) {
                // A window learns of a change only where a row really differs, so
                // presenting the same picture again costs the display nothing.
                if (to.window == nullptr) {
                    std::memcpy(out, in, bytes);
                } else if (std::memcmp(out, in, bytes) != 0) {
                    std::memcpy(out, in, bytes);
                    to.window->changed = true;
                }
                continue;
            }
            if (to.window != nullptr) {
                to.window->changed = true;
            }
            for (long long i = 0; i < w; ++i) {
                out[i] = Convert(in[i], from, *source, to, *dest);
            }
        }
        return TRUE;
    });
}
