// A face at a window's scale shares its file with the face it came from:
// each still draws at its own size, whichever drew last; and the layer, which
// reads font files its own way, draws what FreeType draws from the file.
#include "fonts/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using w32layer::fonts::FontFace;
using w32layer::fonts::FontRequest;
using w32layer::fonts::Glyph;

// The height is passed negative, which by the GDI convention asks for an em of that many pixels
// rather than a cell height, so `em` can be compared with PixelSize(). The result may be null, so
// callers assert on it before use.
std::unique_ptr<FontFace> OpenEm(int em) {
    FontRequest request;
    request.family = "DejaVu Sans";
    request.height = -em;
    return FontFace::Open(request);
}

// Uses EXPECT throughout, so one mismatch doesn't hide the rest: a coverage difference can be read
// beside the sizes and offsets that may explain it.
void ExpectSameGlyph(const Glyph& got, const Glyph& want, char32_t code, int em) {
    const std::string where =
        "U+" + std::to_string(static_cast<unsigned>(code)) + " at " + std::to_string(em) + " px";
    EXPECT_EQ(got.width, want.width) << where;
    EXPECT_EQ(got.rows, want.rows) << where;
    EXPECT_EQ(got.left, want.left) << where;
    EXPECT_EQ(got.top, want.top) << where;
    EXPECT_EQ(got.advance, want.advance) << where;
    EXPECT_EQ(got.coverage, want.coverage) << where;
}

TEST(FontAtScale, EachSizeDrawsAsAFaceOpenedAloneWhicheverDrewLast) {
    struct Case {
        int em;
        double factor;
        int scaledEm;
    };
    // Each product is a whole number (50 * 1.5 = 75), so a face of exactly the scaled size can be
    // opened alone for comparison.
    for (const Case& c : {Case{20, 2.0, 40}, Case{50, 1.5, 75}, Case{13, 3.0, 39}}) {
        auto base = OpenEm(c.em);
        auto aloneBase = OpenEm(c.em);
        auto aloneScaled = OpenEm(c.scaledEm);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(aloneBase, nullptr);
        ASSERT_NE(aloneScaled, nullptr);
        // A plain pointer, not an owning one: `base` has to stay alive for as long as `scaled` is
        // used.
        FontFace* scaled = base->AtScale(c.factor);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->PixelSize(), c.scaledEm);
        EXPECT_EQ(scaled->File(), aloneScaled->File());
        EXPECT_EQ(scaled->Ascent(), aloneScaled->Ascent()) << c.scaledEm;
        EXPECT_EQ(scaled->CellHeight(), aloneScaled->CellHeight()) << c.scaledEm;
        EXPECT_EQ(base->CellHeight(), aloneBase->CellHeight()) << c.em;
        // Each glyph is new to both faces, drawn by one then the other, so
        // every draw follows one at the other size.
        for (char32_t code : U"0123456789:Wg") {
            // Iterating over a string literal also visits its terminating zero, which is no
            // character to draw.
            if (code == 0) {
                continue;
            }
            ExpectSameGlyph(scaled->GlyphFor(code), aloneScaled->GlyphFor(code), code, c.scaledEm);
            ExpectSameGlyph(base->GlyphFor(code), aloneBase->GlyphFor(code), code, c.em);
        }
    }
}

TEST(FontAtScale, ANewScaleLeavesTheFaceItCameFromAtItsSize) {
    auto base = OpenEm(24);
    auto alone = OpenEm(24);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(base->AtScale(2.0), nullptr);
    // Draws at 24 px while the 2x face exists, so the next scale is requested after both sizes
    // have been set up.
    ASSERT_NE(base->GlyphFor(U'8').width, 0);
    FontFace* larger = base->AtScale(3.0);  // the 2x face is given back for this one
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->PixelSize(), 72);
    EXPECT_GT(larger->GlyphFor(U'5').rows, alone->GlyphFor(U'5').rows);
    // `base` has drawn only '8' so far, so its '5' is first requested here, right after the 72 px
    // one.
    ExpectSameGlyph(base->GlyphFor(U'5'), alone->GlyphFor(U'5'), U'5', 24);
    // A factor of 1.0 hands back the face itself, not a second one of equal size.
    EXPECT_EQ(base->AtScale(1.0), base.get());
}

// FreeType's glyph from the file as FreeType opens it itself, in the
// layer's form: coverage 0..255.
Glyph FreeTypesOwn(const std::string& path, int em, char32_t code) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Glyph glyph;
    if (FT_Init_FreeType(&library) != 0) {
        ADD_FAILURE() << "no FreeType";
        return glyph;
    }
    // The order matters: the size must be set before the glyph is loaded, and the glyph loaded
    // before it is rendered. The first failure skips the rest, records a test failure and leaves
    // the glyph empty.
    if (FT_New_Face(library, path.c_str(), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em)) == 0 &&
        FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.rows = static_cast<int>(bitmap.rows);
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        // The advance is in 64ths of a pixel; adding 32 before the shift rounds to nearest, so 650
        // gives 10 and 672 (10.5 px) gives 11.
        glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
        for (int y = 0; y < glyph.rows; ++y) {
            for (int x = 0; x < glyph.width; ++x) {
                // Rows are `pitch` bytes apart, which can exceed the width; coverage is packed
                // without that padding.
                const int level = bitmap.buffer[y * bitmap.pitch + x];
                // With 256 grays the level is unchanged; the max keeps the divisor at least 1.
                glyph.coverage.push_back(
                    static_cast<std::uint8_t>(level * 255 / std::max(1, bitmap.num_grays - 1)));
            }
        }
    } else {
        ADD_FAILURE() << path << " does not open in FreeType";
    }
    // The face is still null if opening failed, but is open if a later step did. It is released
    // before the library that owns it.
    if (face != nullptr) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return glyph;
}

TEST(FontFile, GlyphsAreThoseFreeTypeDrawsFromTheFileItself) {
    for (int em : {12, 37, 100}) {
        auto face = OpenEm(em);
        ASSERT_NE(face, nullptr);
        FontFace* doubled = face->AtScale(2.0);
        ASSERT_NE(doubled, nullptr);
        for (char32_t code : {U'0', U'7', U':', U'A', U'V', U'g', U'\u00e9'}) {
            ExpectSameGlyph(face->GlyphFor(code), FreeTypesOwn(face->File(), em, code), code, em);
            // The doubled face is checked against the same file at twice the em, such as 74 px for
            // 37.
            ExpectSameGlyph(doubled->GlyphFor(code), FreeTypesOwn(face->File(), 2 * em, code), code,
                            2 * em);
        }
    }
}

}  // namespace
