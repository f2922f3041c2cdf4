/*
 * Paints drawing calls, given in client or bitmap coordinates, onto a window's device-pixel grid.
 * The PaintScaled overloads shift a call by the target's offset, then map its edges through the
 * scale, so calls that share a client edge share the device edge too. PaintOnDevice replays one
 * call and PaintDevicePart clears a box and replays a list; both go through Paint, which picks the
 * overload for each call. Both do nothing when DeviceSurface comes back empty. Copies also keep
 * state between frames: small resampled pictures are stored with the source's pixels and reused.
 */
#include "gdi/scaled_paint.h"

#include "fonts/font_face.h"
#include "gdi/ellipse_shape.h"
#include "gdi/line_walk.h"
#include "shared/window_pixels.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace w32layer::gdi {

namespace {

// Half-open, in device pixels. It is wider than int because scaling can carry a client coordinate
// past int's range.
struct DeviceBox {
    long long left = 0, top = 0, right = 0, bottom = 0;
};

// A client box on the device grid. A box one pixel across is a line: it
// keeps round(scale) device pixels wherever it falls.
DeviceBox ScaledBox(const Area& box, const DeviceScale& scale, int offsetX, int offsetY) {
    // Widened before the offset is added, so the sum cannot overflow int.
    DeviceBox out{scale.Edge(static_cast<long long>(box.left) + offsetX),
                  scale.Edge(static_cast<long long>(box.top) + offsetY),
                  scale.Edge(static_cast<long long>(box.right) + offsetX),
                  scale.Edge(static_cast<long long>(box.bottom) + offsetY)};
    // Two edges rounded separately would make lines uneven: at scale 1.5, two neighbouring client
    // pixels share three device pixels, so one line would come out thinner than the other. The box
    // may now end past the scaled right edge, which is why SortIntoTiles adds a pixel of spill
    // when the scale is not 1.
    if (static_cast<long long>(box.right) - box.left == 1) {
        out.right = out.left + scale.LineWidth();
    }
    // The axes are treated apart: a 5 x 1 box has just its height fixed, while a 1 x 1 box becomes
    // a square block.
    if (static_cast<long long>(box.bottom) - box.top == 1) {
        out.bottom = out.top + scale.LineWidth();
    }
    return out;
}

void FillDevice(const Surface& device, const DeviceBox& box, std::uint32_t pixel) {
    FillArea(device, box.left, box.top, box.right, box.bottom, pixel);
}

}  // namespace

// A horizontal or vertical line is filled as one box, so its ends follow the scaled edges; other
// slopes are built from blocks.
void PaintScaled(const Target& target, const LineOp& op) {
    const Surface& device = target.surface;
    const DeviceScale& scale = *target.scale;
    const int offsetX = target.offsetX, offsetY = target.offsetY;
    const long long x0 = op.fromX, y0 = op.fromY, x1 = op.toX, y1 = op.toY;
    if (y0 == y1 || x0 == x1) {
        // The client pixels the line takes, as one box: the last point is left out.
        Area box;
        if (y0 == y1) {
            // The end point is left out, so a line that ends where it starts has no pixel.
            if (x0 == x1) {
                return;
            }
            // From x 2 to 5 the line takes 2, 3, 4, giving [2, 5). From 5 to 2 it takes 5, 4, 3,
            // giving [3, 6): the start is in either way, the end is not.
            box = Area{static_cast<int>(x0 < x1 ? x0 : x1 + 1), static_cast<int>(y0),
                       static_cast<int>(x0 < x1 ? x1 : x0 + 1), static_cast<int>(y0 + 1)};
        } else {
            box = Area{static_cast<int>(x0), static_cast<int>(y0 < y1 ? y0 : y1 + 1),
                       static_cast<int>(x0 + 1), static_cast<int>(y0 < y1 ? y1 : y0 + 1)};
        }
        FillDevice(device, ScaledBox(box, scale, offsetX, offsetY), op.pixel);
        return;
    }
    // Other slopes: each client pixel of the 1x line as a line-wide block.
    WalkLine(x0, y0, x1, y1, [&](long long x, long long y) {
        // Blocks of neighbouring pixels may overlap, which does no harm since they all write the
        // same value.
        const Area one{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x + 1),
                       static_cast<int>(y + 1)};
        FillDevice(device, ScaledBox(one, scale, offsetX, offsetY), op.pixel);
    });
}

