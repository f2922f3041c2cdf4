// Drawing calls as values: painting them, recording them on a bitmap, and
// painting a recorded picture onto a window with as little work as it needs.
#include "gdi/drawing.h"

#include "fonts/font_face.h"
#include "gdi/ellipse_shape.h"
#include "shared/window_pixels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace w32layer::gdi {

// What a window shows of a recorded picture: the list, where it came from
// and where it went, and the list's calls sorted by the tiles they touch.
struct ShownPicture {
    // Shared with the bitmap that recorded it. While this reference exists, Draw copies the list
    // before adding to it, so the calls kept here stay those the window shows.
    std::shared_ptr<DrawList> list;
    // The rectangle's origin in the bitmap and in the window. One width and height serve both, as
    // the picture is not scaled.
    int sourceX = 0, sourceY = 0, x = 0, y = 0, width = 0, height = 0;
    // Sizes at the time of presenting: a resize of either makes SamePlace fail and forces a full
    // repaint.
    int bitmapWidth = 0, bitmapHeight = 0, windowWidth = 0, windowHeight = 0;
    // Tile t's calls are calls[start[t]] .. calls[start[t + 1] - 1], in drawing order.
    int columns = 0, rows = 0;
    // Holds one entry more than there are tiles. With {0, 2, 2, 5}, tile 0 has two calls, tile 1
    // none and tile 2 three.
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> calls;

    // Compares geometry alone, not the calls. Two pictures' tile numbers mean the same pixels just
    // when this holds, so it must be checked before SameCallsInTile.
    bool SamePlace(const ShownPicture& other) const {
        return sourceX == other.sourceX && sourceY == other.sourceY && x == other.x &&
               y == other.y && width == other.width && height == other.height &&
               bitmapWidth == other.bitmapWidth && bitmapHeight == other.bitmapHeight &&
               windowWidth == other.windowWidth && windowHeight == other.windowHeight;
    }
};

namespace {

// Tile edge in pixels. Smaller tiles repaint less around a change but list a large call more
// often.
constexpr int kTile = 32;
// Past this many calls a bitmap is made into pixels and drawn on directly:
// a list stays small next to the pixels it stands for.
constexpr std::size_t kMostCalls = 4096;
// Set by PresentList and used by NewDrawList as a guess at the next list's size.
std::size_t g_callsLastShown = 0;

int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void PaintFill(const Surface& surface, const FillOp& op) {
    FillBox(surface, op.box.left, op.box.top, op.box.right, op.box.bottom, op.pixel);
}

// The figure and its outline for one row: the outline is every pixel of the
// figure with a neighbour (left, right, above, below) outside it.
void PaintEllipse(const Surface& surface, const EllipseOp& op) {
    // The reference points at the single cached figure, which a request for another size
    // overwrites. It is used up within this call.
    const EllipseShape& shape = EllipseShapeOf(op.width, op.height);
    if (shape.Empty()) {
        return;
    }
    const int h = op.height;
    const long long left = op.left;
    // Only the rows that can land on the surface.
    const int firstRow =
        static_cast<int>(std::max<long long>(0, static_cast<long long>(surface.top) - op.top));
    // The surface's bottom is exclusive, hence the - 1. For a surface from 32 to 64 and a figure
    // 40 high at top 20, the rows run from 12 to min(39, 43) = 39.
    const int lastRow = static_cast<int>(
        std::min<long long>(h - 1, static_cast<long long>(surface.bottom) - 1 - op.top));
    // A row outside the figure yields the empty span 1..0. This leaves no inside pixels in the
    // first and last rows, so they become outline from end to end.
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
        // A pixel is inside when its left and right neighbours and the rows above and below all
        // hold it. For a row 2..9 with 4..7 above and 1..10 below, the inside is 4..7, leaving
        // 2..3 and 8..9 as outline.
        const int innerFirst = std::max({first + 1, aboveFirst, belowFirst});
        const int innerLast = std::min({last - 1, aboveLast, belowLast});
        const long long y = static_cast<long long>(op.top) + row;
        // Nothing is inside, so the two end pieces would overlap; the row is painted once as a
        // whole.
        if (innerFirst > innerLast) {
            if (op.outline) {
                FillSpan(surface, left + first, left + last + 1, y, op.pen);
            } else if (op.fill) {
                FillSpan(surface, left + first, left + last + 1, y, op.brush);
            }
            continue;
        }
        if (op.outline) {
            FillSpan(surface, left + first, left + innerFirst, y, op.pen);
            FillSpan(surface, left + innerLast + 1, left + last + 1, y, op.pen);
        } else if (op.fill) {
            // Without an outline the brush takes the edge pixels too, so the figure keeps its full
            // size.
            FillSpan(surface, left + first, left + innerFirst, y, op.brush);
            FillSpan(surface, left + innerLast + 1, left + last + 1, y, op.brush);
        }
        if (op.fill) {
            FillSpan(surface, left + innerFirst, left + innerLast + 1, y, op.brush);
        }
    }
}

