// Presenting a recorded picture on a window: an equal picture again costs
// nothing, a different one repaints only the tiles whose calls differ.
#include "gdi/drawing.h"

#include "gdi/scaled_paint.h"
#include "gdi/shown_texts.h"
#include "core/window_pixels.h"

#include <algorithm>

namespace w32layer::gdi {

// What a window shows of a recorded picture: the list, where it came from
// and where it went, and the list's calls sorted by the tiles they touch.
struct ShownPicture {
    std::shared_ptr<DrawList> list;
    int sourceX = 0, sourceY = 0, x = 0, y = 0, width = 0, height = 0;
    int bitmapWidth = 0, bitmapHeight = 0, windowWidth = 0, windowHeight = 0;
    double scale = 1.0;
    // Tile t's calls are calls[start[t]] .. calls[start[t + 1] - 1], in drawing order.
    int columns = 0, rows = 0;
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> calls;

    bool SamePlace(const ShownPicture& other) const {
        return sourceX == other.sourceX && sourceY == other.sourceY && x == other.x &&
               y == other.y && width == other.width && height == other.height &&
               bitmapWidth == other.bitmapWidth && bitmapHeight == other.bitmapHeight &&
               windowWidth == other.windowWidth && windowHeight == other.windowHeight &&
               scale == other.scale;
    }
};

namespace {

constexpr int kTile = 32;

// Tiles of a picture's source rectangle, and which calls touch each.
void SortIntoTiles(ShownPicture& picture) {
    picture.columns = (picture.width + kTile - 1) / kTile;
    picture.rows = (picture.height + kTile - 1) / kTile;
    const std::size_t tiles = static_cast<std::size_t>(picture.columns) * picture.rows;
    const Area area{picture.sourceX, picture.sourceY, picture.sourceX + picture.width,
                    picture.sourceY + picture.height};
    const std::vector<Op>& ops = picture.list->ops;
    std::vector<Area> reach(ops.size());
    picture.start.assign(tiles + 1, 0);
    auto eachTile = [&](const Area& piece, auto&& visit) {
        const int c0 = (piece.left - area.left) / kTile, c1 = (piece.right - 1 - area.left) / kTile;
        const int r0 = (piece.top - area.top) / kTile, r1 = (piece.bottom - 1 - area.top) / kTile;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                visit(static_cast<std::size_t>(r) * picture.columns + c);
            }
        }
    };
    // Scaled, a one-pixel line may reach a device pixel into the next tile.
    const int spill = picture.scale == 1.0 ? 0 : 1;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        Area bounds = BoundsOf(ops[i]);
        bounds.right = ClampToInt(static_cast<long long>(bounds.right) + spill);
        bounds.bottom = ClampToInt(static_cast<long long>(bounds.bottom) + spill);
        reach[i] = Intersect(bounds, area);
        if (!reach[i].Empty()) {
            eachTile(reach[i], [&](std::size_t t) { ++picture.start[t + 1]; });
        }
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        picture.start[t + 1] += picture.start[t];
    }
    picture.calls.resize(picture.start[tiles]);
    std::vector<std::uint32_t> next(picture.start.begin(), picture.start.end() - 1);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!reach[i].Empty()) {
            eachTile(reach[i], [&](std::size_t t) {
                picture.calls[next[t]++] = static_cast<std::uint32_t>(i);
            });
        }
    }
}

bool SameCallsInTile(const ShownPicture& a, const ShownPicture& b, std::size_t tile) {
    const std::uint32_t countA = a.start[tile + 1] - a.start[tile];
    const std::uint32_t countB = b.start[tile + 1] - b.start[tile];
    if (countA != countB) {
        return false;
    }
    for (std::uint32_t i = 0; i < countA; ++i) {
        if (!(a.list->ops[a.calls[a.start[tile] + i]] == b.list->ops[b.calls[b.start[tile] + i]])) {
            return false;
        }
    }
    return true;
}

