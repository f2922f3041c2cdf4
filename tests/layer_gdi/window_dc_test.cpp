// Window DCs on the headless backend: drawing lands in the client area, is
// clipped to it, and ReleaseDC presents it.
#include <windows.h>
#include <win32_layer/gdi_stats.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include "plain_window.h"
#include "colour_check.h"

namespace {

namespace headless = w32layer::headless;

using WindowDc = PlainWindowTest;

TEST_F(WindowDc, PresentOfAnOversizedBackBufferIsClippedToTheClientArea) {
    const auto before = w32layer::LiveGdiObjects();
    HDC window = GetDC(hwnd_);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(w32layer::LiveGdiObjects().windowDCs, before.windowDCs + 1);

    HDC back = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 800, 480);
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 32);  // the window's colour format, not monochrome
    SelectObject(back, bitmap);
    // A picture that tells each pixel's place.
    for (int y = 0; y < 480; y += 1) {
        for (int x = 0; x < 800; x += 1) {
            SetPixel(back, x, y, RGB(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4)));
        }
    }
    const int presents = headless::PresentCount();
    EXPECT_TRUE(BitBlt(window, 0, 0, 800, 480, back, 0, 0, SRCCOPY));
    DeleteDC(back);
    DeleteObject(bitmap);
    EXPECT_EQ(ReleaseDC(hwnd_, window), 1);
    EXPECT_EQ(headless::PresentCount(), presents + 1);

    const headless::Frame& frame = headless::LastFrame();
    ASSERT_EQ(frame.width, 784);
    ASSERT_EQ(frame.height, 441);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            ASSERT_COLOUR(frame.Color(x, y), RGB(x & 0xFF, y & 0xFF, (x >> 8) | ((y >> 8) << 4)))
                << x << "," << y;
        }
    }
    EXPECT_EQ(w32layer::LiveGdiObjects(), before);
}

TEST_F(WindowDc, DrawsInClientCoordinatesAndKeepsDefaults) {
    HDC window = GetDC(hwnd_);
    EXPECT_EQ(GetBkMode(window), OPAQUE);
    EXPECT_EQ(GetCurrentObject(window, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
    RECT rect{770, 430, 900, 900};  // runs off the right and bottom edges
    FillRect(window, &rect, green);
    MoveToEx(window, 0, 5, nullptr);
    LineTo(window, 10, 5);
    EXPECT_COLOUR(GetPixel(window, 783, 440), RGB(0, 128, 0));
    EXPECT_COLOUR(GetPixel(window, 784, 440), CLR_INVALID);
    EXPECT_COLOUR(GetPixel(window, 769, 440), RGB(128, 128, 128));  // class background
    EXPECT_COLOUR(GetPixel(window, 9, 5), RGB(0, 0, 0));
    EXPECT_COLOUR(GetPixel(window, 10, 5), RGB(128, 128, 128));
    // A window DC holds no bitmap.
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(window, bitmap), nullptr);
    EXPECT_EQ(ReleaseDC(hwnd_, window), 1);
    EXPECT_EQ(ReleaseDC(hwnd_, window), 0);
    EXPECT_COLOUR(headless::LastFrame().Color(783, 440), RGB(0, 128, 0));
    DeleteObject(bitmap);
    DeleteObject(green);
}

// One frame as the game presents it: a back buffer of one colour copied to the window.
void PresentColour(HWND hwnd, COLORREF colour) {
    HDC window = GetDC(hwnd);
    HDC back = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, 800, 480);
    SelectObject(back, bitmap);
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all{0, 0, 800, 480};
    FillRect(back, &all, brush);
    BitBlt(window, 0, 0, 800, 480, back, 0, 0, SRCCOPY);
    DeleteDC(back);
    DeleteObject(bitmap);
    DeleteObject(brush);
    ReleaseDC(hwnd, window);
}

// The record keeps its pixels for a window that presents an unchanged
// picture again, and only then: another window's present or a change between
// two equal ones must show.
TEST_F(WindowDc, EachPresentRecordsThePictureOfTheWindowThatPresented) {
    HWND other = CreateWindowExW(0, kClass, L"Other",
                                 WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0,
                                 800, 480, nullptr, nullptr, headless::Instance(), nullptr);
    ASSERT_NE(other, nullptr);
    ShowWindow(other, SW_SHOW);
    const COLORREF red = RGB(200, 0, 0), blue = RGB(0, 0, 200), green = RGB(0, 128, 0);
    const struct {
        HWND hwnd;
        COLORREF colour;
    } steps[] = {
        {hwnd_, red},  {hwnd_, red},   {other, blue}, {hwnd_, red},
        {other, blue}, {other, green}, {hwnd_, red},  {hwnd_, blue},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const int presents = headless::PresentCount();
        PresentColour(steps[i].hwnd, steps[i].colour);
        EXPECT_EQ(headless::PresentCount(), presents + 1) << "step " << i;
        const headless::Frame& frame = headless::LastFrame();
        EXPECT_EQ(frame.hwnd, steps[i].hwnd) << "step " << i;
        ASSERT_EQ(frame.pixels.size(), static_cast<std::size_t>(frame.width * frame.height));
        EXPECT_COLOUR(frame.Color(0, 0), steps[i].colour) << "step " << i;
        EXPECT_COLOUR(frame.Color(frame.width - 1, frame.height - 1), steps[i].colour)
            << "step " << i;
    }
    DestroyWindow(other);
}

// A frame drawn while the window has no client area is still presented, so
// the record shows the empty window and not the picture from before.
TEST_F(WindowDc, AFrameOnAWindowWithoutClientAreaIsPresentedEmpty) {
    for (const SIZE size : {SIZE{600, 0}, SIZE{0, 300}}) {
        PresentColour(hwnd_, RGB(200, 0, 0));
        ASSERT_EQ(headless::LastFrame().height, 441);
        headless::Resize(hwnd_, size.cx, size.cy);
        const int presents = headless::PresentCount();
        PresentColour(hwnd_, RGB(0, 0, 200));
        EXPECT_EQ(headless::PresentCount(), presents + 1) << size.cx << " x " << size.cy;
        EXPECT_EQ(headless::LastFrame().width, size.cx);
        EXPECT_EQ(headless::LastFrame().height, size.cy);
        headless::Resize(hwnd_, 784, 441);
    }
}

TEST_F(WindowDc, ADestroyedWindowGivesNoDc) {
    HWND gone = hwnd_;
    DestroyWindow(gone);
    EXPECT_EQ(GetDC(gone), nullptr);
}

}  // namespace