// The scaled figure, with an outline as thick as a scaled one-pixel pen: the
// figure less the figure inset by that much on every side.
void PaintScaled(const Target& target, const EllipseOp& op) {
    // Works row by row in the outer figure's own coordinates, adding `left` and `top` just when a
    // span is filled.
    const Surface& device = target.surface;
    const DeviceScale& scale = *target.scale;
    const int offsetX = target.offsetX, offsetY = target.offsetY;
    if (!op.outline && !op.fill) {
        return;
    }
    const long long left = scale.Edge(static_cast<long long>(op.left) + offsetX);
    const long long top = scale.Edge(static_cast<long long>(op.top) + offsetY);
    // Size is the distance between scaled edges, not the scaled size, so the figure fills the same
    // device box as a rectangle with its client bounds.
    const long long width = scale.Edge(static_cast<long long>(op.left) + op.width + offsetX) - left;
    const long long height = scale.Edge(static_cast<long long>(op.top) + op.height + offsetY) - top;
    // The bound keeps the narrowing to int below, and the sums made from it, within range.
    if (width <= 0 || height <= 0 || width > INT_MAX / 2 || height > INT_MAX / 2) {
        return;
    }
    // Two figures are needed at once, so EllipseShapeOf does not fit here: it returns a reference
    // to a single cached figure, which the request for the inner one would overwrite.
    const EllipseShape outer(static_cast<int>(width), static_cast<int>(height));
    if (outer.Empty()) {
        return;
    }
    const int pen = scale.LineWidth();
    // With a pen of 2, a 20 x 20 figure gets a 16 x 16 inner one. A width of 4 leaves no room, so
    // the whole figure is outline.
    const bool hasInner = width > 2LL * pen && height > 2LL * pen;
    const EllipseShape inner(hasInner ? static_cast<int>(width) - 2 * pen : 0,
                             hasInner ? static_cast<int>(height) - 2 * pen : 0);
    // Rows off the surface are skipped: with `top` at -5 and the surface starting at 0, drawing
    // begins at row 5.
    const long long firstRow = std::max<long long>(0, device.top - top);
    const long long lastRow = std::min<long long>(height - 1, device.bottom - 1 - top);
    for (long long row = firstRow; row <= lastRow; ++row) {
        int first = 0, last = -1;
        outer.Row(static_cast<int>(row), first, last);
        const long long y = top + row;
        // First past last means an empty span. It stays so for rows within the pen's thickness of
        // the top or bottom, which are therefore all outline.
        int innerFirst = 1, innerLast = 0;
        const long long innerRow = row - pen;
        if (hasInner && !inner.Empty() && innerRow >= 0 && innerRow < inner.Height()) {
            inner.Row(static_cast<int>(innerRow), innerFirst, innerLast);
            // From the inner figure's columns to the outer's, which start `pen` further left.
            innerFirst += pen;
            innerLast += pen;
        }
        // Without an outline there must be a fill, by the test at the top, and the brush takes the
        // outline's pixels as well.
        if (!op.outline) {
            FillSpan(device, left + first, left + last + 1, y, op.brush);
            continue;
        }
        if (innerFirst > innerLast) {
            FillSpan(device, left + first, left + last + 1, y, op.pen);
            continue;
        }
        FillSpan(device, left + first, left + innerFirst, y, op.pen);
        FillSpan(device, left + innerLast + 1, left + last + 1, y, op.pen);
        // An unfilled figure leaves the pixels inside its outline as they were.
        if (op.fill) {
            FillSpan(device, left + innerFirst, left + innerLast + 1, y, op.brush);
        }
    }
}