// Paints from the start point up to but not including the end point, in all three branches. Lines
// joined end to end thus do not paint the joint twice.
void PaintLine(const Surface& surface, const LineOp& op) {
    const long long x0 = op.fromX, y0 = op.fromY, x1 = op.toX, y1 = op.toY;
    // Nothing to draw when the line's box misses the surface.
    if ((x0 < surface.left && x1 < surface.left) || (y0 < surface.top && y1 < surface.top) ||
        (x0 >= surface.right && x1 >= surface.right) ||
        (y0 >= surface.bottom && y1 >= surface.bottom)) {
        return;
    }
    // Horizontal and vertical lines, the grid's: the same pixels, clipped first.
    if (y0 == y1) {
        // Going from 5 to 2 gives 3..5: the start is kept and the end left out. Equal points give
        // an empty span.
        const long long first = x0 < x1 ? x0 : x1 + 1;
        const long long last = x0 < x1 ? x1 - 1 : x0;
        FillSpan(surface, first, last + 1, y0, op.pixel);
        return;
    }
    if (x0 == x1) {
        const long long first = y0 < y1 ? y0 : y1 + 1;
        const long long last = y0 < y1 ? y1 - 1 : y0;
        FillBox(surface, x0, first, x0 + 1, last + 1, op.pixel);
        return;
    }
    // Bresenham over 64-bit differences, so far-off points cannot overflow.
    long long cx = x0, cy = y0;
    const long long dx = std::llabs(x1 - cx);
    const long long dy = -std::llabs(y1 - cy);
    const int sx = cx < x1 ? 1 : -1;
    const int sy = cy < y1 ? 1 : -1;
    long long error = dx + dy;
    // The walk covers the whole line and tests each pixel, instead of starting at the surface's
    // edge. The error term then has the same value at a given pixel whatever the surface, so a
    // line painted tile by tile joins up exactly.
    while (cx != x1 || cy != y1) {
        if (surface.Contains(cx, cy)) {
            surface.At(static_cast<int>(cx), static_cast<int>(cy)) = op.pixel;
        }
        // Taken once, before either step changes error, so both tests see the same value and a
        // diagonal step can happen. From (0,0) to (3,1), error starts at 2 and the pixels are
        // (0,0), (1,0) and (2,1).
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            cx += sx;
        }
        if (twice <= dx) {
            error += dx;
            cy += sy;
        }
    }
}

void PaintCopy(const Surface& surface, const CopyOp& op) {
    const int x0 = std::max(op.x, surface.left);
    const int x1 = std::min(op.x + op.width, surface.right);
    const int y0 = std::max(op.y, surface.top);
    const int y1 = std::min(op.y + op.height, surface.bottom);
    if (x0 >= x1 || y0 >= y1) {
        return;
    }
    const std::size_t count = static_cast<std::size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        // Whatever is clipped off the left or top is skipped in the source too. With op.x 10,
        // sourceX 4 and x0 32, reading starts at source column 4 + 22 = 26.
        const std::uint32_t* in =
            op.source->data.get() +
            static_cast<std::ptrdiff_t>(op.sourceY + (y - op.y)) * op.sourceStride +
            (op.sourceX + (x0 - op.x));
        std::uint32_t* out = &surface.At(x0, y);
        switch (op.convert) {
            case CopyOp::Convert::None:
                // memcpy needs separate memory; BitBlt ensures this by taking a snapshot for
                // copies within one bitmap.
                std::memcpy(out, in, count * sizeof(std::uint32_t));
                break;
            case CopyOp::Convert::MonoToColour:
                // White bits take the destination's background colour, black bits its text colour.
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = in[i] != 0 ? op.white : op.black;
                }
                break;
            case CopyOp::Convert::ColourToMono:
                // Pixels of the source's background colour become white, all others black.
                for (std::size_t i = 0; i < count; ++i) {
                    // The whole 32-bit value must match: a shade one step off the background turns
                    // black.
                    out[i] = in[i] == op.background ? 0xFFFFFFu : 0u;
                }
                break;
        }
    }
}

