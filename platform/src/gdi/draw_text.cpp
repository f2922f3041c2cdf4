// DrawTextW and text extents: lines broken only at CR/LF, each line placed in
// the rectangle by the format, glyphs blended in the text colour.
#include "core/api_boundary.h"
#include "gdi/surface.h"

#include "fonts/font_face.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

using namespace w32layer::gdi;
using w32layer::core::Guarded;
using w32layer::fonts::FontFace;

namespace {

struct Box {
    int left, top, right, bottom;
};

std::u32string StripPrefixes(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'&') {
            if (i + 1 < text.size()) {
                ++i;  // "&&" is an ampersand; "&x" marks x as the mnemonic
                out.push_back(text[i]);
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

std::vector<std::u32string> SplitLines(const std::u32string& text, bool single) {
    std::vector<std::u32string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if (!single) {
                if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                    ++i;
                }
                lines.emplace_back();
            }
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

std::uint8_t Mix(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
}

std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    if (coverage == 255) {
        return over;
    }
    const auto r = Mix((under >> 16) & 0xFF, (over >> 16) & 0xFF, coverage);
    const auto g = Mix((under >> 8) & 0xFF, (over >> 8) & 0xFF, coverage);
    const auto b = Mix(under & 0xFF, over & 0xFF, coverage);
    return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

void DrawLine(const Surface& surface, const Box& clip, FontFace& face, const std::u32string& line,
              int x, int baseline, std::uint32_t ink) {
    int pen = x;
    for (char32_t c : line) {
        const auto& glyph = face.GlyphFor(c);
        const int gx = pen + glyph.left;
        const int gy = baseline - glyph.top;
        const int x0 = std::max(gx, clip.left);
        const int x1 = std::min(gx + glyph.width, clip.right);
        const int y0 = std::max(gy, clip.top);
        const int y1 = std::min(gy + glyph.rows, clip.bottom);
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::size_t>(y - gy) * glyph.width;
            std::uint32_t* row = &surface.At(0, y);
            for (int px = x0; px < x1; ++px) {
                const std::uint32_t value = coverage[px - gx];
                if (value == 0) {
                    continue;
                }
                if (surface.mono) {
                    if (value >= 128) {
                        row[px] = ink;
                    }
                } else {
                    row[px] = Blend(row[px], ink, value);
                }
            }
        }
        pen += glyph.advance;
    }
}

std::size_t LengthOf(LPCWSTR text, int length) {
    return length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
}

}  // namespace

int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    return Guarded<int>(0, [&]() -> int {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || text == nullptr || rect == nullptr || dc->font == nullptr ||
            dc->font->face == nullptr) {
            return 0;
        }
        const std::size_t count = LengthOf(text, length);
        if (count == 0) {
            return 0;
        }
        FontFace& face = *dc->font->face;
        std::u32string codes = w32layer::fonts::CodePoints(text, count);
        if ((format & DT_NOPREFIX) == 0) {
            codes = StripPrefixes(codes);
        }
        const bool single = (format & DT_SINGLELINE) != 0;
        const std::vector<std::u32string> lines = SplitLines(codes, single);
        const int lineHeight = face.CellHeight();
        const int total = lineHeight * static_cast<int>(lines.size());

        std::vector<int> widths;
        widths.reserve(lines.size());
        int widest = 0;
        for (const auto& line : lines) {
            widths.push_back(face.TextWidth(line));
            widest = std::max(widest, widths.back());
        }
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return total;
        }

        int top = rect->top;
        if (single && (format & DT_VCENTER) != 0) {
            top = rect->top + (rect->bottom - rect->top - total) / 2;
        } else if (single && (format & DT_BOTTOM) != 0) {
            top = rect->bottom - total;
        }
        const int result =
            single && (format & (DT_VCENTER | DT_BOTTOM)) != 0 ? top - rect->top + total : total;

        const Surface surface = SurfaceOf(*dc);
        if (!surface) {
            return result;
        }
        Box clip{0, 0, surface.width, surface.height};
        if ((format & DT_NOCLIP) == 0) {
            clip.left = std::max(clip.left, static_cast<int>(rect->left));
            clip.top = std::max(clip.top, static_cast<int>(rect->top));
            clip.right = std::min(clip.right, static_cast<int>(rect->right));
            clip.bottom = std::min(clip.bottom, static_cast<int>(rect->bottom));
        }
        if (clip.left >= clip.right || clip.top >= clip.bottom) {
            return result;
        }
        const std::uint32_t ink = PixelFor(surface, dc->textColor);
        const std::uint32_t paper = PixelFor(surface, dc->bkColor);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int lineTop = top + static_cast<int>(i) * lineHeight;
            int x = rect->left;
            if ((format & DT_CENTER) != 0) {
                x = rect->left + (rect->right - rect->left - widths[i]) / 2;
            } else if ((format & DT_RIGHT) != 0) {
                x = rect->right - widths[i];
            }
            if (dc->bkMode == OPAQUE) {
                for (int y = std::max(lineTop, clip.top);
                     y < std::min(lineTop + lineHeight, clip.bottom); ++y) {
                    FillSpan(surface, std::max(x, clip.left), std::min(x + widths[i], clip.right),
                             y, paper);
                }
            }
            DrawLine(surface, clip, face, lines[i], x, lineTop + face.Ascent(), ink);
        }
        return result;
    });
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || size == nullptr || (text == nullptr && length != 0) || length < 0 ||
            dc->font == nullptr || dc->font->face == nullptr) {
            return FALSE;
        }
        FontFace& face = *dc->font->face;
        const auto codes = w32layer::fonts::CodePoints(text, static_cast<std::size_t>(length));
        size->cx = face.TextWidth(codes);
        size->cy = face.CellHeight();
        return TRUE;
    });
}
