// Selection, deletion, DC defaults, compatible bitmaps and the live-object counts.
#include "canvas.h"
#include "colour_check.h"

#include <win32_layer/gdi_stats.h>

#include <gtest/gtest.h>

namespace {

using w32layer::GdiObjectCounts;
using w32layer::LiveGdiObjects;

// GetObjectW returns the number of bytes it filled in, which is 0 for a null or dead handle. The
// result is then -1, a depth that no bitmap has, so a failed creation shows up as a mismatch
// instead of a plausible value from the zeroed struct.
int BitsPerPixel(HBITMAP bitmap) {
    BITMAP info{};
    return GetObjectW(bitmap, sizeof info, &info) == sizeof info ? info.bmBitsPixel : -1;
}

TEST(MemoryDc, StartsWithWindowsDefaults) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_COLOUR(GetBkColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_COLOUR(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    // Starts at (-1, -1) so that the (0, 0) checked below must have been written by MoveToEx,
    // which hands back the position held before the move to (5, 5).
    POINT position{-1, -1};
    MoveToEx(dc, 5, 5, &position);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
    // The default bitmap is 1 x 1 monochrome.
    auto* defaultBitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP info{};
    ASSERT_EQ(GetObjectW(defaultBitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(CreateCompatibleBitmap, MonochromeFromAFreshMemoryDcColourFromAColourOne) {
    HDC fresh = CreateCompatibleDC(nullptr);
    // The depth follows the bitmap selected in the DC. A fresh memory DC holds its 1-bit default,
    // so the result is monochrome; the canvas DC below gives 32 bits for the same call.
    HBITMAP mono = CreateCompatibleBitmap(fresh, 8, 8);
    EXPECT_EQ(BitsPerPixel(mono), 1);
    // A width of 0 is not an error: the result is a real 1 x 1 monochrome bitmap, the height of 5
    // being dropped, and it has to be deleted like the others. A negative width gives NULL.
    HBITMAP empty = CreateCompatibleBitmap(fresh, 0, 5);
    BITMAP info{};
    GetObjectW(empty, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(CreateCompatibleBitmap(fresh, -1, 5), nullptr);

    Canvas colour(4, 4, RGB(0, 0, 0));
    HBITMAP fromColour = CreateCompatibleBitmap(colour.dc(), 8, 8);
    EXPECT_EQ(BitsPerPixel(fromColour), 32);

    // Drawing a colour into a monochrome bitmap keeps the nearer of black and white.
    SelectObject(fresh, mono);
    HBRUSH light = CreateSolidBrush(RGB(200, 220, 180));
    HBRUSH dark = CreateSolidBrush(RGB(90, 20, 60));
    // Right and bottom edges are exclusive, so the halves cover x = 0 to 3 and x = 4 to 7 without
    // overlap. The pixels read at x = 1 and x = 5 each lie in one half.
    RECT left{0, 0, 4, 8}, right{4, 0, 8, 8};
    FillRect(fresh, &left, light);
    FillRect(fresh, &right, dark);
    EXPECT_COLOUR(GetPixel(fresh, 1, 1), RGB(255, 255, 255));
    EXPECT_COLOUR(GetPixel(fresh, 5, 1), RGB(0, 0, 0));

    // The DC goes first because mono is still selected in it, and a selected bitmap would refuse
    // deletion in the loop below.
    DeleteDC(fresh);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(mono), static_cast<HGDIOBJ>(empty), static_cast<HGDIOBJ>(fromColour),
          static_cast<HGDIOBJ>(light), static_cast<HGDIOBJ>(dark)}) {
        EXPECT_TRUE(DeleteObject(object));
    }
}

TEST(SelectObject, ReturnsThePreviousObjectOfTheSameKind) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    HBITMAP bitmap = CreateBitmap(3, 3, 1, 32, nullptr);
    // Fetched before anything is selected, since this handle is needed later to take the test's
    // bitmap out of the DC again.
    HGDIOBJ defaultBitmap = GetCurrentObject(dc, OBJ_BITMAP);

    EXPECT_EQ(SelectObject(dc, red), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));  // brushes and pens apart
    EXPECT_EQ(SelectObject(dc, blue), red);
    // Selecting the object that is already current succeeds and returns that same object, not the
    // red brush from before.
    EXPECT_EQ(SelectObject(dc, blue), blue);
    EXPECT_EQ(SelectObject(dc, bitmap), defaultBitmap);
    EXPECT_EQ(SelectObject(dc, defaultBitmap), bitmap);

    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
    EXPECT_EQ(SelectObject(nullptr, red), nullptr);
    EXPECT_EQ(SelectObject(dc, dc), nullptr);  // a DC is not selectable

    // blue and pen are still selected here, so their deletion below succeeds only once the DC is
    // gone.
    DeleteDC(dc);
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(red), static_cast<HGDIOBJ>(blue),
                           static_cast<HGDIOBJ>(pen), static_cast<HGDIOBJ>(bitmap)}) {
        EXPECT_TRUE(DeleteObject(object));
    }
}

