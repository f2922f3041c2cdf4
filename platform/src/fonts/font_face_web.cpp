// Fonts in a browser page: there is no fontconfig or FreeType there, so the
// browser's own text engine plays both parts. The request becomes a CSS font
// ("<weight> <size>px "<face>", sans-serif"): the face when the browser has
// it, its sans-serif otherwise. Each glyph is drawn once with fillText into
// an offscreen canvas and its coverage read back from the alpha channel.
#include "fonts/font_face.h"

#include <emscripten.h>

#include <algorithm>

// clang-format off
// Ascent and descent of the font, in 1/64 pixels, into out[0] and out[1].
EM_JS(void, w32_font_metrics, (const char* css, int* out), {
    if (!Module.w32fonts) {
        const canvas = typeof OffscreenCanvas != "undefined" ? new OffscreenCanvas(64, 64)
                                                             : document.createElement("canvas");
        Module.w32fonts = {
            canvas: canvas,
            context: canvas.getContext("2d", {willReadFrequently: true})
        };
    }
    const context = Module.w32fonts.context;
    context.font = UTF8ToString(css);
    const m = context.measureText("Hg");  // the font box does not depend on the text
    const ascent =
        m.fontBoundingBoxAscent != undefined ? m.fontBoundingBoxAscent : m.actualBoundingBoxAscent;
    const descent = m.fontBoundingBoxDescent != undefined ? m.fontBoundingBoxDescent
                                                          : m.actualBoundingBoxDescent;
    HEAP32[out >> 2] = Math.round(ascent * 64);
    HEAP32[(out >> 2) + 1] = Math.round(descent * 64);
});

// The glyph's box: out = {left, top, width, rows, advance}, pixels from the pen
// position and the baseline; a pixel of margin all round for the anti-aliasing.
EM_JS(void, w32_font_glyph_box, (const char* css, int code, int* out), {
    const context = Module.w32fonts.context;
    context.font = UTF8ToString(css);
    const m = context.measureText(String.fromCodePoint(code));
    const left = Math.floor(-m.actualBoundingBoxLeft) - 1;
    const right = Math.ceil(m.actualBoundingBoxRight) + 1;
    const top = Math.ceil(m.actualBoundingBoxAscent) + 1;
    const bottom = Math.ceil(m.actualBoundingBoxDescent) + 1;
    const empty = !(m.actualBoundingBoxRight + m.actualBoundingBoxLeft > 0);
    HEAP32[out >> 2] = left;
    HEAP32[(out >> 2) + 1] = top;
    HEAP32[(out >> 2) + 2] = empty ? 0 : Math.max(0, right - left);
    HEAP32[(out >> 2) + 3] = empty ? 0 : Math.max(0, top + bottom);
    HEAP32[(out >> 2) + 4] = Math.round(m.width);
});

// Draws the glyph with its box at (0, 0) and copies the coverage out.
EM_JS(void, w32_font_glyph_pixels,
      (const char* css, int code, int left, int top, int width, int rows, unsigned char* coverage),
      {
          const fonts = Module.w32fonts;
          if (fonts.canvas.width < width || fonts.canvas.height < rows) {
              fonts.canvas.width = Math.max(fonts.canvas.width, width);
              fonts.canvas.height = Math.max(fonts.canvas.height, rows);
          }
          const context = fonts.context;
          context.clearRect(0, 0, width, rows);
          context.font = UTF8ToString(css);
          context.textBaseline = "alphabetic";
          context.textAlign = "left";
          context.fillStyle = "#000";
          context.fillText(String.fromCodePoint(code), -left, top);
          const data = context.getImageData(0, 0, width, rows).data;
          for (let i = 0; i < width * rows; ++i)
              HEAPU8[coverage + i] = data[i * 4 + 3];
      });

// clang-format on