namespace {

// One axis of a smooth sample: the two neighbouring pixels and the weight of
// the second (0..256), for pixel-centre position `at`, kept inside [lo, hi).
struct Tap {
    int first = 0, second = 0;
    std::uint32_t weight = 0;
};
// For `at` 2.75 in [0, 10) this gives pixels 2 and 3 with weight 192. At the far end, 9, both are
// pixel 9 with weight 0. Needs lo < hi, which PaintScaled ensures by turning away empty copies.
Tap TapAt(double at, int lo, int hi) {
    // Holds both samples inside the copied part, so source pixels next to it do not bleed into its
    // edges.
    at = std::clamp(at, static_cast<double>(lo), static_cast<double>(hi - 1));
    Tap tap;
    tap.first = std::min(static_cast<int>(std::floor(at)), hi - 1);
    tap.second = std::min(tap.first + 1, hi - 1);
    tap.weight = static_cast<std::uint32_t>(std::lround((at - tap.first) * 256));
    return tap;
}

// Blends the three low bytes one by one and leaves the top byte zero. The weights on each axis add
// up to 256, so a channel's four products weigh 65536 together; adding 32768 before the shift
// rounds to nearest. Halfway between 0 and 255 on one row gives 32640 * 256 + 32768, shifted down
// to 128.
std::uint32_t Bilinear(const std::uint32_t* top, const std::uint32_t* bottom, const Tap& x,
                       std::uint32_t yWeight) {
    const std::uint32_t a = top[x.first], b = top[x.second];
    const std::uint32_t c = bottom[x.first], d = bottom[x.second];
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const std::uint32_t upper =
            ((a >> shift) & 0xFF) * (256 - x.weight) + ((b >> shift) & 0xFF) * x.weight;
        const std::uint32_t lower =
            ((c >> shift) & 0xFF) * (256 - x.weight) + ((d >> shift) & 0xFF) * x.weight;
        const std::uint32_t value = (upper * (256 - yWeight) + lower * yWeight + 32768) >> 16;
        out |= std::min<std::uint32_t>(value, 255) << shift;
    }
    return out;
}

// The picture a copy samples: the source's own pixels or a larger drawing of them.
struct Picture {
    // Borrowed from the copy's source, so a Picture must not outlive it.
    const std::uint32_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    int factor = 1;  // its pixels per 1x pixel
};

// The copy's source resampled smoothly onto a destination box `width` x
// `height` device pixels: the part [x0, x1) x [y0, y1) of it (box
// coordinates), written from `out` on, rows `outStride` apart.
void Resample(const CopyOp& op, const Picture& picture, long long width, long long height,
              long long x0, long long x1, long long y0, long long y1, std::uint32_t* out,
              std::ptrdiff_t outStride) {
    // Steps come from the whole box, not the part asked for. A clipped piece thus gets the same
    // pixels as a full paint, and tiles repainted one at a time join without seams.
    const double stepX = static_cast<double>(op.width) / static_cast<double>(width);
    const double stepY = static_cast<double>(op.height) / static_cast<double>(height);
    const int factor = picture.factor;
    // The copied part's bounds, in the picture's own pixels.
    const int sx0 = op.sourceX * factor, sy0 = op.sourceY * factor;
    const int sx1 = (op.sourceX + op.width) * factor, sy1 = (op.sourceY + op.height) * factor;
    // Where a device pixel's centre falls in the picture.
    std::vector<Tap> columns(static_cast<std::size_t>(x1 - x0));
    // Columns sample alike in every row, so their taps are worked out once.
    for (long long x = x0; x < x1; ++x) {
        // The first half is the device pixel's centre; the 0.5 taken off below turns an edge-based
        // position into one counted from pixel centres. Four source pixels on six device ones,
        // factor 2: x 0 falls at 0.333, then 0.667 - 0.5 = 0.167, so pixel 0 is blended with pixel
        // 1 at weight 43.
        const double at = op.sourceX + (static_cast<double>(x) + 0.5) * stepX;
        columns[static_cast<std::size_t>(x - x0)] = TapAt(at * factor - 0.5, sx0, sx1);
    }
    for (long long y = y0; y < y1; ++y) {
        const double at = op.sourceY + (static_cast<double>(y) + 0.5) * stepY;
        const Tap row = TapAt(at * factor - 0.5, sy0, sy1);
        const std::uint32_t* top = picture.pixels + row.first * picture.stride;
        const std::uint32_t* bottom = picture.pixels + row.second * picture.stride;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            out[i] = Bilinear(top, bottom, columns[i], row.weight);
        }
        out += outStride;
    }
}

