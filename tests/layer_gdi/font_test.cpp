// Fonts: fontconfig picks the face, the height picks the pixel size.
#include "fonts/font_face.h"
#include "shared/text_encoding.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using w32layer::fonts::FontFace;
using w32layer::fonts::FontRequest;

// The game's face name, half-width katakana that no Linux system has.
const wchar_t kGameFace[] = {0xFF8E, 0xFF62, 0xFF88, 0x6A30, 0xFF85, 0xFF7A, 0xFF9A, 0};

// The sign of `height` chooses how the size is read: 50 asks for a cell at most 50 pixels high,
// ascent and descent included, while -30 asks for an em of exactly 30 pixels.
FontRequest Request(const std::string& family, int height, int weight = FW_NORMAL) {
    FontRequest r;
    r.family = family;
    r.height = height;
    r.weight = weight;
    return r;
}

// Brackets the chosen size from both sides: its cell must fit the height, and the cell of the next
// pixel size must not. The second request is negative so that it names a pixel size outright; if
// the first face came back at 14, it asks for -15.
TEST(FontFace, PositiveHeightIsTheLargestCellNotAboveIt) {
    for (int height : {8, 13, 16, 20, 33, 50, 77}) {
        auto face = FontFace::Open(Request("DejaVu Sans", height));
        ASSERT_NE(face, nullptr);
        EXPECT_LE(face->CellHeight(), height) << height;
        // One pixel size more would not fit.
        auto bigger = FontFace::Open(Request("DejaVu Sans", -(face->PixelSize() + 1)));
        ASSERT_NE(bigger, nullptr);
        EXPECT_GT(bigger->CellHeight(), height) << height;
    }
}

TEST(FontFace, NegativeHeightIsTheEm) {
    auto face = FontFace::Open(Request("DejaVu Sans", -30));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->PixelSize(), 30);
    EXPECT_GT(face->CellHeight(), 30);  // ascent and descent go beyond the em
}

// Weight shows in which font file is picked, so the file names are compared and no glyph is drawn.
// The light request needs only a file without "Bold" in its name, so a regular face passes too.
TEST(FontFace, WeightIsHonoured) {
    auto bold = FontFace::Open(Request("DejaVu Sans", 20, FW_BOLD));
    auto light = FontFace::Open(Request("DejaVu Sans", 20, FW_LIGHT));
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(bold->File(), light->File());
    EXPECT_NE(bold->File().find("Bold"), std::string::npos) << bold->File();
    EXPECT_EQ(light->File().find("Bold"), std::string::npos) << light->File();
}

TEST(FontFace, UnknownFaceGetsTheFallback) {
    // The 7 counts the characters before the closing zero, which must not become part of the
    // family name.
    const std::string game = w32layer::ToUtf8(kGameFace, 7);
    auto unknown = FontFace::Open(Request(game, 50, FW_LIGHT));
    auto fallback = FontFace::Open(Request("", 50, FW_LIGHT));
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(unknown->File(), fallback->File());
    EXPECT_LE(unknown->CellHeight(), 50);
}

TEST(FontFace, GlyphsAreAntiAliased) {
    auto face = FontFace::Open(Request("DejaVu Sans", 50));
    ASSERT_NE(face, nullptr);
    // Kept as a reference because the last check compares addresses; a copy would never equal the
    // cached glyph.
    const auto& glyph = face->GlyphFor(U'3');
    ASSERT_GT(glyph.width, 0);
    ASSERT_GT(glyph.rows, 0);
    // A filled stem should reach coverage 255 and an edge something between 0 and 255; a glyph
    // drawn in plain black and white would leave `partial` false.
    bool full = false, partial = false;
    for (auto c : glyph.coverage) {
        full |= c == 255;
        partial |= c > 0 && c < 255;
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);
    EXPECT_GT(glyph.advance, 0);
    // Cached: the same glyph object comes back.
    EXPECT_EQ(&face->GlyphFor(U'3'), &glyph);
}

// One character for each UTF-8 length: A takes one byte, U+00E9 two, U+FF8E three and U+1F600
// four, ten bytes in all but only four code points.
TEST(Utf8, EncodesEveryLength) {
    const std::wstring text = L"A\u00E9\uFF8E\U0001F600";
    EXPECT_EQ(w32layer::ToUtf8(text), "A\xC3\xA9\xEF\xBE\x8E\xF0\x9F\x98\x80");
    EXPECT_EQ(w32layer::CodePoints(text.data(), text.size()),
              (std::u32string{U'A', 0xE9, 0xFF8E, 0x1F600}));
}

TEST(Utf8, ALoneSurrogateBecomesTheReplacementCharacter) {
    const wchar_t text[] = {L'A', static_cast<wchar_t>(0xD800), L'B', 0};
    EXPECT_EQ(w32layer::CodePoints(text, 3), (std::u32string{U'A', 0xFFFD, U'B'}));
    // The literal is split before B because B is a hex digit, and "\xBDB" would be read as one
    // escape.
    EXPECT_EQ(w32layer::ToUtf8(text, 3), std::string("A\xEF\xBF\xBD") + "B");
}

TEST(Utf8, WritingToAStreamGivesTheSameBytes) {
    const wchar_t text[] = L"caption \u00E9\U0001F600";
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    w32layer::WriteUtf8(stream, text);
    // A stream open for both must be repositioned between writing and reading.
    std::rewind(stream);
    std::string written;
    // `c` stays an int so that EOF remains distinct from each byte value.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        written += static_cast<char>(c);
    }
    std::fclose(stream);
    EXPECT_EQ(written, "caption \xC3\xA9\xF0\x9F\x98\x80");
}

TEST(CreateFontW, TheGamesRequestGivesAUsableFont) {
    HFONT font =
        CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kGameFace);
    ASSERT_NE(font, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, L"32", 2, &size));
    EXPECT_LE(size.cy, 50);
    EXPECT_GT(size.cy, 40);
    EXPECT_GT(size.cx, 0);
    // The DC goes first, since the font is still selected into it and the deletion checked next
    // needs it free.
    DeleteDC(dc);
    EXPECT_TRUE(DeleteObject(font));
}

}  // namespace