// Weighted mean of two channels, with 127 added to round to the nearest value. Under 0, over 100
// and coverage 129 give (12900 + 127) / 255 = 51, where plain division would give 50.
std::uint8_t Mix(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    // Solid glyph interiors take this way out and skip three divisions.
    if (coverage == 255) {
        return over;
    }
    const auto r = Mix((under >> 16) & 0xFF, (over >> 16) & 0xFF, coverage);
    const auto g = Mix((under >> 8) & 0xFF, (over >> 8) & 0xFF, coverage);
    const auto b = Mix(under & 0xFF, over & 0xFF, coverage);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

void PaintTextLine(const Surface& surface, const Box& clip, fonts::FontFace& face,
                   const std::u32string& line, int x, int baseline, std::uint32_t ink, bool mono) {
    int pen = x;
    for (char32_t c : line) {
        const auto& glyph = face.GlyphFor(c);
        const int gx = pen + glyph.left;
        // glyph.top counts upwards from the baseline: with a baseline of 20 and a top of 12, the
        // first row lands at y 8.
        const int gy = baseline - glyph.top;
        const int x0 = std::max(gx, clip.left);
        const int x1 = std::min(gx + glyph.width, clip.right);
        const int y0 = std::max(gy, clip.top);
        const int y1 = std::min(gy + glyph.rows, clip.bottom);
        for (int y = y0; y < y1; ++y) {
            // Coverage rows are packed glyph.width bytes apart, and y - gy skips the rows the clip
            // cut off above.
            const std::uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::size_t>(y - gy) * glyph.width;
            for (int px = x0; px < x1; ++px) {
                const std::uint32_t value = coverage[px - gx];
                if (value == 0) {
                    continue;
                }
                std::uint32_t& pixel = surface.At(px, y);
                if (mono) {
                    // A mono surface has no shades, so pixels at least about half covered take the
                    // ink and the others keep what is there.
                    if (value >= 128) {
                        pixel = ink;
                    }
                } else {
                    pixel = Blend(pixel, ink, value);
                }
            }
        }
        // Advances even when the glyph was clipped away, since the next one's place depends on it.
        pen += glyph.advance;
    }
}

void PaintText(const Surface& surface, const TextOp& op) {
    const Box clip =
        Intersect(op.clip, Box{surface.left, surface.top, surface.right, surface.bottom});
    if (clip.Empty() || op.face == nullptr) {
        return;
    }
    for (const TextLineOp& line : op.lines) {
        if (op.opaque) {
            // The paper goes down before the line's glyphs, which are blended against it. It spans
            // the line's width and cell height, so a glyph reaching past them is blended with what
            // was there before.
            for (int y = std::max(line.top, clip.top);
                 y < std::min(line.top + op.lineHeight, clip.bottom); ++y) {
                FillSpan(surface, std::max(line.x, clip.left),
                         std::min(line.x + line.width, clip.right), y, op.paper);
            }
        }
        PaintTextLine(surface, clip, *op.face, line.text, line.x, line.top + op.ascent, op.ink,
                      op.mono);
    }
}

// Tiles of a picture's source rectangle, and which calls touch each.
void SortIntoTiles(ShownPicture& picture) {
    // Rounds up so a partial tile counts: a width of 100 gives 4 columns, the last 4 pixels wide.
    picture.columns = (picture.width + kTile - 1) / kTile;
    picture.rows = (picture.height + kTile - 1) / kTile;
    const std::size_t tiles = static_cast<std::size_t>(picture.columns) * picture.rows;
    const Box area{picture.sourceX, picture.sourceY, picture.sourceX + picture.width,
                   picture.sourceY + picture.height};
    const std::vector<Op>& ops = picture.list->ops;
    // Each call's box cut to the area is kept, because the counting pass and the filling pass must
    // visit exactly the same tiles.
    std::vector<Box> reach(ops.size());
    picture.start.assign(tiles + 1, 0);
    // The box must be non-empty and inside the area, or the tile numbers would leave the array.
    // Right and bottom are exclusive: with the area at 0, a box from 30 to 64 touches columns 0
    // and 1, and one from 30 to 65 also column 2.
    auto eachTile = [&](const Box& box, auto&& visit) {
        const int c0 = (box.left - area.left) / kTile, c1 = (box.right - 1 - area.left) / kTile;
        const int r0 = (box.top - area.top) / kTile, r1 = (box.bottom - 1 - area.top) / kTile;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                visit(static_cast<std::size_t>(r) * picture.columns + c);
            }
        }
    };
    for (std::size_t i = 0; i < ops.size(); ++i) {
        reach[i] = Intersect(BoundsOf(ops[i]), area);
        if (!reach[i].Empty()) {
            // Counted one slot further on, so the running sum below turns counts into starting
            // positions.
            eachTile(reach[i], [&](std::size_t t) { ++picture.start[t + 1]; });
        }
    }
    // Counts of 2, 0 and 3 are stored as {0, 2, 0, 3} and become {0, 2, 2, 5}.
    for (std::size_t t = 0; t < tiles; ++t) {
        picture.start[t + 1] += picture.start[t];
    }
    picture.calls.resize(picture.start[tiles]);
    // Write positions, one per tile, separate from start so that start keeps its values.
    std::vector<std::uint32_t> next(picture.start.begin(), picture.start.end() - 1);
    // Calls are visited in list order, which gives each tile its calls in drawing order.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (!reach[i].Empty()) {
            eachTile(reach[i], [&](std::size_t t) {
                picture.calls[next[t]++] = static_cast<std::uint32_t>(i);
            });
        }
    }
}