// A disc is drawn the same size at the same scale frame after frame: its
// resampled picture is kept with the source's contents, which drop it when
// they change or go. Larger destinations (a whole window's copy) are not kept.
constexpr long long kMostKeptPixels = 256 * 256;

// Returns the whole box resampled, from the set if an equal request is there. The set owns the
// pixels, and a later call may replace them, so the caller copies from them at once.
const std::uint32_t* KeptResample(const CopyOp& op, const Picture& picture, long long width,
                                  long long height, double scale) {
    auto& set = op.source->resampled;
    if (set == nullptr) {
        set = std::make_unique<PixelStore::ResampledSet>();
    }
    for (const PixelStore::Resampled& made : set->kept) {
        // The scale is compared besides the device size because it decides which larger picture is
        // sampled.
        if (made.pixels != nullptr && made.scale == scale && made.sourceX == op.sourceX &&
            made.sourceY == op.sourceY && made.width == op.width && made.height == op.height &&
            made.deviceWidth == width && made.deviceHeight == height) {
            return made.pixels.get();
        }
    }
    std::unique_ptr<std::uint32_t[]> pixels(
        new std::uint32_t[static_cast<std::size_t>(width * height)]);
    // The whole box is made even when little of it is visible, so that a later paint with another
    // clip can use it. Whatever can fail by running out of memory comes before a slot is touched,
    // leaving the kept entries intact.
    Resample(op, picture, width, height, 0, width, 0, height, pixels.get(), width);
    PixelStore::Resampled& made = set->kept[set->next];
    made.pixels = std::move(pixels);
    made.scale = scale;
    made.sourceX = op.sourceX;
    made.sourceY = op.sourceY;
    made.width = op.width;
    made.height = op.height;
    made.deviceWidth = static_cast<int>(width);
    made.deviceHeight = static_cast<int>(height);
    // Slots are reused in turn: the one filled longest ago goes first, and a hit does not renew
    // it.
    set->next = (set->next + 1) % set->kept.size();
    return made.pixels.get();
}

}  // namespace