// Paints `piece` (bitmap coordinates) of the picture onto the window's client
// pixels: black first, as the bitmap starts, then the calls that touch it.
void PaintClientPart(PixelBuffer& window, const ShownPicture& picture, const Area& piece,
                     const std::uint32_t* calls, std::size_t count) {
    if (piece.Empty()) {
        return;
    }
    const int offsetX = picture.x - picture.sourceX;
    const int offsetY = picture.y - picture.sourceY;
    Surface part;
    part.left = piece.left;
    part.top = piece.top;
    part.right = piece.right;
    part.bottom = piece.bottom;
    part.stride = window.stride;
    part.pixels = window.Row(piece.top + offsetY) + (piece.left + offsetX);
    FillArea(part, piece.left, piece.top, piece.right, piece.bottom, 0);
    for (std::size_t i = 0; i < count; ++i) {
        Paint(part, picture.list->ops[calls != nullptr ? calls[i] : i]);
    }
}

// The same on the window's pixels: the client ones (unless kept as calls)
// and the device ones.
void PaintPart(PixelBuffer& window, const ShownPicture& picture, const Area& piece,
               const std::uint32_t* calls, std::size_t count) {
    const int offsetX = picture.x - picture.sourceX;
    const int offsetY = picture.y - picture.sourceY;
    if (window.kept == nullptr) {
        PaintClientPart(window, picture, piece, calls, count);
    }
    PaintDevicePart(window,
                    Area{piece.left + offsetX, piece.top + offsetY, piece.right + offsetX,
                         piece.bottom + offsetY},
                    picture.list->ops, calls, count, offsetX, offsetY);
    AddDamage(window, piece.left + offsetX, piece.top + offsetY, piece.right + offsetX,
              piece.bottom + offsetY);
}

}  // namespace

void PresentList(PixelBuffer& window, Bitmap& bitmap, int sourceX, int sourceY, int x, int y,
                 int width, int height) {
    window.drawn = true;
    // Set up on the stack: the picture shown already costs no memory.
    ShownPicture place;
    place.list = bitmap.pending;
    place.sourceX = sourceX;
    place.sourceY = sourceY;
    place.x = x;
    place.y = y;
    place.width = width;
    place.height = height;
    place.bitmapWidth = bitmap.width;
    place.bitmapHeight = bitmap.height;
    place.windowWidth = window.width;
    place.windowHeight = window.height;
    place.scale = window.scale.factor;
    const ShownPicture* last = window.picture.get();
    const bool samePlace = last != nullptr && last->SamePlace(place);
    if (samePlace && (last->list == place.list || last->list->ops == place.list->ops)) {
        NoteShown(place.list->ops.size(), place.list);  // its storage serves the next frame
        return;                                         // the window shows this picture already
    }
    if (window.kept != nullptr && window.kept->entries.size() >= kMostKeptCalls) {
        MakeClientPixels(window);
    }
    if (window.kept != nullptr) {
        // Room now, so that keeping the picture once painted cannot fail.
        std::vector<KeptCalls::Entry>& entries = window.kept->entries;
        if (entries.size() == entries.capacity()) {
            entries.reserve(std::max<std::size_t>(8, 2 * entries.size()));
        }
    }
    auto next = std::make_shared<ShownPicture>(std::move(place));
    SortIntoTiles(*next);
    // Dropped while the pixels are in between: a failure leaves no stale record.
    const std::shared_ptr<ShownPicture> previous = std::move(window.picture);
    const Area area{sourceX, sourceY, sourceX + width, sourceY + height};
    if (!samePlace) {
        PaintPart(window, *next, area, nullptr, next->list->ops.size());
    } else {
        for (int row = 0; row < next->rows; ++row) {
            for (int column = 0; column < next->columns; ++column) {
                const std::size_t tile = static_cast<std::size_t>(row) * next->columns + column;
                if (SameCallsInTile(*previous, *next, tile)) {
                    continue;
                }
                const Area piece =
                    Intersect(Area{area.left + column * kTile, area.top + row * kTile,
                                   area.left + (column + 1) * kTile, area.top + (row + 1) * kTile},
                              area);
                PaintPart(window, *next, piece, next->calls.data() + next->start[tile],
                          next->start[tile + 1] - next->start[tile]);
            }
        }
    }
    if (window.kept != nullptr) {
        // The whole place painted over, however little of it changed.
        std::vector<KeptCalls::Entry>& entries = window.kept->entries;
        if (x == 0 && y == 0 && width >= window.width && height >= window.height) {
            entries.clear();  // nothing drawn before shows
        }
        entries.push_back({FillOp{}, next, window.width, window.height});
    }
    window.picture = std::move(next);
    NoteShown(window.picture->list->ops.size(),
              previous != nullptr ? previous->list : std::shared_ptr<DrawList>());
}