namespace w32layer::fonts {

namespace {

bool GenericFamily(const std::string& family) {
    return family == "serif" || family == "sans-serif" || family == "monospace" ||
           family == "cursive" || family == "fantasy" || family == "system-ui";
}

// A face name as a CSS string: quotes and backslashes escaped, control characters dropped.
std::string Quoted(const std::string& family) {
    std::string out = "\"";
    for (char c : family) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out += c;
        }
    }
    return out + "\"";
}

std::string CssFont(const FontRequest& request, int size) {
    int weight = request.weight <= 0 ? 400 : std::clamp(request.weight, 1, 1000);
    std::string css = request.italic ? "italic " : "";
    css += std::to_string(weight) + " " + std::to_string(size) + "px ";
    if (request.family.empty() || request.family == "sans-serif") {
        return css + "sans-serif";
    }
    if (GenericFamily(request.family)) {
        return css + request.family;
    }
    return css + Quoted(request.family) + ", sans-serif";
}

int CeilPixels(int value) {
    return (value + 63) >> 6;
}

void CellOf(const std::string& css, int& ascent, int& descent) {
    int metrics[2] = {0, 0};
    w32_font_metrics(css.c_str(), metrics);
    ascent = CeilPixels(metrics[0]);
    descent = CeilPixels(metrics[1]);
}

}  // namespace

struct FontFace::Impl {
    std::string css;
    FontRequest request;
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const FontRequest& request) {
    int ascent = 0;
    int descent = 0;
    int size = 0;
    std::string css;
    if (request.height < 0) {
        // Character height: the em is the requested size.
        size = std::max(1, -request.height);
        css = CssFont(request, size);
        CellOf(css, ascent, descent);
    } else {
        // Cell height: the largest size whose ascent + descent is not above it.
        // Both grow with the size, so start from the ratio at the cell itself.
        const int cell = request.height == 0 ? 16 : request.height;
        CellOf(CssFont(request, cell), ascent, descent);
        size = std::max(1, cell * cell / std::max(1, ascent + descent) + 1);
        for (; size >= 1; --size) {
            css = CssFont(request, size);
            CellOf(css, ascent, descent);
            if (ascent + descent <= cell) {
                break;
            }
        }
        if (size < 1) {
            size = 1;
            css = CssFont(request, size);
            CellOf(css, ascent, descent);
        }
    }
    auto impl = std::make_unique<Impl>();
    impl->css = css;
    impl->request = request;
    std::unique_ptr<FontFace> font(new FontFace(std::move(impl)));
    font->file_ = css;
    font->ascent_ = ascent;
    font->descent_ = descent;
    font->pixelSize_ = size;
    return font;
}

std::unique_ptr<FontFace> FontFace::OpenAtSize(int size) const {
    auto impl = std::make_unique<Impl>();
    impl->request = impl_->request;
    impl->css = CssFont(impl->request, size);
    int ascent = 0;
    int descent = 0;
    CellOf(impl->css, ascent, descent);
    std::unique_ptr<FontFace> font(new FontFace(std::move(impl)));
    font->file_ = font->impl_->css;
    font->ascent_ = ascent;
    font->descent_ = descent;
    font->pixelSize_ = size;
    return font;
}

bool FontFace::Rasterise(char32_t code, Glyph& glyph) {
    int box[5] = {0, 0, 0, 0, 0};
    const auto point = static_cast<int>(code);
    w32_font_glyph_box(impl_->css.c_str(), point, box);
    glyph.left = box[0];
    glyph.top = box[1];
    glyph.width = box[2];
    glyph.rows = box[3];
    glyph.advance = box[4];
    if (glyph.width > 0 && glyph.rows > 0) {
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) *
                              static_cast<std::size_t>(glyph.rows));
        w32_font_glyph_pixels(impl_->css.c_str(), point, glyph.left, glyph.top, glyph.width,
                              glyph.rows, glyph.coverage.data());
    } else {
        glyph.width = 0;
        glyph.rows = 0;
    }
    return true;
}

}  // namespace w32layer::fonts
