// What a face does the same way on the desktop and in the browser: the
// same face at a window's scale (made once per face and scale and kept),
// the glyphs kept once drawn, and the width of a line of them.
#include "fonts/font_face.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace w32layer::fonts {

FontFace* FontFace::AtScale(double factor) {
    const int size = std::max(1, static_cast<int>(std::lround(pixelSize_ * factor)));
    if (size == pixelSize_) {
        return this;
    }
    if (scaled_ == nullptr || scaled_->pixelSize_ != size) {
        scaled_.reset();
        scaled_ = OpenAtSize(size);
    }
    return scaled_.get();
}

const Glyph& FontFace::GlyphFor(char32_t code) {
    auto found = glyphs_.find(code);
    if (found != glyphs_.end()) {
        return found->second;
    }
    Glyph glyph;
    if (!Rasterise(code, glyph)) {
        static const Glyph kNone;
        return kNone;
    }
    return glyphs_.emplace(code, std::move(glyph)).first->second;
}

int FontFace::TextWidth(const std::u32string& text) {
    int width = 0;
    for (char32_t c : text) {
        width += GlyphFor(c).advance;
    }
    return width;
}

}  // namespace w32layer::fonts
