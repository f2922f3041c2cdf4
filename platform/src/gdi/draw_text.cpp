// DrawTextW and text extents: lines broken only at CR/LF, each line placed in
// the rectangle by the format, glyphs blended in the text colour.
#include "core/api_boundary.h"
#include "gdi/drawing.h"

#include "fonts/font_face.h"
#include "shared/text_encoding.h"
#include "shared/text_lines.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

using namespace w32layer::gdi;
using w32layer::core::Guarded;
using w32layer::fonts::FontFace;

namespace {

// Turns "&File" into "File" and "a&&b" into "a&b"; a lone "&" at the end is dropped. It works on
// code points, so a marked character outside the 16-bit range stays whole.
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

std::size_t LengthOf(LPCWSTR text, int length) {
    return length < 0 ? std::wcslen(text) : static_cast<std::size_t>(length);
}

}  // namespace

// Text is decoded, stripped of prefixes and split before anything is measured, so DT_CALCRECT and
// real drawing see the same lines. The drawing path then hands Draw one call per line. The result
// is a height in pixels, or 0 when an argument, the font or the text is missing.
int WINAPI DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rect, UINT format) {
    return Guarded<int>(0, [&]() -> int {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || text == nullptr || rect == nullptr || dc->font == nullptr) {
            return 0;
        }
        const std::size_t count = LengthOf(text, length);
        if (count == 0) {
            return 0;
        }
        FontFace* opened = FaceOf(*dc->font);
        if (opened == nullptr) {
            return 0;
        }
        FontFace& face = *opened;
        std::u32string codes = w32layer::CodePoints(text, count);
        if ((format & DT_NOPREFIX) == 0) {
            codes = StripPrefixes(codes);
        }
        const bool single = (format & DT_SINGLELINE) != 0;
        // "a\r\nb" is measured and drawn as "ab".
        if (single) {
            // Line ends neither break the line nor show.
            std::erase_if(codes, [](char32_t c) { return c == U'\r' || c == U'\n'; });
        }
        // Most text is one line, which needs no list of lines.
        const bool breaks = codes.find_first_of(U"\r\n") != std::u32string::npos;
        std::vector<std::u32string> split;
        if (breaks) {
            split = w32layer::SplitLines(codes);
        }
        const std::size_t lineCount = breaks ? split.size() : 1;
        // Returns a reference to text that outlives the loops, so measuring a line does not copy
        // it.
        auto line = [&](std::size_t i) -> const std::u32string& {
            return breaks ? split[i] : codes;
        };
        const int lineHeight = face.CellHeight();
        const int total = lineHeight * static_cast<int>(lineCount);
        int widest = 0;
        for (std::size_t i = 0; i < lineCount; ++i) {
            widest = std::max(widest, face.TextWidth(line(i)));
        }
        // Leaves before ExtentOf, which would mark a window as drawn on; measuring must not count
        // as drawing. The left and top edges stay as the caller gave them.
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left + widest;
            rect->bottom = rect->top + total;
            return total;
        }

        int top = rect->top;
        if (single && (format & DT_VCENTER) != 0) {
            // With a rectangle from 10 to 50 and a total of 16, top is 10 + 24 / 2 = 22. The
            // result below is then 12 + 16 = 28, the distance from the rectangle's top to the
            // bottom of the text.
            top = rect->top + (rect->bottom - rect->top - total) / 2;
        } else if (single && (format & DT_BOTTOM) != 0) {
            top = rect->bottom - total;
        }
        const int result =
            single && (format & (DT_VCENTER | DT_BOTTOM)) != 0 ? top - rect->top + total : total;

        const Extent extent = ExtentOf(*dc);
        if (!extent) {
            return result;
        }
        // Starts as the whole surface, so DT_NOCLIP lifts the rectangle's limit but not the
        // surface's.
        Area clip{0, 0, extent.width, extent.height};
        if ((format & DT_NOCLIP) == 0) {
            clip = Intersect(clip,
                             Area{static_cast<int>(rect->left), static_cast<int>(rect->top),
                                  static_cast<int>(rect->right), static_cast<int>(rect->bottom)});
        }
        if (clip.Empty()) {
            return result;
        }
        for (std::size_t i = 0; i < lineCount; ++i) {
            TextOp op;
            op.face = dc->font->face;
            op.text = line(i);
            op.width = face.TextWidth(op.text);
            op.x = static_cast<int>(rect->left);
            if ((format & DT_CENTER) != 0) {
                // A line of width 30 in a rectangle from 0 to 100 starts at 35. One of width 130
                // starts at -15, overhanging both sides equally until the clip cuts it.
                op.x = rect->left + (rect->right - rect->left - op.width) / 2;
            } else if ((format & DT_RIGHT) != 0) {
                op.x = rect->right - op.width;
            }
            op.top = top + static_cast<int>(i) * lineHeight;
            op.lineHeight = lineHeight;
            op.ascent = face.Ascent();
            op.clip = clip;
            op.ink = PixelFor(extent.mono, dc->textColor);
            op.paper = PixelFor(extent.mono, dc->bkColor);
            op.opaque = dc->bkMode == OPAQUE;
            op.mono = extent.mono;
            Draw(*dc, std::move(op));
        }
        return result;
    });
}

// Measures the text as one line: "&" and line ends are passed to TextWidth like other characters,
// unlike in DrawTextW. A negative length is refused here instead of meaning a terminated string,
// and null text is accepted with length 0, as then nothing is read from it.
BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, SIZE* size) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        Dc* dc = FindDc(hdc);
        if (dc == nullptr || size == nullptr || (text == nullptr && length != 0) || length < 0 ||
            dc->font == nullptr) {
            return FALSE;
        }
        FontFace* opened = FaceOf(*dc->font);
        if (opened == nullptr) {
            return FALSE;
        }
        FontFace& face = *opened;
        const auto codes = w32layer::CodePoints(text, static_cast<std::size_t>(length));
        size->cx = face.TextWidth(codes);
        size->cy = face.CellHeight();
        return TRUE;
    });
}
