// A bitmap copied to a scaled window is resampled once for each scale and
// destination size and kept: the kept picture must be the one a fresh
// resampling gives, for the size it is drawn at, and must go when the
// bitmap's contents change or the bitmap is freed and its memory reused.
#include "plain_window.h"

#include <windows.h>
#include <win32_layer/allocation_failure.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace hl = w32layer::headless;
namespace fail = w32layer::testing;

constexpr int kSide = 50;  // a disc picture's size

class KeptResample : public testing::Test {
  protected:
    static constexpr const wchar_t* kClass = L"KeptResample";

    void SetUp() override {
        hl::Reset();
        hwnd_ = OpenPlainWindow(kClass, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)),
                                WS_CAPTION | WS_SYSMENU, 400, 300);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        UnregisterClassW(kClass, hl::Instance());
    }

    // A colour bitmap: four quarters of different colours, so that resampling
    // blends along the lines between them.
    HBITMAP Quarters(COLORREF a, COLORREF b, COLORREF c, COLORREF d) {
        HDC window = GetDC(hwnd_);
        HBITMAP bitmap = CreateCompatibleBitmap(window, kSide, kSide);
        ReleaseDC(hwnd_, window);
        Paint(bitmap, a, b, c, d);
        return bitmap;
    }
    static void Paint(HBITMAP bitmap, COLORREF a, COLORREF b, COLORREF c, COLORREF d) {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const COLORREF colours[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i) {
            const RECT quarter{i % 2 * kSide / 2, i / 2 * kSide / 2, (i % 2 + 1) * kSide / 2,
                               (i / 2 + 1) * kSide / 2};
            HBRUSH brush = CreateSolidBrush(colours[i]);
            FillRect(dc, &quarter, brush);
            DeleteObject(brush);
        }
        // Read back, the bitmap is made into pixels: copies of it read them
        // (a bitmap still a list of calls is copied as those calls).
        EXPECT_EQ(GetPixel(dc, 0, 0), a);
        SelectObject(dc, old);
        DeleteDC(dc);
    }

    // The bitmap copied to (x, y) on the window DC; the device pixels of its
    // destination, as they are then.
    std::vector<std::uint32_t> CopiedAt(HBITMAP bitmap, int x, int y) {
        HDC window = GetDC(hwnd_);
        HDC dc = CreateCompatibleDC(window);
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(window, x, y, kSide, kSide, dc, 0, 0, SRCCOPY);
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(hwnd_, window);
        const hl::Frame device = hl::DevicePixels(hwnd_);
        const double scale = hl::WindowScale(hwnd_);
        auto edge = [&](int v) { return static_cast<int>(std::floor(v * scale + 0.5)); };
        std::vector<std::uint32_t> out;
        for (int dy = edge(y); dy < edge(y + kSide); ++dy) {
            for (int dx = edge(x); dx < edge(x + kSide); ++dx) {
                out.push_back(device.Pixel(dx, dy));
            }
        }
        return out;
    }

    // What a bitmap that was never resampled gives at (x, y): a fresh one of the same picture.
    std::vector<std::uint32_t> FreshAt(int x, int y, COLORREF a, COLORREF b, COLORREF c,
                                       COLORREF d) {
        HBITMAP fresh = Quarters(a, b, c, d);
        std::vector<std::uint32_t> pixels = CopiedAt(fresh, x, y);
        DeleteObject(fresh);
        return pixels;
    }

    HWND hwnd_ = nullptr;
};

const COLORREF kRed = RGB(220, 30, 30), kBlue = RGB(20, 40, 230), kCream = RGB(250, 240, 200),
               kInk = RGB(10, 10, 10);

// At 125 % a 50-pixel copy lands 62 or 63 device pixels wide and high, by
// where it falls: each size has its own resampled picture.
TEST_F(KeptResample, EachDestinationSizeAndScaleGetsItsOwnPicture) {
    HBITMAP disc = Quarters(kRed, kBlue, kCream, kInk);
    for (const double scale : {1.25, 1.5, 1.25}) {
        hl::Rescale(hwnd_, scale);
        for (const int x : {0, 1, 2, 3, 1, 0}) {
            const int y = 3 - x;
            const std::vector<std::uint32_t> kept = CopiedAt(disc, x * 50 + x, y);
            EXPECT_EQ(kept, FreshAt(x * 50 + x, y, kRed, kBlue, kCream, kInk))
                << "scale " << scale << ", at (" << x * 50 + x << ", " << y << ")";
        }
    }
    DeleteObject(disc);
}

TEST_F(KeptResample, ChangedContentsAreResampledAnew) {
    hl::Rescale(hwnd_, 1.5);
    HBITMAP disc = Quarters(kRed, kBlue, kCream, kInk);
    CopiedAt(disc, 10, 10);
    Paint(disc, kInk, kCream, kBlue, kRed);  // drawn on in place: nothing else holds it
    EXPECT_EQ(CopiedAt(disc, 10, 10), FreshAt(10, 10, kInk, kCream, kBlue, kRed));
    DeleteObject(disc);
}

// A freed bitmap's memory serves the next bitmap of its size: not its resampled pictures.
TEST_F(KeptResample, AFreedBitmapsPicturesGoWithIt) {
    hl::Rescale(hwnd_, 1.5);
    HBITMAP first = Quarters(kRed, kBlue, kCream, kInk);
    const std::vector<std::uint32_t> before = CopiedAt(first, 10, 10);
    DeleteObject(first);
    HBITMAP second = Quarters(kBlue, kRed, kInk, kCream);
    const std::vector<std::uint32_t> after = CopiedAt(second, 10, 10);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, FreshAt(10, 10, kBlue, kRed, kInk, kCream));
    DeleteObject(second);
}

// Kept, a picture is not resampled again: the copy needs no memory for it,
// until the layer gives back what it keeps.
TEST_F(KeptResample, ResampledOnceUntilKeptMemoryIsGivenBack) {
    hl::Rescale(hwnd_, 1.5);
    HBITMAP disc = Quarters(kRed, kBlue, kCream, kInk);
    const std::vector<std::uint32_t> first = CopiedAt(disc, 10, 10);
    // A 75 x 75 resampled picture takes 22,500 bytes; nothing else a copy makes comes near.
    constexpr std::size_t kPictureBytes = 75 * 75 * sizeof(std::uint32_t) / 2;
    fail::FailAllocations(kPictureBytes);
    EXPECT_EQ(CopiedAt(disc, 10, 10), first);
    EXPECT_EQ(fail::RefusedAllocations(), 0);
    fail::StopFailingAllocations();

    w32layer::GiveBackKeptMemory();
    fail::FailAllocations(kPictureBytes);
    CopiedAt(disc, 10, 10);
    EXPECT_GE(fail::RefusedAllocations(), 1);
    fail::StopFailingAllocations();
    EXPECT_EQ(CopiedAt(disc, 10, 10), first);
    DeleteObject(disc);
}

}  // namespace
