// FillRect: left and top included, right and bottom left out, with the brush
// passed rather than the selected one.
#include "canvas.h"
#include "colour_check.h"

#include "case_name.h"

#include <gtest/gtest.h>

namespace {

// Checks which pixels FillRect changes and which brush it takes the colour from. The table test
// fills one rectangle per row on a fresh canvas and compares the whole surface with the area
// listed as painted, so a stray pixel outside fails just as a missing one inside does. The
// remaining tests look at single pixels to check the choice of brush, the stock brushes and the
// order of the colour components.
const COLORREF kGround = RGB(0, 128, 0);
const COLORREF kPaint = RGB(190, 239, 255);

// The painted area is written out by hand rather than computed from rect, so the test does not
// repeat the clipping it checks. All zeros means no pixel, because x < 0 never holds on the
// canvas.
struct FillCase {
    const char* name;
    RECT rect;
    RECT painted;  // the pixels expected to change, right and bottom excluded
};

// The canvas is 16 x 12. Inverted edges are swapped before filling, so {10, 9, 3, 4} paints
// columns 3 to 9 and rows 4 to 8. The one hanging off the bottom right keeps two pixels, columns
// 14 and 15 of row 11.
const FillCase kCases[] = {
    {"plain", {3, 4, 10, 9}, {3, 4, 10, 9}},
    {"one pixel", {5, 5, 6, 6}, {5, 5, 6, 6}},
    {"zero width", {5, 2, 5, 9}, {0, 0, 0, 0}},
    {"zero height", {2, 7, 9, 7}, {0, 0, 0, 0}},
    {"inverted both ways", {10, 9, 3, 4}, {3, 4, 10, 9}},
    {"inverted horizontally", {10, 4, 3, 9}, {3, 4, 10, 9}},
    {"hanging off the top left", {-5, -3, 2, 3}, {0, 0, 2, 3}},
    {"hanging off the bottom right", {14, 11, 40, 30}, {14, 11, 16, 12}},
    {"whole surface and more", {-100, -100, 100, 100}, {0, 0, 16, 12}},
    {"entirely outside", {20, 2, 30, 8}, {0, 0, 0, 0}},
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class FillRectCase : public testing::TestWithParam<FillCase> {};

TEST_P(FillRectCase, PaintsExactlyTheHalfOpenRectangle) {
    const FillCase c = GetParam();
    Canvas canvas(16, 12, kGround);
    HBRUSH brush = CreateSolidBrush(kPaint);
    // The call must report success even if the rectangle is empty or misses the surface.
    ASSERT_NE(FillRect(canvas.dc(), &c.rect, brush), 0);
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool inside = x >= c.painted.left && x < c.painted.right && y >= c.painted.top &&
                                y < c.painted.bottom;
            ASSERT_COLOUR(canvas.At(x, y), inside ? kPaint : kGround)
                << c.name << " at " << x << "," << y;
        }
    }
    DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(Rects, FillRectCase, testing::ValuesIn(kCases),
                         [](const auto& row) { return CaseName(row.param.name); });

TEST(FillRect, UsesTheBrushPassedNotTheSelectedOne) {
    Canvas canvas(8, 8, kGround);
    HBRUSH selected = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH passed = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(canvas.dc(), selected);
    RECT rect{1, 1, 4, 4};
    FillRect(canvas.dc(), &rect, passed);
    EXPECT_COLOUR(canvas.At(2, 2), RGB(0, 0, 255));
    // Selecting a stock brush releases the red one, which must not be deleted while the DC still
    // uses it.
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(selected);
    DeleteObject(passed);
}

TEST(FillRect, StockBrushesHaveWindowsColours) {
    const std::pair<int, COLORREF> stock[] = {{WHITE_BRUSH, RGB(255, 255, 255)},
                                              {GRAY_BRUSH, RGB(128, 128, 128)},
                                              {BLACK_BRUSH, RGB(0, 0, 0)}};
    for (const auto& [index, color] : stock) {
        // A new canvas for each brush keeps one colour from standing in for the next.
        Canvas canvas(4, 4, kGround);
        RECT rect{0, 0, 4, 4};
        FillRect(canvas.dc(), &rect, static_cast<HBRUSH>(GetStockObject(index)));
        EXPECT_COLOUR(canvas.At(1, 1), color) << index;
    }
    Canvas canvas(4, 4, kGround);
    RECT rect{0, 0, 4, 4};
    // The null brush paints nothing, so the ground must survive the call.
    FillRect(canvas.dc(), &rect, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_COLOUR(canvas.At(1, 1), kGround);
}

TEST(FillRect, ColourComponentsLandInTheirChannels) {
    Canvas canvas(2, 2, kGround);
    // Three different components make a swap visible: with red and blue exchanged the pixel would
    // read back as 3, 2, 1.
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    RECT rect{0, 0, 2, 2};
    FillRect(canvas.dc(), &rect, brush);
    const COLORREF got = canvas.At(0, 0);
    EXPECT_EQ(GetRValue(got), 1);
    EXPECT_EQ(GetGValue(got), 2);
    EXPECT_EQ(GetBValue(got), 3);
    DeleteObject(brush);
}

}  // namespace