// Compares the calls by value and in order, not by index: a call added elsewhere shifts the
// indices without changing this tile. Since a tile is painted from black, equal calls mean equal
// pixels.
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

// Paints the part `box` (bitmap coordinates) of the picture onto the window:
// black first, as the bitmap starts, then the calls that touch it.
void PaintPart(PixelBuffer& window, const ShownPicture& picture, const Box& box,
               const std::uint32_t* calls, std::size_t count) {
    // Adding this turns bitmap coordinates into window ones. With sourceX 10 and x 50 the offset
    // is 40, so bitmap column 12 lands on window column 52.
    const int offsetX = picture.x - picture.sourceX;
    const int offsetY = picture.y - picture.sourceY;
    Surface part;
    part.left = box.left;
    part.top = box.top;
    part.right = box.right;
    part.bottom = box.bottom;
    part.stride = window.stride;
    // The surface keeps bitmap coordinates while its memory is the window's, starting at the box's
    // top left corner. Calls can then be painted as recorded, and the box's edges cut off what
    // belongs to other tiles.
    part.pixels = window.Row(box.top + offsetY) + (box.left + offsetX);
    FillBox(part, box.left, box.top, box.right, box.bottom, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // A null calls means the whole list, with i itself as the index.
        Paint(part, picture.list->ops[calls != nullptr ? calls[i] : i]);
    }
    AddDamage(window, box.left + offsetX, box.top + offsetY, box.right + offsetX,
              box.bottom + offsetY);
}

}  // namespace

// The reference is good until the next request for a different size, which replaces the figure in
// place.
const EllipseShape& EllipseShapeOf(int width, int height) {
    // Ellipses of one size often come many to a frame: keep the last figure.
    static EllipseShape cached(0, 0);
    if (cached.Width() != width || cached.Height() != height) {
        cached = EllipseShape(width, height);
    }
    return cached;
}

PixelStore::PixelStore(std::size_t count)
    // Left unfilled: a bitmap that is never read never has its pages touched.
    : data(new std::uint32_t[count]), size(count), id(NewContentId()) {}

// Numbers start at 1 and go up, so two contents do not share an id.
std::uint64_t NewContentId() {
    static std::uint64_t last = 0;
    return ++last;
}

