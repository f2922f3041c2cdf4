// BitBlt: a block copy clipped to the source and the destination surfaces.
#include "core/api_boundary.h"
#include "gdi/drawing.h"

#include "shared/window_pixels.h"

#include <algorithm>
#include <cstring>

using namespace w32layer::gdi;
using w32layer::core::Guarded;

namespace {

// Keeps the part of a copy of `length` from `source` to `dest` that lies inside
// both [0, sourceSize) and [0, destSize).
bool Clip(long long& source, long long& dest, long long& length, int sourceSize, int destSize) {
    // One shift moves both starts, so source and destination pixels stay paired. With source -3,
    // dest 5, length 10 and sizes 20 and 12, the shift is 3, giving source 0, dest 8 and length 7;
    // the room left in the destination then cuts the length to 4.
    const long long shift = std::max({0LL, -source, -dest});
    source += shift;
    dest += shift;
    length -= shift;
    length = std::min({length, sourceSize - source, destSize - dest});
    return length > 0;
}

}  // namespace

BOOL WINAPI BitBlt(HDC destHandle, int x, int y, int width, int height, HDC sourceHandle,
                   int sourceX, int sourceY, DWORD rop) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        // These operations read no source, so they leave before the source handle is looked up and
        // may come with a null one.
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
        w32layer::PixelBuffer* window = nullptr;
        const Extent to = ExtentOf(*dest, &window);
        const Extent from = ExtentOf(*source);
        if (!to || !from) {
            return TRUE;
        }
        // Held in 64 bits because Clip negates and adds them, which could overflow an int for
        // coordinates near its limits.
        long long sx = sourceX, dx = x, w = width;
        long long sy = sourceY, dy = y, h = height;
        if (!Clip(sx, dx, w, from.width, to.width) || !Clip(sy, dy, h, from.height, to.height)) {
            return TRUE;
        }
        // Null for a window source, which keeps such a copy out of the recorded-picture path and
        // sends it to the snapshot below.
        Bitmap* bitmap = source->window ? nullptr : source->bitmap;
        // A frame's present: the window shows the recorded picture, painted
        // only where it differs from the one shown now.
        if (window != nullptr && bitmap != nullptr && bitmap->pending != nullptr && !from.mono) {
            PresentList(*window, *bitmap, static_cast<int>(sx), static_cast<int>(sy),
                        static_cast<int>(dx), static_cast<int>(dy), static_cast<int>(w),
                        static_cast<int>(h));
            return TRUE;
        }
        CopyOp op;
        op.x = static_cast<int>(dx);
        op.y = static_cast<int>(dy);
        op.width = static_cast<int>(w);
        op.height = static_cast<int>(h);
        const Surface pixels = SurfaceOf(*source, Access::Read);
        if (!pixels) {
            return TRUE;
        }
        if (source->window || (bitmap != nullptr && !dest->window && dest->bitmap == bitmap)) {
            // A window's pixels, or a copy within one bitmap (which may overlap):
            // the copy reads a snapshot of the block.
            auto snapshot = std::make_shared<PixelStore>(static_cast<std::size_t>(w * h));
            for (long long row = 0; row < h; ++row) {
                std::memcpy(snapshot->data.get() + row * w,
                            &pixels.At(static_cast<int>(sx), static_cast<int>(sy + row)),
                            static_cast<std::size_t>(w) * sizeof(std::uint32_t));
            }
            // The id is read before the move, which leaves snapshot empty.
            op.sourceId = snapshot->id;
            op.source = std::move(snapshot);
            op.sourceStride = static_cast<int>(w);
        } else {
            // The call shares the bitmap's store instead of copying pixels. That reference also
            // makes MakePixels allocate a new store rather than overwrite the one a recorded copy
            // still reads.
            op.source = bitmap->store;
            op.sourceId = bitmap->store->id;
            op.sourceStride = bitmap->width;
            op.sourceX = static_cast<int>(sx);
            op.sourceY = static_cast<int>(sy);
        }
        // Both colours come from the destination DC here, while the opposite conversion takes its
        // background from the source DC. They are resolved now, so later colour changes on either
        // DC do not alter a recorded call.
        if (from.mono && !to.mono) {
            op.convert = CopyOp::Convert::MonoToColour;
            op.white = PixelFor(false, dest->bkColor);
            op.black = PixelFor(false, dest->textColor);
        } else if (!from.mono && to.mono) {
            op.convert = CopyOp::Convert::ColourToMono;
            op.background = PixelFor(false, source->bkColor);
        }
        Draw(*dest, std::move(op));
        return TRUE;
    });
}
