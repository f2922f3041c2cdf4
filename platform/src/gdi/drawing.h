// Drawing calls as values (painted in paint.cpp and paint_text.cpp, recorded
// in record.cpp, presented in present.cpp). Every drawing function of the layer turns its
// arguments and the DC's state into one of these and hands it to Draw: a
// memory DC whose bitmap is still a list of calls gets it appended; any other
// DC has it painted at once. The same Paint turns a list into pixels later,
// so a list made into pixels and the same calls drawn directly agree exactly.
//
// A window keeps the list it was last given whole by BitBlt. The next frame's
// BitBlt of an equal list leaves the window alone; of a different one it
// repaints only the tiles whose calls differ.
#pragma once

#include "gdi/surface.h"
#include "shared/device_scale.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace w32layer::fonts {
class FontFace;
}

namespace w32layer::gdi {

// [left, right) x [top, bottom).
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const Area&) const = default;
};
Area Intersect(const Area& a, const Area& b);
inline int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

struct FillOp {
    Area area;  // not clipped: the target clips
    std::uint32_t pixel = 0;
    bool operator==(const FillOp&) const = default;
};

struct EllipseOp {
    int left = 0, top = 0, width = 0, height = 0;
    bool outline = false, fill = false;
    std::uint32_t pen = 0, brush = 0;
    bool operator==(const EllipseOp&) const = default;
};

struct LineOp {
    int fromX = 0, fromY = 0, toX = 0, toY = 0;  // up to, not including, the end
    std::uint32_t pixel = 0;
    bool operator==(const LineOp&) const = default;
};

// A block copy, already clipped to the source and the destination.
struct CopyOp {
    enum class Convert { None, MonoToColour, ColourToMono };
    int x = 0, y = 0, width = 0, height = 0;  // destination
    int sourceX = 0, sourceY = 0;
    std::shared_ptr<const PixelStore> source;
    int sourceStride = 0;
    std::uint64_t sourceId = 0;  // the source's contents when the copy was made
    Convert convert = Convert::None;
    std::uint32_t white = 0, black = 0;  // MonoToColour: what white and black bits become
    std::uint32_t background = 0;        // ColourToMono: the colour that becomes white
    bool operator==(const CopyOp& other) const;
};

// One line of text: a DrawTextW call gives one per line. A short line's
// characters fit in the string itself, so a frame's score takes no memory.
struct TextOp {
    std::shared_ptr<fonts::FontFace> face;  // its glyphs were all made when recorded
    std::u32string text;
    int x = 0, top = 0, width = 0;
    int lineHeight = 0, ascent = 0;
    Area clip;
    std::uint32_t ink = 0, paper = 0;
    bool opaque = false;
    bool mono = false;
    bool operator==(const TextOp&) const = default;
};

// A triangle with smooth edges: each pixel takes the colour in proportion to
// how much of it the triangle covers, over what is there already. Corners in
// 1/256 of a pixel, so a shape made for one size keeps its proportions at others.
struct SmoothTriangleOp {
    static constexpr int kUnit = 256;
    std::array<int, 3> x{}, y{};
    std::uint32_t pixel = 0;
    bool operator==(const SmoothTriangleOp&) const = default;
};

using Op = std::variant<FillOp, EllipseOp, LineOp, CopyOp, TextOp, SmoothTriangleOp>;

class EllipseShape;
// The figure of an ellipse of this size (the last one is kept).
const EllipseShape& EllipseShapeOf(int width, int height);

// One line of glyphs from the pen position x on the baseline, inside clip.
void PaintTextLine(const Surface& surface, const Area& clip, fonts::FontFace& face,
                   const std::u32string& line, int x, int baseline, std::uint32_t ink, bool mono);

// Where calls are painted: `surface` in the calls' own coordinates or, given
// a scale, a window's device pixels, the calls first shifted by
// (offsetX, offsetY) client pixels.
struct Target {
    Surface surface;
    const DeviceScale* scale = nullptr;
    int offsetX = 0, offsetY = 0;
};

// Paints a call onto a target, clipped to its surface's bounds. The one place
// that tells the kinds of call apart, for the 1x painter (paint.cpp,
// paint_text.cpp) and the scaled one (scaled_paint.cpp) alike.
void Paint(const Target& target, const Op& op);
inline void Paint(const Surface& surface, const Op& op) {
    Paint(Target{surface}, op);
}
void PaintText(const Surface& surface, const TextOp& op);
// The triangle with its corners first shifted by (offsetX, offsetY), then
// multiplied by scale: surface pixels are 1/scale of the call's.
void PaintSmoothTriangle(const Surface& surface, const SmoothTriangleOp& op, double scale,
                         int offsetX, int offsetY);
// Every pixel a call can change lies inside this area.
Area BoundsOf(const Op& op);

struct DrawList {
    std::vector<Op> ops;
};
// An empty list: the storage of the last picture a window let go of, or
// room for as many calls as the last picture shown had.
std::shared_ptr<DrawList> NewDrawList();
// A window shows a list of this many calls in place of `previous`.
void NoteShown(std::size_t calls, std::shared_ptr<DrawList> previous);
// Lets go of the list kept for the next frame.
void DropKeptList();

// Paints the call on what the DC draws on, or appends it to the DC's bitmap's list.
void Draw(Dc& dc, Op&& op);

struct ShownPicture;
// A scaled window's client pixels while nothing has read them: what was drawn
// on it, in order, each no further than the window's size when drawn (or
// since, when it shrank). Painted on black at 1x they give the pixels.
struct KeptCalls {
    struct Entry {
        Op op;                                  // a call drawn on the window DC
        std::shared_ptr<ShownPicture> picture;  // or, when set, a picture shown over its place
        int width = 0, height = 0;
    };
    std::vector<Entry> entries;
};
// Past this many kept calls the client pixels are made and drawn on directly.
constexpr std::size_t kMostKeptCalls = 512;

// The size and format of what a DC draws on, without making any pixels. For
// a window DC it counts as drawing on the window (see PixelBuffer::drawn).
struct Extent {
    int width = 0, height = 0;
    bool mono = false;
    explicit operator bool() const { return width > 0 && height > 0; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
// `window`, when given, gets a window DC's pixels (or nullptr).
Extent ExtentOf(const Dc& dc, PixelBuffer** window = nullptr);
bool MonoOf(const Dc& dc);
inline std::uint32_t PixelFor(bool mono, COLORREF color) {
    Surface format;
    format.mono = mono;
    return PixelFor(format, color);
}

// Turns a bitmap's list into its pixels; it draws directly from then on.
void MakePixels(Bitmap& bitmap);

// BitBlt of a bitmap that is a list onto a window (SRCCOPY, already clipped):
// the window's pixels become the list's picture, painting as little as it can.
void PresentList(PixelBuffer& window, Bitmap& bitmap, int sourceX, int sourceY, int x, int y,
                 int width, int height);

}  // namespace w32layer::gdi
