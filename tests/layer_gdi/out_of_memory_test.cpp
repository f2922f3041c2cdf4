// GDI when memory runs out: each function that makes an object returns NULL
// and leaves no object behind, whichever of its allocations fails; drawing
// returns its failure value; a DC whose bitmap could not be made draws into
// its 1 x 1 default; and everything works again once memory is back.
#include <windows.h>
#include <win32_layer/allocation_failure.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plain_window.h"
#include "colour_check.h"

namespace {

namespace headless = w32layer::headless;
namespace testing_switch = w32layer::testing;

class GdiOutOfMemory : public PlainWindowTest {
  protected:
    void SetUp() override {
        PlainWindowTest::SetUp();
        baseline_ = w32layer::LiveGdiObjects();
    }
    void TearDown() override {
        testing_switch::StopFailingAllocations();
        PlainWindowTest::TearDown();
    }
    w32layer::GdiObjectCounts baseline_;
};

struct Maker {
    const char* name;
    std::function<HGDIOBJ(HWND)> make;  // the object, or NULL
    std::function<void(HWND, HGDIOBJ)> free;
    int w32layer::GdiObjectCounts::*count;  // the count it adds to
};

void DeleteGdiObject(HWND, HGDIOBJ object) {
    DeleteObject(object);
}

const Maker kMakers[] = {
    {"CreateSolidBrush", [](HWND) { return HGDIOBJ(CreateSolidBrush(RGB(1, 2, 3))); },
     DeleteGdiObject, &w32layer::GdiObjectCounts::brushes},
    {"CreatePen", [](HWND) { return HGDIOBJ(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))); },
     DeleteGdiObject, &w32layer::GdiObjectCounts::pens},
    {"CreateFontW",
     [](HWND) {
         return HGDIOBJ(CreateFontW(50, 0, 0, 0, FW_LIGHT, 0, 0, 0, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, L"DejaVu Sans"));
     },
     DeleteGdiObject, &w32layer::GdiObjectCounts::fonts},
    {"CreateCompatibleDC", [](HWND) { return static_cast<HGDIOBJ>(CreateCompatibleDC(nullptr)); },
     [](HWND, HGDIOBJ dc) { DeleteDC(static_cast<HDC>(dc)); },
     &w32layer::GdiObjectCounts::memoryDCs},
    {"GetDC", [](HWND hwnd) { return static_cast<HGDIOBJ>(GetDC(hwnd)); },
     [](HWND hwnd, HGDIOBJ dc) { ReleaseDC(hwnd, static_cast<HDC>(dc)); },
     &w32layer::GdiObjectCounts::windowDCs},
    {"CreateCompatibleBitmap",
     [](HWND) {
         // The DC comes from before the allocations start failing.
         static HDC screen = GetDC(nullptr);
         return HGDIOBJ(CreateCompatibleBitmap(screen, 800, 480));
     },
     DeleteGdiObject, &w32layer::GdiObjectCounts::bitmaps},
    {"CreateBitmap", [](HWND) { return HGDIOBJ(CreateBitmap(64, 64, 1, 32, nullptr)); },
     DeleteGdiObject, &w32layer::GdiObjectCounts::bitmaps},
    {"LoadBitmapW", [](HWND) { return HGDIOBJ(LoadBitmapW(headless::Instance(), L"tiny")); },
     DeleteGdiObject, &w32layer::GdiObjectCounts::resourceBitmaps},
};

// Fails the first, then the second, ... allocation of each call in turn, until
// the call needs no more than were let through.
TEST_F(GdiOutOfMemory, EveryFailedAllocationGivesNullAndLeavesNoObject) {
    for (const Maker& maker : kMakers) {
        SCOPED_TRACE(maker.name);
        // Once untouched, so that lazily made shared objects exist (as in a running program).
        maker.free(hwnd_, maker.make(hwnd_));
        int failures = 0;
        for (int allowed = 0;; ++allowed) {
            const w32layer::GdiObjectCounts before = w32layer::LiveGdiObjects();
            w32layer::GiveBackKeptMemory();  // so the call asks for all it uses
            testing_switch::FailAllocations(0, allowed);
            HGDIOBJ made = maker.make(hwnd_);
            testing_switch::StopFailingAllocations();
            const int refused = testing_switch::RefusedAllocations();
            if (refused == 0) {
                EXPECT_NE(made, nullptr) << "with every allocation granted";
                maker.free(hwnd_, made);
                break;
            }
            ++failures;
            EXPECT_EQ(made, nullptr) << "allocation " << allowed << " refused";
            EXPECT_EQ(w32layer::LiveGdiObjects(), before) << "allocation " << allowed << " refused";
            if (made != nullptr) {
                maker.free(hwnd_, made);
            }
            ASSERT_LT(allowed, 10000) << "the call never stops allocating";
        }
        EXPECT_GT(failures, 0) << "the call allocates nothing, so nothing was tried";
        // And it works again, counted once.
        const w32layer::GdiObjectCounts before = w32layer::LiveGdiObjects();
        HGDIOBJ again = maker.make(hwnd_);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(w32layer::LiveGdiObjects().*maker.count, before.*maker.count + 1);
        maker.free(hwnd_, again);
        EXPECT_EQ(w32layer::LiveGdiObjects(), before);
    }
}