// Takes one of four ways: a straight copy when the picture matches the scale exactly, smooth
// resampling directly onto the device, smooth resampling through the kept set, or nearest sampling
// for mono conversions.
void PaintScaled(const Target& target, const CopyOp& op) {
    const Surface& device = target.surface;
    const DeviceScale& scale = *target.scale;
    const int offsetX = target.offsetX, offsetY = target.offsetY;
    const DeviceBox to{scale.Edge(static_cast<long long>(op.x) + offsetX),
                       scale.Edge(static_cast<long long>(op.y) + offsetY),
                       scale.Edge(static_cast<long long>(op.x) + op.width + offsetX),
                       scale.Edge(static_cast<long long>(op.y) + op.height + offsetY)};
    const long long x0 = std::max<long long>(to.left, device.left);
    const long long x1 = std::min<long long>(to.right, device.right);
    const long long y0 = std::max<long long>(to.top, device.top);
    const long long y1 = std::min<long long>(to.bottom, device.bottom);
    if (x0 >= x1 || y0 >= y1 || op.width <= 0 || op.height <= 0) {
        return;
    }
    // The nearest larger picture (the largest when none is as large as the
    // scale); masks and their conversions take the 1x picture, sampled nearest.
    Picture picture{op.source->data.get(), op.sourceStride, 1};
    if (op.convert == CopyOp::Convert::None && op.source->larger != nullptr) {
        for (const PixelStore::Larger& larger : *op.source->larger) {
            // Stops at the first picture large enough, so it relies on their order: with factors 2
            // then 4, scale 1.5 takes 2 and scale 5 takes 4.
            if (picture.factor >= scale.factor) {
                break;
            }
            picture = Picture{larger.pixels.data(), larger.width, larger.factor};
        }
    }
    // Of the unclipped box: the sampling steps and the kept pictures depend on the full size.
    const long long width = to.right - to.left, height = to.bottom - to.top;
    const int factor = picture.factor;
    // A picture drawn at exactly this scale lands pixel for pixel.
    if (factor == scale.factor && width == static_cast<long long>(op.width) * factor &&
        height == static_cast<long long>(op.height) * factor) {
        // Device rows map one to one onto picture rows: with factor 2 and sourceY 3, the box's
        // second row reads picture row 7.
        for (long long y = y0; y < y1; ++y) {
            const std::uint32_t* in = picture.pixels +
                                      (op.sourceY * factor + (y - to.top)) * picture.stride +
                                      op.sourceX * factor + (x0 - to.left);
            std::copy_n(in, x1 - x0, &device.At(static_cast<int>(x0), static_cast<int>(y)));
        }
        return;
    }
    if (op.convert == CopyOp::Convert::None) {
        std::uint32_t* out = &device.At(static_cast<int>(x0), static_cast<int>(y0));
        // Judged by the full box, not its visible part. Past the limit just the visible part is
        // resampled, straight onto the device.
        if (width * height > kMostKeptPixels) {
            Resample(op, picture, width, height, x0 - to.left, x1 - to.left, y0 - to.top,
                     y1 - to.top, out, device.stride);
            return;
        }
        const std::uint32_t* kept = KeptResample(op, picture, width, height, scale.factor);
        for (long long y = y0; y < y1; ++y) {
            std::copy_n(kept + (y - to.top) * width + (x0 - to.left), x1 - x0, out);
            out += device.stride;
        }
        return;
    }
    // Where a device pixel's centre falls in the source, in 1x pixels.
    const double stepX = static_cast<double>(op.width) / static_cast<double>(width);
    const double stepY = static_cast<double>(op.height) / static_cast<double>(height);
    // Conversions test a pixel for zero or for equality with the background, so blended values
    // would be sorted wrongly; each device pixel takes one source pixel instead. Three source
    // pixels on four device ones have centres 0.375, 1.125, 1.875 and 2.625, reading pixels 0, 1,
    // 1 and 2.
    for (long long y = y0; y < y1; ++y) {
        const double atY = op.sourceY + (static_cast<double>(y - to.top) + 0.5) * stepY;
        const int iy =
            std::clamp(static_cast<int>(std::floor(atY)), op.sourceY, op.sourceY + op.height - 1);
        std::uint32_t* out = &device.At(static_cast<int>(x0), static_cast<int>(y));
        for (long long x = x0; x < x1; ++x) {
            const double atX = op.sourceX + (static_cast<double>(x - to.left) + 0.5) * stepX;
            const int ix = std::clamp(static_cast<int>(std::floor(atX)), op.sourceX,
                                      op.sourceX + op.width - 1);
            const std::uint32_t in = picture.pixels[iy * picture.stride + ix];
            // Copies without a conversion have returned by now, so the other case is ColourToMono
            // and `picture` is the 1x one.
            if (op.convert == CopyOp::Convert::MonoToColour) {
                out[x - x0] = in != 0 ? op.white : op.black;
            } else {
                out[x - x0] = in == op.background ? 0xFFFFFFu : 0u;
            }
        }
    }
}

// Text from the face at the scaled size: each line keeps its baseline and
// its middle on the scaled grid, so centred text stays centred.
void PaintScaled(const Target& target, const TextOp& op) {
    const Surface& device = target.surface;
    const DeviceScale& scale = *target.scale;
    const int offsetX = target.offsetX, offsetY = target.offsetY;
    if (op.face == nullptr) {
        return;
    }
    fonts::FontFace* face = op.face->AtScale(scale.factor);
    if (face == nullptr) {
        return;
    }
    // Cut to the surface as well, so that repainting one part of a window leaves the text around
    // it alone.
    const Area deviceClip =
        Intersect(Area{scale.EdgeInt(static_cast<long long>(op.clip.left) + offsetX),
                       scale.EdgeInt(static_cast<long long>(op.clip.top) + offsetY),
                       scale.EdgeInt(static_cast<long long>(op.clip.right) + offsetX),
                       scale.EdgeInt(static_cast<long long>(op.clip.bottom) + offsetY)},
                  Area{device.left, device.top, device.right, device.bottom});
    if (deviceClip.Empty()) {
        return;
    }
    const long long left = scale.Edge(static_cast<long long>(op.x) + offsetX);
    const long long right = scale.Edge(static_cast<long long>(op.x) + op.width + offsetX);
    // The paper covers the scaled 1x span and goes down before the glyphs, which would otherwise
    // be painted over.
    if (op.opaque) {
        const long long lineTop = scale.Edge(static_cast<long long>(op.top) + offsetY);
        const long long lineBottom =
            scale.Edge(static_cast<long long>(op.top) + op.lineHeight + offsetY);
        FillArea(device, std::max<long long>(left, deviceClip.left),
                 std::max<long long>(lineTop, deviceClip.top),
                 std::min<long long>(right, deviceClip.right),
                 std::min<long long>(lineBottom, deviceClip.bottom), op.paper);
    }
    const long long width = face->TextWidth(op.text);
    // Text set at the scaled size need not be exactly as wide as the scaled span, so the
    // difference is split. In a span from 30 to 90, a width of 56 starts at 32 and a width of 64
    // at 28, reaching out equally on both sides.
    const long long pen = left + (right - left - width) / 2;
    const long long baseline = scale.Edge(static_cast<long long>(op.top) + op.ascent + offsetY);
    // The clamps keep far-off positions within int, with half its range to spare.
    PaintTextLine(device, deviceClip, *face, op.text,
                  static_cast<int>(std::clamp<long long>(pen, INT_MIN / 2, INT_MAX / 2)),
                  static_cast<int>(std::clamp<long long>(baseline, INT_MIN / 2, INT_MAX / 2)),
                  op.ink, op.mono);
}

