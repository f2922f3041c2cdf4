// DrawTextW: centred, top-aligned, clipped to the rectangle, blended in the
// text colour, with or without a background box.
#include "canvas.h"
#include "colour_check.h"
#include "shared/text_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks where DrawTextW puts its pixels, how it blends them and which height it returns, along
// with the line splitter in shared/text_lines.h. The DrawText fixture selects a font into a canvas
// and measures "32" with it, and the tests derive the expected text box from that extent instead
// of fixed glyph sizes. InkOf then reduces the drawn canvas to the bounds of the pixels that
// changed. A test that draws twice must clear the canvas in between, since InkOf cannot tell old
// ink from new.
const COLORREF kGround = RGB(0, 128, 0);

// The bounds of the changed pixels. The starting values lie beyond any canvas used here, so the
// first inked pixel replaces all four. With no ink, left and top stay huge and would pass a
// lower-bound check, so tests ask Any() before they trust the bounds.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right, bottom excluded
    bool Any() const { return right >= 0; }
};

Ink InkOf(const Canvas& canvas, COLORREF ground) {
    Ink ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.At(x, y) != ground) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                // The + 1 keeps right and bottom exclusive: a single inked pixel at (4, 7) gives
                // 4, 7, 5, 8.
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

class DrawText : public testing::Test {
  protected:
    // The mode is set to TRANSPARENT because a DC starts out OPAQUE, and the filled text box would
    // then count as ink. The extent is measured after the font is selected, so it belongs to the
    // font the tests draw with.
    void SetUp() override {
        font_ = CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                            L"DejaVu Sans");
        ASSERT_NE(font_, nullptr);
        SelectObject(canvas_.dc(), font_);
        SetBkMode(canvas_.dc(), TRANSPARENT);
        SIZE size{};
        GetTextExtentPoint32W(canvas_.dc(), L"32", 2, &size);
        extent_ = size;
    }
    void TearDown() override {
        // The stock font replaces font_ first, so that DeleteObject gets a font no DC is using.
        SelectObject(canvas_.dc(), GetStockObject(SYSTEM_FONT));
        EXPECT_TRUE(DeleteObject(font_));
    }
    Canvas canvas_{160, 140, kGround};
    HFONT font_ = nullptr;
    SIZE extent_{};
};

TEST_F(DrawText, CentredHorizontallyAndTopAligned) {
    RECT rect{20, 10, 130, 120};
    const int height = DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER);
    EXPECT_EQ(height, extent_.cy);
    const Ink ink = InkOf(canvas_, kGround);
    ASSERT_TRUE(ink.Any());
    // The rectangle is 130 - 20 = 110 wide. A text 60 wide would leave 50 over, half on each side,
    // and its box would run from 45 to 105.
    const int boxLeft = 20 + (110 - extent_.cx) / 2;
    EXPECT_GE(ink.left, boxLeft);
    EXPECT_LE(ink.right, boxLeft + extent_.cx);
    // The ink's middle is within a few pixels of the rectangle's middle.
    EXPECT_LE(std::abs((ink.left + ink.right) - (20 + 130)), 6);
    // Top-aligned: the glyphs sit in the first line's cell.
    EXPECT_GE(ink.top, 10);
    // The ink must begin in the upper half of the cell, which text centred vertically in the
    // 110-pixel-high rectangle would not do.
    EXPECT_LT(ink.top, 10 + extent_.cy / 2);
    EXPECT_LE(ink.bottom, 10 + extent_.cy);
}

TEST_F(DrawText, LeftAlignedWithoutCentre) {
    RECT rect{20, 10, 130, 120};
    DrawTextW(canvas_.dc(), L"32", -1, &rect, DT_LEFT);
    const Ink ink = InkOf(canvas_, kGround);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 20);
    // A glyph may start slightly right of its origin, so the ink gets some slack: a quarter of the
    // width of two digits.
    EXPECT_LT(ink.left, 20 + extent_.cx / 4);
}

TEST_F(DrawText, TextColourIsBlendedOverTheBackground) {
    SetTextColor(canvas_.dc(), RGB(255, 255, 255));
    RECT rect{0, 0, 160, 140};
    DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER);
    bool full = false, partial = false;
    for (int y = 0; y < canvas_.height(); ++y) {
        for (int x = 0; x < canvas_.width(); ++x) {
            const COLORREF c = canvas_.At(x, y);
            if (c == kGround) {
                continue;
            }
            // On the straight line from green (0, 128, 0) to white.
            const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
            // Ground and text colour both have equal red and blue, so any mix of the two has as
            // well.
            ASSERT_EQ(r, b) << x << "," << y;
            ASSERT_GE(g, 128);
            // Red climbs from 0 to 255 while green climbs from 128 to 255, so (g - 128) / 127
            // should equal r / 255. Multiplying out avoids fractions, and 255 allows one step of
            // green for rounding: r = 128 accepts g = 192, where 16320 - 16256 = 64, but not g =
            // 190, which is off by 446.
            ASSERT_LE(std::abs((g - 128) * 255 - r * 127), 255) << x << "," << y;
            // Both kinds must turn up: fully covered pixels in the pure text colour, and partly
            // covered ones at the glyph edges.
            full |= c == RGB(255, 255, 255);
            partial |= c != RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(full);
    EXPECT_TRUE(partial);
}

TEST_F(DrawText, OpaqueFillsTheTextBoxTransparentKeepsTheBackground) {
    RECT rect{20, 10, 130, 120};
    SetBkColor(canvas_.dc(), RGB(255, 0, 0));
    SetBkMode(canvas_.dc(), OPAQUE);
    DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER);
    const int boxLeft = 20 + (110 - extent_.cx) / 2;
    // Corners of the text box are background, outside it the ground is untouched.
    EXPECT_COLOUR(canvas_.At(boxLeft, 10), RGB(255, 0, 0));
    // The box is half open, so its last pixel is one short of the extent both ways; the next two
    // checks look just outside it.
    EXPECT_COLOUR(canvas_.At(boxLeft + extent_.cx - 1, 10 + extent_.cy - 1), RGB(255, 0, 0));
    EXPECT_COLOUR(canvas_.At(boxLeft - 1, 10), kGround);
    EXPECT_COLOUR(canvas_.At(boxLeft, 10 + extent_.cy), kGround);

    canvas_.Clear(kGround);
    // The background colour stays red and just the mode changes, so a red pixel after this could
    // come only from a filled box.
    SetBkMode(canvas_.dc(), TRANSPARENT);
    DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER);
    EXPECT_COLOUR(canvas_.At(boxLeft, 10), kGround);
    for (int y = 0; y < canvas_.height(); ++y) {
        for (int x = 0; x < canvas_.width(); ++x) {
            ASSERT_NOT_COLOUR(canvas_.At(x, y), RGB(255, 0, 0));
        }
    }
}