TEST(SelectObject, ABitmapIsInOneDcAtATime) {
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    // The precondition for the rest of the test: unless the first DC really holds the bitmap, the
    // refusal by the second proves nothing.
    ASSERT_NE(SelectObject(first, bitmap), nullptr);
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // The second DC still draws on its own default bitmap.
    EXPECT_NE(GetCurrentObject(second, OBJ_BITMAP), bitmap);
    // Deleting the first DC lets go of the bitmap.
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(GetCurrentObject(second, OBJ_BITMAP), bitmap);
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(DeleteObject, ASelectedObjectIsKeptAndStockObjectsIgnoreIt) {
    Canvas canvas(4, 4, RGB(0, 128, 0));
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(canvas.dc(), brush);
    // Deletion is refused while a DC holds the object. The brush has to be swapped for another one
    // first, as is done below with the stock white brush.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(canvas.bitmap()));
    // Still alive and still drawing.
    Ellipse(canvas.dc(), 0, 0, 4, 4);
    // (1, 1) lies inside the outline drawn by the default black pen, so its colour comes from the
    // brush and not from the pen or the green ground.
    EXPECT_COLOUR(canvas.At(1, 1), RGB(9, 9, 9));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush));  // already gone
    EXPECT_FALSE(FillRect(canvas.dc(), nullptr, brush));
    RECT rect{0, 0, 2, 2};
    // The rectangle is valid this time, so the failure can only come from the deleted brush.
    EXPECT_EQ(FillRect(canvas.dc(), &rect, brush), 0);

    // Deleting a stock object reports success but does nothing; the fill below shows that the gray
    // brush still paints.
    EXPECT_TRUE(DeleteObject(GetStockObject(GRAY_BRUSH)));
    RECT all{0, 0, 4, 4};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_COLOUR(canvas.At(0, 0), RGB(128, 128, 128));
}

TEST(DeleteDC, LetsGoOfEverythingSelectedWithoutFreeingIt) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
    SelectObject(dc, bitmap);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is dead after the first call: a second delete fails, and a query returns its
    // error value.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_COLOUR(GetBkColor(dc), CLR_INVALID);
    // All three usable and deletable now.
    Canvas canvas(4, 4, RGB(0, 0, 0));
    EXPECT_NE(SelectObject(canvas.dc(), brush), nullptr);
    // The brush must leave the canvas DC again, or its deletion below would be refused.
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST(LiveGdiObjects, CountsWhatIsMadeUntilItIsReleased) {
    // Later checks compare against this snapshot, not against zero, so objects that already exist
    // do not disturb them.
    const GdiObjectCounts before = LiveGdiObjects();
    GetStockObject(BLACK_BRUSH);  // stock objects never count
    EXPECT_EQ(LiveGdiObjects(), before);

    // A frame as the game draws it, from memory DCs.
    HDC screenLike = CreateCompatibleDC(nullptr);
    // Given 32 bits explicitly because the fresh DC is monochrome; with it selected, the back
    // buffer made from this DC below is a colour one.
    HBITMAP colour = CreateBitmap(2, 2, 1, 32, nullptr);
    SelectObject(screenLike, colour);
    HBRUSH brush = CreateSolidBrush(RGB(0, 128, 0));
    HFONT font =
        CreateFontW(20, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Sans");
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HDC back = CreateCompatibleDC(screenLike);
    HBITMAP backBitmap = CreateCompatibleBitmap(screenLike, 80, 48);
    SelectObject(back, backBitmap);
    SelectObject(back, font);
    SelectObject(back, brush);

    GdiObjectCounts during = LiveGdiObjects();
    EXPECT_EQ(during.memoryDCs, before.memoryDCs + 2);
    // The two are colour and backBitmap. The 1 x 1 default bitmaps of the two memory DCs are not
    // counted.
    EXPECT_EQ(during.bitmaps, before.bitmaps + 2);
    EXPECT_EQ(during.brushes, before.brushes + 1);
    EXPECT_EQ(during.pens, before.pens + 1);
    EXPECT_EQ(during.fonts, before.fonts + 1);

    // Each DC is deleted before the bitmap selected in it, as the reverse order would leave the
    // bitmap alive and the counts too high.
    DeleteDC(back);
    DeleteObject(backBitmap);
    DeleteDC(screenLike);
    DeleteObject(colour);
    // Only these two counts can be back at this point; the brush, font and pen are still alive, so
    // the whole struct is compared at the end.
    EXPECT_EQ(LiveGdiObjects().memoryDCs, before.memoryDCs);
    EXPECT_EQ(LiveGdiObjects().bitmaps, before.bitmaps);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(GetPixel, OutsideTheSurfaceIsInvalid) {
    Canvas canvas(3, 3, RGB(5, 6, 7));
    // On a 3 x 3 surface, valid coordinates run from 0 to 2, so this is the last pixel inside; the
    // next two reads are one step past the right edge and one above the top.
    EXPECT_COLOUR(canvas.At(2, 2), RGB(5, 6, 7));
    EXPECT_COLOUR(canvas.At(3, 0), CLR_INVALID);
    EXPECT_COLOUR(canvas.At(0, -1), CLR_INVALID);
}

}  // namespace