// The 1x painter uses the same routine with scale 1.0 and no offset.
void PaintScaled(const Target& target, const SmoothTriangleOp& op) {
    PaintSmoothTriangle(target.surface, op, target.scale->factor, target.offsetX, target.offsetY);
}

// An empty surface tells the callers there is no separate device drawing to do, as at unit scale.
// The pixels still belong to the buffer.
Surface DeviceSurface(PixelBuffer& buffer) {
    Surface surface;
    const PixelBuffer::Pixels device = buffer.Device();
    if (!buffer.scale.Unit() && device.data != nullptr && device.width > 0 && device.height > 0) {
        surface.pixels = device.data;
        surface.stride = device.stride;
        surface.right = device.width;
        surface.bottom = device.height;
    }
    return surface;
}

// Goes through ScaledBox, so a fill one pixel across comes out as thick as a line over the same
// pixels.
void PaintScaled(const Target& target, const FillOp& op) {
    FillDevice(target.surface, ScaledBox(op.area, *target.scale, target.offsetX, target.offsetY),
               op.pixel);
}

// Passing the scale is what makes Paint choose the PaintScaled overloads. No offset is given, as
// the call is already in client coordinates.
void PaintOnDevice(PixelBuffer& window, const Op& op) {
    const Surface device = DeviceSurface(window);
    if (device) {
        Paint(Target{device, &window.scale}, op);
    }
}

// `box` is in client coordinates while the calls are in the picture's own; the offset takes the
// second to the first. `calls` lists indices into `ops` in drawing order, or is null for the first
// `count` of them.
void PaintDevicePart(PixelBuffer& window, const Area& box, const std::vector<Op>& ops,
                     const std::uint32_t* calls, std::size_t count, int offsetX, int offsetY) {
    Surface device = DeviceSurface(window);
    if (!device) {
        return;
    }
    const DeviceScale& scale = window.scale;
    // Boxes that meet in client pixels meet on the device grid too, since both take the same
    // scaled edge.
    device.left = std::max(scale.EdgeInt(box.left), 0);
    device.top = std::max(scale.EdgeInt(box.top), 0);
    device.right = std::min(scale.EdgeInt(box.right), window.deviceWidth);
    device.bottom = std::min(scale.EdgeInt(box.bottom), window.deviceHeight);
    // Asked again because the box may lie wholly outside the device pixels.
    if (!device) {
        return;
    }
    // A surface's pixel pointer stands for its left, top corner, so it has to move along with the
    // edges set above.
    device.pixels += static_cast<std::ptrdiff_t>(device.top) * device.stride + device.left;
    // Black first, as a bitmap starts, so that nothing of the former picture shows where no call
    // paints.
    FillArea(device, device.left, device.top, device.right, device.bottom, 0);
    const Target target{device, &scale, offsetX, offsetY};
    for (std::size_t i = 0; i < count; ++i) {
        Paint(target, ops[calls != nullptr ? calls[i] : i]);
    }
}

}  // namespace w32layer::gdi
