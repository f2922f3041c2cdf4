// A font as the layer draws it: the face picked for a Win32 font request at
// the pixel size the request asks for, with every glyph rendered once and
// kept. On the desktop fontconfig picks it and FreeType renders it
// (font_face.cpp); in the browser the page's canvas does both (font_face_web.cpp).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace w32layer::fonts {

struct FontRequest {
    std::string family;  // UTF-8; an unknown name gets fontconfig's fallback
    int height = 0;      // > 0: cell height; < 0: character (em) height; 0: default
    int weight = 400;    // Win32 weight, 0 meaning normal
    bool italic = false;
};

// An anti-aliased glyph: 8-bit coverage, rows top-down.
struct Glyph {
    int width = 0;
    int rows = 0;
    int left = 0;     // from the pen position to the first column
    int top = 0;      // from the baseline up to the first row
    int advance = 0;  // pixels to the next pen position
    std::vector<std::uint8_t> coverage;
};

class FontFace {
  public:
    // The first scalable face of fontconfig's list for the request that FreeType
    // opens; null, said once on stderr, when there is none.
    static std::unique_ptr<FontFace> Open(const FontRequest& request);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int Ascent() const { return ascent_; }
    int CellHeight() const { return ascent_ + descent_; }
    const std::string& File() const { return file_; }
    int PixelSize() const { return pixelSize_; }

    const Glyph& GlyphFor(char32_t code);
    // The same face at its pixel size times factor, for drawing at a window's
    // scale; made on first use and kept (the last scale asked for) while this
    // face lives. Null when it cannot be opened; this face itself at factor 1.
    FontFace* AtScale(double factor);
    int TextWidth(const std::u32string& text);

  private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    // The same face at an em of `size` pixels; null when it cannot be opened.
    std::unique_ptr<FontFace> OpenAtSize(int size) const;
    // Draws one glyph's coverage; false when it is not to be kept (memory ran
    // short, so it comes out whole once memory is back).
    bool Rasterise(char32_t code, Glyph& glyph);
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<FontFace> scaled_;
    // A face meets a few dozen characters: a tree finds them as quickly as a
    // hash table would, and costs the browser's download less code.
    std::map<char32_t, Glyph> glyphs_;
    std::string file_;
    int ascent_ = 0;
    int descent_ = 0;
    int pixelSize_ = 0;
};

// Win32 weight (100..900) to fontconfig's scale.
int FontconfigWeight(int win32Weight);

}  // namespace w32layer::fonts