ShownCalls CallsShownOn(const PixelBuffer& window) {
    const ShownPicture* shown = window.picture.get();
    if (shown == nullptr) {
        return {};
    }
    return ShownCalls{shown->list.get(),
                      Area{shown->sourceX, shown->sourceY, shown->sourceX + shown->width,
                           shown->sourceY + shown->height},
                      shown->x - shown->sourceX, shown->y - shown->sourceY};
}

}  // namespace w32layer::gdi

namespace w32layer {

void KeepClientPixels(PixelBuffer& window) {
    window.kept = std::make_shared<gdi::KeptCalls>();
    window.Replaced();
}

void MakeClientPixels(PixelBuffer& window) {
    if (window.kept == nullptr) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(std::max(window.width, 0)) *
                              static_cast<std::size_t>(std::max(window.height, 0));
    window.pixels.assign(count, 0);
    window.data = count != 0 ? window.pixels.data() : nullptr;
    window.stride = window.width;
    window.lent = false;
    for (const gdi::KeptCalls::Entry& entry : window.kept->entries) {
        const int right = std::min(entry.width, window.width);
        const int bottom = std::min(entry.height, window.height);
        if (count == 0 || right <= 0 || bottom <= 0) {
            continue;
        }
        if (entry.picture != nullptr) {
            const gdi::ShownPicture& picture = *entry.picture;
            const int offsetX = picture.x - picture.sourceX;
            const int offsetY = picture.y - picture.sourceY;
            const gdi::Area piece = gdi::Intersect(
                gdi::Area{picture.sourceX, picture.sourceY, picture.sourceX + picture.width,
                          picture.sourceY + picture.height},
                gdi::Area{-offsetX, -offsetY, right - offsetX, bottom - offsetY});
            gdi::PaintClientPart(window, picture, piece, nullptr, picture.list->ops.size());
            continue;
        }
        gdi::Surface surface = gdi::WindowSurface(window);
        surface.right = right;
        surface.bottom = bottom;
        gdi::Paint(surface, entry.op);
    }
    window.kept.reset();  // only now: a failure above leaves the calls to try again
}

void ClipKeptCalls(PixelBuffer& window, int width, int height) {
    if (window.kept == nullptr) {
        return;
    }
    for (gdi::KeptCalls::Entry& entry : window.kept->entries) {
        entry.width = std::min(entry.width, width);
        entry.height = std::min(entry.height, height);
    }
}

bool RepaintAtScale(PixelBuffer& window) {
    gdi::ShownPicture* shown = window.picture.get();
    if (shown == nullptr || shown->x != 0 || shown->y != 0 || shown->width != window.width ||
        shown->height != window.height || shown->windowWidth != window.width ||
        shown->windowHeight != window.height) {
        return false;
    }
    // The client pixels stay as they are; the device pixels are drawn anew.
    shown->scale = window.scale.factor;
    gdi::SortIntoTiles(*shown);
    const std::vector<gdi::Op>& ops = shown->list->ops;
    gdi::PaintDevicePart(window, gdi::Area{0, 0, window.width, window.height}, ops, nullptr,
                         ops.size(), -shown->sourceX, -shown->sourceY);
    window.damage.SetEverywhere();
    return true;
}

}  // namespace w32layer
