// A tiny window procedure that logs what it receives, on the headless backend.
#pragma once

#include <windows.h>
#include <win32_layer/headless.h>

#include <gtest/gtest.h>

#include <vector>

namespace layer_test {

namespace hl = w32layer::headless;

// Records what a window procedure receives, so that tests can count messages after the fact.
// LoggingProc appends to one shared log, and the fixture empties it before a test and again once
// ShownWindow has finished creating and painting. Tests then queue messages and call Drain, which
// dispatches them back into LoggingProc. Reset runs on both sides of a test, so windows, classes
// and clock start afresh.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

inline int CountOf(UINT message) {
    int count = 0;
    for (const Logged& entry : Log()) {
        count += entry.message == message ? 1 : 0;
    }
    return count;
}

inline LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The time is that of receipt, which can be later than the message's own time stamp.
    Log().push_back(Logged{hwnd, message, wParam, lParam, GetTickCount()});
    if (message == WM_DESTROY) {
        PostQuitMessage(7);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// With these borders and caption, an 800 by 480 window has a client area of 784 by 441.
constexpr DWORD kGameStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Reset comes first: it drops registered classes, so registering before it would be
        // undone.
        hl::Reset();
        Log().clear();
        RegisterClassFor(L"LayerTest", LoggingProc, 0);
    }
    void TearDown() override { hl::Reset(); }

    static void RegisterClassFor(LPCWSTR name, WNDPROC proc, UINT style) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hInstance = hl::Instance();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassExW(&wc), 0);
    }

    // A shown and painted window, its creation messages cleared from the log.
    static HWND ShownWindow(int width = 800, int height = 480, DWORD style = kGameStyle,
                            LPCWSTR className = L"LayerTest") {
        HWND hwnd = CreateWindowExW(0, className, L"Test", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                    width, height, nullptr, nullptr, hl::Instance(), nullptr);
        // A fatal ASSERT_NE needs a void function, so a failure here is recorded and the test goes
        // on.
        EXPECT_NE(hwnd, nullptr);
        ShowWindow(hwnd, SW_SHOW);
        UpdateWindow(hwnd);
        Log().clear();
        return hwnd;
    }

    // Removes and dispatches every waiting message; returns their numbers in order.
    static std::vector<UINT> Drain() {
        std::vector<UINT> seen;
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            seen.push_back(msg.message);
            // WM_QUIT is listed but does not end the loop, so messages ranked after it are still
            // drained.
            if (msg.message != WM_QUIT) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // A window that does not validate itself gets WM_PAINT again and again, which would
            // loop forever here.
            if (seen.size() > 1000) {
                ADD_FAILURE() << "the queue never runs dry";
                break;
            }
        }
        return seen;
    }
};

}  // namespace layer_test