// Boxes that do not meet give an inverted one: 0..10 and 20..30 give 20..10. Callers must test
// Empty before using the result as a range.
Box Intersect(const Box& a, const Box& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// Takes the same time however large the copied block is, which matters because PresentList
// compares whole lists of calls.
bool CopyOp::operator==(const CopyOp& other) const {
    // The contents' id stands for the source: a store keeps its id while anything holds it.
    return x == other.x && y == other.y && width == other.width && height == other.height &&
           sourceX == other.sourceX && sourceY == other.sourceY &&
           sourceStride == other.sourceStride && sourceId == other.sourceId &&
           convert == other.convert && white == other.white && black == other.black &&
           background == other.background;
}

// The last branch takes whatever is not named above it, so a new kind of call needs its own branch
// here and in BoundsOf.
void Paint(const Surface& surface, const Op& op) {
    std::visit(
        [&](const auto& call) {
            using T = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                PaintFill(surface, call);
            } else if constexpr (std::is_same_v<T, EllipseOp>) {
                PaintEllipse(surface, call);
            } else if constexpr (std::is_same_v<T, LineOp>) {
                PaintLine(surface, call);
            } else if constexpr (std::is_same_v<T, CopyOp>) {
                PaintCopy(surface, call);
            } else {
                PaintText(surface, call);
            }
        },
        op);
}

// The box must cover all pixels the call can change. Tiles and window damage are derived from it:
// too large a box costs extra painting, too small a one leaves old pixels showing.
Box BoundsOf(const Op& op) {
    return std::visit(
        [](const auto& call) -> Box {
            using T = std::decay_t<decltype(call)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                return call.box;
            } else if constexpr (std::is_same_v<T, EllipseOp>) {
                return Box{call.left, call.top,
                           ClampToInt(static_cast<long long>(call.left) + call.width),
                           ClampToInt(static_cast<long long>(call.top) + call.height)};
            } else if constexpr (std::is_same_v<T, LineOp>) {
                // The end point is included although PaintLine leaves it out, so the box suits
                // either direction. The + 1 makes the edges exclusive and gives a horizontal or
                // vertical line a non-empty box.
                return Box{std::min(call.fromX, call.toX), std::min(call.fromY, call.toY),
                           ClampToInt(static_cast<long long>(std::max(call.fromX, call.toX)) + 1),
                           ClampToInt(static_cast<long long>(std::max(call.fromY, call.toY)) + 1)};
            } else if constexpr (std::is_same_v<T, CopyOp>) {
                return Box{call.x, call.y, call.x + call.width, call.y + call.height};
            } else {
                // Glyphs can reach beyond their line's measured width, so the clip is the bound
                // that surely holds.
                return call.clip;
            }
        },
        op);
}

