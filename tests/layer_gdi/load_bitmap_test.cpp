// LoadBitmapW of the bitmaps that data/test.rc embeds with win32_layer_embed_resources.
#include "canvas.h"
#include "colour_check.h"

#include <win32_layer/gdi_stats.h>

#include <gtest/gtest.h>

namespace {

// data/tiny.bmp, 3 x 2, rows top to bottom.
const COLORREF kTiny[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                              {RGB(10, 20, 30), RGB(200, 100, 50), RGB(255, 255, 255)}};

// The 5 x 4 canvas leaves a border of one pixel around the 3 x 2 picture: its last pixel (2, 1)
// lands on (3, 2), and the corners (0, 0) and (4, 3) must keep the ground colour. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void ExpectTinyPicture(HBITMAP bitmap) {
    ASSERT_NE(bitmap, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(source, bitmap), nullptr);
    Canvas canvas(5, 4, RGB(0, 128, 0));
    BitBlt(canvas.dc(), 1, 1, 3, 2, source, 0, 0, SRCCOPY);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_COLOUR(canvas.At(x + 1, y + 1), kTiny[y][x]) << x << "," << y;
        }
    }
    EXPECT_COLOUR(canvas.At(0, 0), RGB(0, 128, 0));
    EXPECT_COLOUR(canvas.At(4, 3), RGB(0, 128, 0));
    // Frees the bitmap from its selection; the caller still owns it and deletes it afterwards.
    DeleteDC(source);
}

TEST(LoadBitmapW, FindsAnEmbeddedBitmapInAnyLetterCase) {
    for (LPCWSTR name : {L"tiny", L"TINY", L"TiNy"}) {
        HBITMAP bitmap = LoadBitmapW(nullptr, name);
        ExpectTinyPicture(bitmap);
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

// The id travels in the pointer value itself, not as text. 101 yields the same picture as the name
// does, and 102, which has no bitmap, yields null.
TEST(LoadBitmapW, FindsANumericIdByMakeIntResource) {
    HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCEW(101));
    ExpectTinyPicture(bitmap);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(102)), nullptr);
}

TEST(LoadBitmapW, UnknownNamesAndOtherResourceKindsGiveNull) {
    EXPECT_EQ(LoadBitmapW(nullptr, L"ICO1"), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, L"Tiny_Icon"), nullptr);  // an ICON line, not a BITMAP
    // A mere beginning of "tiny" must not match; the whole name has to.
    EXPECT_EQ(LoadBitmapW(nullptr, L"tin"), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, L""), nullptr);
    EXPECT_EQ(LoadBitmapW(nullptr, nullptr), nullptr);
}

TEST(LoadBitmapW, ABrokenEmbeddedFileGivesNull) {
    const auto before = w32layer::LiveGdiObjects();
    EXPECT_EQ(LoadBitmapW(nullptr, L"truncated"), nullptr);
    // A load that fails midway must leave no object behind, so all counts have to equal those
    // taken before it.
    EXPECT_EQ(w32layer::LiveGdiObjects(), before);
}

// Counts are compared with a snapshot, not with zero, so objects alive before the test do not
// matter. Loading raises `resourceBitmaps` by one and leaves `bitmaps` as it was; DeleteObject has
// to lower the same counter again.
TEST(LoadBitmapW, ResourceBitmapsAreCountedApartFromCreatedOnes) {
    const auto before = w32layer::LiveGdiObjects();
    HBITMAP bitmap = LoadBitmapW(nullptr, L"tiny");
    const auto during = w32layer::LiveGdiObjects();
    EXPECT_EQ(during.bitmaps, before.bitmaps);
    EXPECT_EQ(during.resourceBitmaps, before.resourceBitmaps + 1);
    DeleteObject(bitmap);
    EXPECT_EQ(w32layer::LiveGdiObjects(), before);
}

}  // namespace
