// Painting text: glyph coverage blended over what is there, or a threshold
// on monochrome surfaces.
#include "gdi/drawing.h"

#include "fonts/font_face.h"

#include <algorithm>

namespace w32layer::gdi {
namespace {

std::uint8_t Mix(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    // The 127 rounds to the nearest value: 10 under 20 at coverage 200 gives 4677 / 255 = 18,
    // where plain division would give 17. With inputs up to 255 the result stays within a byte.
    return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    // Full coverage is common inside strokes and gives the ink as it is, without the three
    // divisions.
    if (coverage == 255) {
        return over;
    }
    const auto r = Mix((under >> 16) & 0xFF, (over >> 16) & 0xFF, coverage);
    const auto g = Mix((under >> 8) & 0xFF, (over >> 8) & 0xFF, coverage);
    const auto b = Mix(under & 0xFF, over & 0xFF, coverage);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

}  // namespace

void PaintTextLine(const Surface& surface, const Area& clip, fonts::FontFace& face,
                   const std::u32string& line, int x, int baseline, std::uint32_t ink, bool mono) {
    int pen = x;
    for (char32_t c : line) {
        const auto& glyph = face.GlyphFor(c);
        // The glyph's box is placed from the pen and the baseline, with top counted upwards: a
        // baseline of 20 and a top of 9 put its first row at 11.
        const int gx = pen + glyph.left;
        const int gy = baseline - glyph.top;
        const int x0 = std::max(gx, clip.left);
        const int x1 = std::min(gx + glyph.width, clip.right);
        const int y0 = std::max(gy, clip.top);
        const int y1 = std::min(gy + glyph.rows, clip.bottom);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::size_t>(y - gy) * glyph.width;
            for (int px = x0; px < x1; ++px) {
                const std::uint32_t value = coverage[px - gx];
                if (value == 0) {
                    continue;
                }
                std::uint32_t& pixel = surface.At(px, y);
                if (mono) {
                    // A monochrome pixel cannot hold a blend, so coverage decides: 127 leaves it
                    // alone, 128 gives it the ink.
                    if (value >= 128) {
                        pixel = ink;
                    }
                } else {
                    pixel = Blend(pixel, ink, value);
                }
            }
        }
        // Advances for glyphs that were clipped away too, so the rest of the line stands in the
        // same place whatever part is painted.
        pen += glyph.advance;
    }
}

void PaintText(const Surface& surface, const TextOp& op) {
    // Cut to the surface here because PaintTextLine checks pixels against the clip alone before
    // writing them.
    const Area clip =
        Intersect(op.clip, Area{surface.left, surface.top, surface.right, surface.bottom});
    if (clip.Empty() || op.face == nullptr) {
        return;
    }
    // The paper goes down before the glyphs, since their partly covered pixels blend with what is
    // already there. It fills only the line's own box, while glyphs may reach past that as far as
    // the clip.
    if (op.opaque) {
        for (int y = std::max(op.top, clip.top); y < std::min(op.top + op.lineHeight, clip.bottom);
             ++y) {
            FillSpan(surface, std::max(op.x, clip.left), std::min(op.x + op.width, clip.right), y,
                     op.paper);
        }
    }
    PaintTextLine(surface, clip, *op.face, op.text, op.x, op.top + op.ascent, op.ink, op.mono);
}

}  // namespace w32layer::gdi
