// What the GDI tests draw on: a freshly reset headless backend and a shown
// window of the game's outer size (800 x 480, 784 x 441 inside) whose class
// has the default procedure and a gray background.
#pragma once

#include <windows.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

inline LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers `className` with the default procedure and `background`, and
// makes a window of it, `width` x `height` outside, at the screen's top left.
inline HWND OpenPlainWindow(const wchar_t* className, HBRUSH background, DWORD style, int width,
                            int height) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = w32layer::headless::Instance();
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, className, className, style, 0, 0, width, height, nullptr, nullptr,
                           w32layer::headless::Instance(), nullptr);
}

class PlainWindowTest : public testing::Test {
  protected:
    static constexpr const wchar_t* kClass = L"GdiPlainWindow";

    void SetUp() override {
        w32layer::headless::Reset();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = w32layer::headless::Instance();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc);
        hwnd_ = CreateWindowExW(0, kClass, L"GdiPlainWindow",
                                WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                                CW_USEDEFAULT, CW_USEDEFAULT, 800, 480, nullptr, nullptr,
                                w32layer::headless::Instance(), nullptr);
        ASSERT_NE(hwnd_, nullptr);
        ShowWindow(hwnd_, SW_SHOW);
        UpdateWindow(hwnd_);
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        UnregisterClassW(kClass, w32layer::headless::Instance());
    }

    HWND hwnd_ = nullptr;
};
