// A face at a window's scale shares its file with the face it came from:
// each still draws at its own size, whichever drew last.
#include "fonts/font_face.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using w32layer::fonts::FontFace;
using w32layer::fonts::FontRequest;
using w32layer::fonts::Glyph;

std::unique_ptr<FontFace> OpenEm(int em) {
    FontRequest request;
    request.family = "DejaVu Sans";
    request.height = -em;
    return FontFace::Open(request);
}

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
    for (const Case& c : {Case{20, 2.0, 40}, Case{50, 1.5, 75}, Case{13, 3.0, 39}}) {
        auto base = OpenEm(c.em);
        auto aloneBase = OpenEm(c.em);
        auto aloneScaled = OpenEm(c.scaledEm);
        ASSERT_NE(base, nullptr);
        ASSERT_NE(aloneBase, nullptr);
        ASSERT_NE(aloneScaled, nullptr);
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
    ASSERT_NE(base->GlyphFor(U'8').width, 0);
    FontFace* larger = base->AtScale(3.0);  // the 2x face is given back for this one
    ASSERT_NE(larger, nullptr);
    EXPECT_EQ(larger->PixelSize(), 72);
    EXPECT_GT(larger->GlyphFor(U'5').rows, alone->GlyphFor(U'5').rows);
    ExpectSameGlyph(base->GlyphFor(U'5'), alone->GlyphFor(U'5'), U'5', 24);
    EXPECT_EQ(base->AtScale(1.0), base.get());
}

}  // namespace
