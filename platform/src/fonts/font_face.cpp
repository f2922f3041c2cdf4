// fontconfig plays the Win32 font mapper; FreeType opens and renders the face.
#include "fonts/font_face.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>

namespace w32layer::fonts {

namespace {

// One FreeType library for the whole process; it is never closed because
// stock fonts live until exit.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            made = nullptr;
        }
        return made;
    }();
    return library;
}

struct MatchedFile {
    std::string path;
    int index = 0;
};

bool Match(const FontRequest& request, MatchedFile& out) {
    // fontconfig's configuration is loaded once and given back at exit, so
    // leak checkers see nothing left behind.
    static const bool ready = [] {
        if (FcInit() == FcFalse) {
            return false;
        }
        std::atexit(FcFini);
        return true;
    }();
    if (!ready) {
        return false;
    }
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    // The name goes in as a plain family value rather than through FcNameParse,
    // so characters such as ':' or '-' in a face name mean nothing special.
    if (!request.family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(request.family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, FontconfigWeight(request.weight));
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    int index = 0;
    bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (found) {
        out.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
            out.index = index;
        }
    }
    FcPatternDestroy(match);
    return found;
}

int CeilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}

void CellOf(FT_Face face, int& ascent, int& descent) {
    ascent = CeilPixels(face->size->metrics.ascender);
    descent = CeilPixels(-face->size->metrics.descender);
}

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    ~Impl() {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

int FontconfigWeight(int win32Weight) {
    if (win32Weight <= 0) {
        win32Weight = 400;
    }
    return FcWeightFromOpenType(std::min(win32Weight, 1000));
}

std::unique_ptr<FontFace> FontFace::Open(const FontRequest& request) {
    FT_Library library = Library();
    MatchedFile file;
    if (library == nullptr || !Match(request, file)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    if (FT_New_Face(library, file.path.c_str(), file.index, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    FT_Face face = impl->face;
    int ascent = 0;
    int descent = 0;
    int size = 0;
    if (!FT_IS_SCALABLE(face)) {
        if (face->num_fixed_sizes <= 0 || FT_Select_Size(face, 0) != 0) {
            return nullptr;
        }
        size = face->available_sizes[0].height;
        CellOf(face, ascent, descent);
    } else if (request.height < 0) {
        // Character height: the em is the requested size.
        size = std::max(1, -request.height);
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            return nullptr;
        }
        CellOf(face, ascent, descent);
    } else {
        // Cell height: the largest size whose ascent + descent is not above it.
        const int cell = request.height == 0 ? 16 : request.height;
        for (size = cell; size >= 1; --size) {
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
                return nullptr;
            }
            CellOf(face, ascent, descent);
            if (ascent + descent <= cell) {
                break;
            }
        }
        if (size < 1) {
            size = 1;
        }
    }
    std::unique_ptr<FontFace> font(new FontFace(std::move(impl)));
    font->file_ = file.path;
    font->ascent_ = ascent;
    font->descent_ = descent;
    font->pixelSize_ = size;
    return font;
}

const Glyph& FontFace::GlyphFor(char32_t code) {
    auto found = glyphs_.find(code);
    if (found != glyphs_.end()) {
        return found->second;
    }
    Glyph glyph;
    FT_Face face = impl_->face;
    if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) *
                              static_cast<std::size_t>(glyph.rows));
        for (int y = 0; y < glyph.rows; ++y) {
            const unsigned char* row =
                bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            for (int x = 0; x < glyph.width; ++x) {
                std::uint8_t value = 0;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    value =
                        static_cast<std::uint8_t>(row[x] * 255 / std::max(1, bitmap.num_grays - 1));
                } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    value = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
                }
                glyph.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width) +
                               static_cast<std::size_t>(x)] = value;
            }
        }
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