TEST_F(GdiOutOfMemory, ADcWithoutItsBitmapDrawsIntoItsDefaultOne) {
    HDC window = GetDC(hwnd_);
    HDC memory = CreateCompatibleDC(window);
    ASSERT_NE(memory, nullptr);
    // Small allocations still succeed; a whole back buffer does not.
    testing_switch::FailAllocations(64 * 1024);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 800, 480);
    testing_switch::StopFailingAllocations();
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(SelectObject(memory, bitmap), nullptr);

    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 800, 480};
    EXPECT_NE(FillRect(memory, &all, black), 0);
    EXPECT_COLOUR(GetPixel(memory, 0, 0), RGB(0, 0, 0));
    EXPECT_COLOUR(GetPixel(memory, 1, 0), CLR_INVALID);  // outside the 1 x 1 bitmap
    BITMAP info{};
    ASSERT_NE(GetObjectW(GetCurrentObject(memory, OBJ_BITMAP), sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    // Copying it to the window is harmless.
    BitBlt(window, 0, 0, 800, 480, memory, 0, 0, SRCCOPY);
    DeleteDC(memory);
    ReleaseDC(hwnd_, window);
    EXPECT_EQ(w32layer::LiveGdiObjects(), baseline_);
}

TEST_F(GdiOutOfMemory, DrawingFailsWhileMemoryIsShortAndWorksAfterwards) {
    HDC window = GetDC(hwnd_);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 200, 100);
    SelectObject(memory, bitmap);
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"DejaVu Sans");
    SelectObject(memory, font);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT all{0, 0, 200, 100};
    FillRect(memory, &all, white);
    SetBkMode(memory, TRANSPARENT);

    struct Draw {
        const char* name;
        std::function<long long()> call;
        long long failure;
    };
    RECT text{0, 0, 200, 100};
    const Draw draws[] = {
        // Glyphs never drawn before must be rendered, which allocates.
        {"DrawTextW", [&] { return (long long)DrawTextW(memory, L"Qz\u00E9", -1, &text, 0); }, 0},
        {"GetTextExtentPoint32W",
         [&] {
             SIZE size{};
             return (long long)GetTextExtentPoint32W(memory, L"Wq\u00E8", 3, &size);
         },
         FALSE},
        {"BitBlt (onto itself)",
         [&] { return (long long)BitBlt(memory, 5, 5, 100, 50, memory, 0, 0, SRCCOPY); }, FALSE},
        {"Ellipse", [&] { return (long long)Ellipse(memory, 10, 10, 90, 70); }, FALSE},
    };
    for (const Draw& draw : draws) {
        SCOPED_TRACE(draw.name);
        testing_switch::FailAllocations();
        const long long failed = draw.call();
        testing_switch::StopFailingAllocations();
        ASSERT_GT(testing_switch::RefusedAllocations(), 0) << "the call allocated nothing";
        EXPECT_EQ(failed, draw.failure);
        EXPECT_NE(draw.call(), draw.failure) << "once memory is back";
    }
    // The text really is drawn now: black glyph pixels on the white ground.
    FillRect(memory, &all, white);
    DrawTextW(memory, L"Qz\u00E9", -1, &text, 0);
    int dark = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 60; ++x) {
            dark += GetPixel(memory, x, y) == RGB(0, 0, 0) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10);

    DeleteDC(memory);
    DeleteObject(bitmap);
    DeleteObject(font);
    ReleaseDC(hwnd_, window);
    EXPECT_EQ(w32layer::LiveGdiObjects(), baseline_);
}

}  // namespace
