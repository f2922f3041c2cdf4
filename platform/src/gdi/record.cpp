// Recording drawing calls: a memory DC whose bitmap is a list gets each call
// appended; any other DC has it painted at once.
#include "gdi/drawing.h"

#include "gdi/scaled_paint.h"
#include "core/window_pixels.h"

#include <algorithm>

namespace w32layer::gdi {
namespace {

// Past this many calls a bitmap is made into pixels and drawn on directly:
// a list stays small next to the pixels it stands for.
constexpr std::size_t kMostCalls = 4096;
std::size_t g_callsLastShown = 0;
// The list a window showed before its last picture: a steady frame records
// into its storage instead of taking new memory.
std::shared_ptr<DrawList> g_spare;

}  // namespace

Extent ExtentOf(const Dc& dc, PixelBuffer** window) {
    Extent extent;
    if (dc.window) {
        PixelBuffer* buffer = WindowPixels(dc.hwnd);
        if (window != nullptr) {
            *window = buffer;
        }
        if (buffer != nullptr) {
            // Drawn on, even when nothing of it shows: giving the DC back presents
            // the window as it is, an empty one included.
            buffer->drawn = true;
        }
        if (buffer != nullptr && (buffer->kept != nullptr || WindowSurface(*buffer))) {
            extent.width = buffer->width;
            extent.height = buffer->height;
        }
    } else if (dc.bitmap != nullptr && (dc.bitmap->store != nullptr || dc.bitmap->pending)) {
        extent.width = dc.bitmap->width;
        extent.height = dc.bitmap->height;
        extent.mono = dc.bitmap->mono;
    }
    return extent;
}

bool MonoOf(const Dc& dc) {
    return !dc.window && dc.bitmap != nullptr && dc.bitmap->mono;
}

std::shared_ptr<DrawList> NewDrawList() {
    if (g_spare != nullptr && g_spare.use_count() == 1) {
        std::shared_ptr<DrawList> list = std::move(g_spare);
        list->ops.clear();
        return list;
    }
    g_spare.reset();
    auto list = std::make_shared<DrawList>();
    list->ops.reserve(g_callsLastShown);
    return list;
}

void DropKeptList() {
    g_spare.reset();
}

void NoteShown(std::size_t calls, std::shared_ptr<DrawList> previous) {
    g_callsLastShown = calls;
    g_spare = std::move(previous);
}

void Draw(Dc& dc, Op&& op) {
    if (!dc.window && dc.bitmap != nullptr && dc.bitmap->pending != nullptr) {
        std::shared_ptr<DrawList>& list = dc.bitmap->pending;
        if (list->ops.size() < kMostCalls) {
            if (list.use_count() > 1) {
                list = std::make_shared<DrawList>(*list);  // a window still shows the old one
            }
            list->ops.push_back(std::move(op));
            return;
        }
        MakePixels(*dc.bitmap);
    }
    if (dc.window) {
        PixelBuffer* window = WindowPixels(dc.hwnd);
        if (window != nullptr && window->kept != nullptr) {
            if (window->kept->entries.size() < kMostKeptCalls) {
                // Kept first: a failure to keep it leaves both pixels without it.
                window->kept->entries.push_back(
                    {std::move(op), nullptr, window->width, window->height});
                window->drawn = true;
                window->picture.reset();
                const Op& kept = window->kept->entries.back().op;
                const Area area = BoundsOf(kept);
                AddDamage(*window, area.left, area.top, area.right, area.bottom);
                PaintOnDevice(*window, kept);
                return;
            }
            MakeClientPixels(*window);
        }
    }
    const Surface surface = SurfaceOf(dc, Access::Write);
    if (!surface) {
        return;
    }
    // What the call can change is all that changed: nothing downstream compares.
    if (surface.window != nullptr) {
        const Area area = BoundsOf(op);
        AddDamage(*surface.window, area.left, area.top, area.right, area.bottom);
    }
    Paint(surface, op);
    if (surface.window != nullptr) {
        PaintOnDevice(*surface.window, op);
    }
}

void MakePixels(Bitmap& bitmap) {
    if (bitmap.pending == nullptr) {
        return;
    }
    const std::size_t count =
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
    if (bitmap.store == nullptr || bitmap.store.use_count() > 1 || bitmap.store->size < count) {
        bitmap.store = std::make_shared<PixelStore>(count);
    }
    Surface surface;
    surface.pixels = bitmap.store->data.get();
    surface.stride = bitmap.width;
    surface.right = bitmap.width;
    surface.bottom = bitmap.height;
    surface.mono = bitmap.mono;
    std::fill_n(surface.pixels, count, 0u);
    for (const Op& op : bitmap.pending->ops) {
        Paint(surface, op);
    }
    bitmap.store->Changed();
    bitmap.pending.reset();  // only now: a failure above leaves the list to try again
}

}  // namespace w32layer::gdi
