// BitBlt with SRCCOPY: a plain copy clipped to the source and the destination.
#include "canvas.h"
#include "colour_check.h"

#include "case_name.h"

#include <gtest/gtest.h>

namespace {

// Checks BitBlt pixel by pixel against a small model of the copy. The table test paints a pattern
// into one Canvas, blits it onto another that holds the ground colour, and works out for each
// destination pixel whether a pattern colour should have arrived there. Separate tests cover a
// copy within one bitmap, a 1-bit source and calls that must fail. Each test builds its own
// canvases, so no pixels carry over.
const COLORREF kGround = RGB(0, 128, 0);

// Every source pixel different, so a misplaced copy shows.
COLORREF Pattern(int x, int y) {
    // Red depends on x alone and green on y alone, so a wrong column and a wrong row show
    // separately. A 12 x 10 source reaches at most 11 * 7 + 1 = 78 and 9 * 11 + 1 = 100, so no
    // component passes 255. Blue is 200, so a pattern pixel never equals kGround.
    return RGB(x * 7 + 1, y * 11 + 1, 200);
}

void PaintPattern(Canvas& canvas) {
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            SetPixel(canvas.dc(), x, y, Pattern(x, y));
        }
    }
}

struct BlitCase {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
};

const BlitCase kCases[] = {
    {"inside both", 3, 2, 5, 4, 1, 1},
    {"whole source", 0, 0, 12, 10, 0, 0},
    {"past the source's right and bottom", 2, 2, 20, 20, 6, 5},
    {"negative source offset", 4, 4, 8, 8, -3, -2},
    {"negative destination", -4, -3, 10, 9, 0, 0},
    {"past the destination's right and bottom", 14, 10, 10, 10, 0, 0},
    {"nothing in common", 30, 30, 5, 5, 0, 0},
    {"source entirely outside", 0, 0, 5, 5, 12, 0},
    {"empty", 3, 3, 0, 5, 0, 0},
};

void PrintTo(const BlitCase& c, std::ostream* out) {
    *out << c.name;
}

class BitBltCase : public testing::TestWithParam<BlitCase> {};

TEST_P(BitBltCase, CopiesOnlyWhereBothSurfacesHavePixels) {
    const BlitCase c = GetParam();
    Canvas source(12, 10, kGround);
    PaintPattern(source);
    Canvas dest(18, 14, kGround);
    // Success is required even when there is nothing to copy, as in the empty and the entirely
    // outside rows.
    ASSERT_TRUE(
        BitBlt(dest.dc(), c.x, c.y, c.width, c.height, source.dc(), c.sourceX, c.sourceY, SRCCOPY));
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            // The source pixel that would land on (x, y). In the negative source offset row, x = 7
            // gives 7 - 4 - 3 = 0, so the copy begins three columns inside the block.
            const int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
            const bool inBlock = x >= c.x && y >= c.y && x < c.x + c.width && y < c.y + c.height;
            const bool inSource = sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height();
            const COLORREF want = inBlock && inSource ? Pattern(sx, sy) : kGround;
            ASSERT_COLOUR(dest.At(x, y), want) << c.name << " at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Clipping, BitBltCase, testing::ValuesIn(kCases),
                         [](const auto& row) { return CaseName(row.param.name); });

TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
    Canvas canvas(10, 10, kGround);
    PaintPattern(canvas);
    // Source and target overlap: (2, 1) is written from (0, 0) but also read for (4, 2), so its
    // old colour must be read before it is overwritten.
    BitBlt(canvas.dc(), 2, 1, 6, 6, canvas.dc(), 0, 0, SRCCOPY);
    for (int y = 1; y < 7; ++y) {
        for (int x = 2; x < 8; ++x) {
            ASSERT_COLOUR(canvas.At(x, y), Pattern(x - 2, y - 1)) << x << "," << y;
        }
    }
}

TEST(BitBlt, MonochromeSourceTakesTheDestinationsColours) {
    // 1 bits come out in the destination's background colour, 0 bits in its text colour.
    const unsigned char bits[] = {0xA0, 0x00};  // one row: 1 0 1 0
    HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
    HDC monoDc = CreateCompatibleDC(nullptr);
    SelectObject(monoDc, mono);
    Canvas dest(4, 1, kGround);
    SetBkColor(dest.dc(), RGB(1, 2, 3));
    SetTextColor(dest.dc(), RGB(9, 8, 7));
    BitBlt(dest.dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_COLOUR(dest.At(0, 0), RGB(1, 2, 3));
    EXPECT_COLOUR(dest.At(1, 0), RGB(9, 8, 7));
    EXPECT_COLOUR(dest.At(2, 0), RGB(1, 2, 3));
    EXPECT_COLOUR(dest.At(3, 0), RGB(9, 8, 7));
    // The DC goes first, because the bitmap is still selected into it.
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST(BitBlt, RefusesUnknownDCsAndRasterOperations) {
    Canvas canvas(4, 4, kGround);
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 2, 2, canvas.dc(), 0, 0, 0x00EE0086 /* SRCPAINT */));
    EXPECT_COLOUR(canvas.At(0, 0), kGround);
}

}  // namespace