TEST_F(DrawText, ClippedToTheRectangleUnlessNoClip) {
    // Narrower and lower than the text: the game's colon box is 10 pixels wide.
    RECT rect{70, 20, 80, 45};
    // The text is centred on x = 75 and wider than the rectangle, so it would stick out on both
    // sides if it were not clipped.
    DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER);
    Ink ink = InkOf(canvas_, kGround);
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, 70);
    EXPECT_LE(ink.right, 80);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 45);

    canvas_.Clear(kGround);
    DrawTextW(canvas_.dc(), L"32", 2, &rect, DT_CENTER | DT_NOCLIP);
    ink = InkOf(canvas_, kGround);
    EXPECT_LT(ink.left, 70);
    EXPECT_GT(ink.right, 80);
    // Only the bottom is checked for vertical overflow, because the text still starts at the
    // rectangle's top.
    EXPECT_GT(ink.bottom, 45);
}

TEST_F(DrawText, BreaksOnlyAtLineEnds) {
    RECT rect{0, 0, 160, 140};
    // CR LF counts as one break; as two it would give three lines.
    EXPECT_EQ(DrawTextW(canvas_.dc(), L"3\r\n2", 4, &rect, DT_CENTER), 2 * extent_.cy);
    EXPECT_EQ(DrawTextW(canvas_.dc(), L"3\n2", 3, &rect, DT_CENTER), 2 * extent_.cy);
    // A long line is not wrapped, however narrow the rectangle.
    RECT narrow{0, 0, 5, 140};
    EXPECT_EQ(DrawTextW(canvas_.dc(), L"32 32 32", -1, &narrow, DT_CENTER), extent_.cy);
    // DT_CALCRECT measures without drawing and writes the size back into the rectangle, so it may
    // start empty. The width is that of the longest line, here "32".
    RECT calc{0, 0, 0, 0};
    EXPECT_EQ(DrawTextW(canvas_.dc(), L"32\n3", -1, &calc, DT_CALCRECT), 2 * extent_.cy);
    EXPECT_EQ(calc.right, extent_.cx);
    EXPECT_EQ(calc.bottom, 2 * extent_.cy);
}

// The one line splitter of the layer, DrawTextW's and the message box's.
TEST(SplitLines, BreaksAtCrLfCrAndLfAlike) {
    using Lines = std::vector<std::wstring>;
    EXPECT_EQ(w32layer::SplitLines(std::wstring(L"a\r\nb\rc\nd")), (Lines{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(w32layer::SplitLines(std::wstring(L"one")), (Lines{L"one"}));
    // Empty text is one empty line, not zero lines.
    EXPECT_EQ(w32layer::SplitLines(std::wstring()), (Lines{L""}));
    // LF CR is two breaks, and a break at the end leaves an empty line.
    EXPECT_EQ(w32layer::SplitLines(std::wstring(L"a\n\rb\n")), (Lines{L"a", L"", L"b", L""}));
    // Two CR LF pairs in a row leave one empty line between them. The splitter takes UTF-32
    // strings as well as wide ones.
    EXPECT_EQ(w32layer::SplitLines(std::u32string(U"x\r\n\r\ny")),
              (std::vector<std::u32string>{U"x", U"", U"y"}));
}

// Uses a bare Canvas instead of the fixture, because the point is what a DC draws before any font,
// colour or mode is set.
TEST(DrawTextDefaults, TheSystemFontDrawsBlackOnWhite) {
    Canvas canvas(80, 30, kGround);
    RECT rect{0, 0, 80, 30};
    const int height = DrawTextW(canvas.dc(), L"OK", 2, &rect, DT_LEFT);
    EXPECT_GT(height, 10);
    EXPECT_LE(height, 16);
    // OPAQUE by default with a white background and black text.
    EXPECT_COLOUR(canvas.At(0, 0), RGB(255, 255, 255));
    // Looks for at least one pixel of pure black, since edge pixels may be blended.
    bool black = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 80; ++x) {
            black |= canvas.At(x, y) == RGB(0, 0, 0);
        }
    }
    EXPECT_TRUE(black);
}

}  // namespace