Extent ExtentOf(const Dc& dc) {
    Extent extent;
    if (dc.window) {
        PixelBuffer* buffer = WindowClientPixels(dc.hwnd);
        if (buffer != nullptr) {
            // Drawn on, even when nothing of it shows: giving the DC back presents
            // the window as it is, an empty one included.
            buffer->drawn = true;
        }
        if (buffer != nullptr && WindowSurface(*buffer)) {
            extent.width = buffer->width;
            extent.height = buffer->height;
        }
    } else if (dc.bitmap != nullptr && (dc.bitmap->store != nullptr || dc.bitmap->pending)) {
        // A bitmap with just a recorded list has a size too. Asking for it does not turn the list
        // into pixels, so recording can go on.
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
    auto list = std::make_shared<DrawList>();
    // Room for as many calls as the last presented picture had, so a similar frame grows without
    // reallocating.
    list->ops.reserve(g_callsLastShown);
    return list;
}

// While the bitmap has a pending list the call is recorded and no pixel changes. Otherwise, or
// once the list is full, it is painted at once.
void Draw(Dc& dc, Op&& op) {
    if (!dc.window && dc.bitmap != nullptr && dc.bitmap->pending != nullptr) {
        std::shared_ptr<DrawList>& list = dc.bitmap->pending;
        if (list->ops.size() < kMostCalls) {
            if (list.use_count() > 1) {
                // The calls are copied, but a copied CopyOp still shares its pixel store.
                list = std::make_shared<DrawList>(*list);  // a window still shows the old one
            }
            list->ops.push_back(std::move(op));
            return;
        }
        // Clears pending, so this call and those after it are painted directly, on top of the
        // calls replayed here.
        MakePixels(*dc.bitmap);
    }
    const Surface surface = SurfaceOf(dc, Access::Write);
    if (!surface) {
        return;
    }
    // What the call can change is all that changed: nothing downstream compares.
    if (surface.window != nullptr) {
        const Box box = BoundsOf(op);
        AddDamage(*surface.window, box.left, box.top, box.right, box.bottom);
    }
    Paint(surface, op);
}

void MakePixels(Bitmap& bitmap) {
    if (bitmap.pending == nullptr) {
        return;
    }
    const std::size_t count =
        static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
    // A store is reused just when this bitmap is its sole holder and it is large enough. Recorded
    // copies may hold it as their source, and repainting it would change what they draw.
    if (bitmap.store == nullptr || bitmap.store.use_count() > 1 || bitmap.store->size < count) {
        bitmap.store = std::make_shared<PixelStore>(count);
    }
    Surface surface;
    surface.pixels = bitmap.store->data.get();
    surface.stride = bitmap.width;
    surface.right = bitmap.width;
    surface.bottom = bitmap.height;
    surface.mono = bitmap.mono;
    // New stores are unfilled and reused ones hold older pixels. Black is also where PaintPart
    // starts, so both ways of painting a list agree.
    std::fill_n(surface.pixels, count, 0u);
    for (const Op& op : bitmap.pending->ops) {
        Paint(surface, op);
    }
    // The contents changed, so a copy recorded from the earlier ones must no longer compare equal
    // to a new one.
    bitmap.store->id = NewContentId();
    bitmap.pending.reset();  // only now: a failure above leaves the list to try again
}

void PresentList(PixelBuffer& window, Bitmap& bitmap, int sourceX, int sourceY, int x, int y,
                 int width, int height) {
    // Set before the early return: presenting an unchanged picture still counts as drawing on the
    // window.
    window.drawn = true;
    g_callsLastShown = bitmap.pending->ops.size();
    auto next = std::make_shared<ShownPicture>();
    next->list = bitmap.pending;
    next->sourceX = sourceX;
    next->sourceY = sourceY;
    next->x = x;
    next->y = y;
    next->width = width;
    next->height = height;
    next->bitmapWidth = bitmap.width;
    next->bitmapHeight = bitmap.height;
    next->windowWidth = window.width;
    next->windowHeight = window.height;
    const ShownPicture* last = window.picture.get();
    const bool samePlace = last != nullptr && last->SamePlace(*next);
    // The pointer test is the quick way out. It is enough because Draw does not add to a list the
    // window still holds. Otherwise the calls are compared one by one.
    if (samePlace && (last->list == next->list || last->list->ops == next->list->ops)) {
        return;  // the window shows this picture already
    }
    // Sorting allocates memory, so it runs while the window's old record is in place. If it fails,
    // that record still matches the pixels.
    SortIntoTiles(*next);
    // Dropped while the pixels are in between: a failure leaves no stale record.
    const std::shared_ptr<ShownPicture> previous = std::move(window.picture);
    const Box area{sourceX, sourceY, sourceX + width, sourceY + height};
    if (!samePlace) {
        // With another place or size the old tiles say nothing about the new ones, so the area is
        // painted in one go from the full list.
        PaintPart(window, *next, area, nullptr, next->list->ops.size());
    } else {
        for (int row = 0; row < next->rows; ++row) {
            for (int column = 0; column < next->columns; ++column) {
                const std::size_t tile = static_cast<std::size_t>(row) * next->columns + column;
                if (SameCallsInTile(*previous, *next, tile)) {
                    // Skipped tiles are neither painted nor added to the window's damage.
                    continue;
                }
                // Tiles at the right and bottom are cut to the area: with a width of 100, the
                // fourth column spans 96 to 100 instead of 128.
                const Box box =
                    Intersect(Box{area.left + column * kTile, area.top + row * kTile,
                                  area.left + (column + 1) * kTile, area.top + (row + 1) * kTile},
                              area);
                PaintPart(window, *next, box, next->calls.data() + next->start[tile],
                          next->start[tile + 1] - next->start[tile]);
            }
        }
    }
    // Recorded last, once the window's pixels match the new picture; the next present compares
    // against it.
    window.picture = std::move(next);
}

}  // namespace w32layer::gdi
