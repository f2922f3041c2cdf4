// The state the window core keeps: classes, windows, the message queue and
// timers. One thread uses the layer, so nothing here is locked.
#pragma once

#include <windows.h>

#include "core/fifo.h"
#include "core/window_pixels.h"
#include "shared/wrapping_clock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace w32layer::core {

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;  // hIcon, else hIconSm
    ATOM atom = 0;
};

// An input message and its place in the order the window system sent input in.
struct QueuedInput {
    MSG msg{};
    std::uint64_t order = 0;
};

struct Window {
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    std::wstring title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    int x = 0;
    int y = 0;
    int outerWidth = 0;
    int outerHeight = 0;
    PixelBuffer pixels;  // the client area
    bool visible = false;
    bool minimized = false;
    bool destroying = false;
    bool disabled = false;  // EnableWindow(FALSE)
    int openBoxes = 0;      // modal boxes it owns that are open; they disable it too
    bool TakesInput() const { return !disabled && openBoxes == 0; }
    // The update region as a list of client rectangles, and whether it still needs erasing.
    std::vector<RECT> invalid;
    bool eraseNeeded = false;
    // While BeginPaint sends WM_ERASEBKGND: the rectangles being erased.
    std::vector<RECT> erasing;
    // Input waiting for this window. Kept per window so that dropping a
    // window's input costs only what is dropped.
    Fifo<QueuedInput> input;
    // The one WM_MOUSEMOVE waiting, in its place among the input (order 0: none).
    QueuedInput move;
    // What of it came first, or nullptr.
    QueuedInput* FirstInput() {
        QueuedInput* first = input.empty() ? nullptr : &input.front();
        return move.order != 0 && (first == nullptr || move.order < first->order) ? &move : first;
    }
};

// Windows' bound on the messages posted to a thread's queue; PostMessageW
// fails beyond it. Key and button input waiting for the thread's windows has
// the same bound on the desktop, beyond which the oldest goes (window_events.cpp).
constexpr std::size_t kPostedLimit = 10000;
constexpr std::size_t kInputLimit = 10000;

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC callback = nullptr;
    DWORD due = 0;
    std::uint64_t order = 0;  // earlier timers first when several are due together
};

struct Layer {
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<HWND, std::shared_ptr<Window>> windows;
    std::vector<HWND> creationOrder;  // live windows, oldest first
    Fifo<MSG> posted;
    std::uint64_t inputOrder = 0;  // of the last input queued
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    std::uint64_t timerOrder = 0;
    UINT_PTR nextThreadTimerId = 0x7FF0;
    POINT cursor{};  // last known mouse position, screen coordinates
    // Messages the window system sent while the thread waited (QS_SENDMESSAGE),
    // such as WM_DESTROY for a window another program destroyed.
    std::uint64_t sentByWindowSystem = 0;
};

Layer& State();

// Window handles are never reused within a process, so a stale handle names no window.
HWND NewWindowHandle();
std::shared_ptr<Window> LookUpWindow(HWND hwnd);

// Drops the input waiting for a window that is going away or stops taking input.
void DropInput(Window& window);

}  // namespace w32layer::core
