// Input, resizing and minimising as the window system reports them.
#include "core/client_pixels.h"
#include "core/layer_state.h"
#include "core/painting.h"
#include "core/window_manager.h"
#include "core/window_events.h"
#include "core/window_frame.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace w32layer::core {
namespace {

// One row for KeyLParam, which puts the scan code in bits 16 to 23 and the extended flag in bit
// 24.
struct KeyInfo {
    WPARAM virtualKey;
    BYTE scanCode;
    bool extended;
};

// PC scan codes (set 1) of the keys a program is likely to look at.
constexpr KeyInfo kKeys[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},    {VK_TAB, 0x0F, false},
    {VK_RETURN, 0x1C, false}, {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false},
    {VK_MENU, 0x38, false},   {VK_SPACE, 0x39, false},   {VK_CAPITAL, 0x3A, false},
    {VK_F1, 0x3B, false},     {VK_F2, 0x3C, false},      {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},     {VK_F5, 0x3F, false},      {VK_F6, 0x40, false},
    {VK_F7, 0x41, false},     {VK_F8, 0x42, false},      {VK_F9, 0x43, false},
    {VK_F10, 0x44, false},    {VK_F11, 0x57, false},     {VK_F12, 0x58, false},
    {VK_HOME, 0x47, true},    {VK_UP, 0x48, true},       {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},    {VK_RIGHT, 0x4D, true},    {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true},    {VK_NEXT, 0x51, true},     {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true},  {'1', 0x02, false},        {'2', 0x03, false},
    {'3', 0x04, false},       {'4', 0x05, false},        {'5', 0x06, false},
    {'6', 0x07, false},       {'7', 0x08, false},        {'8', 0x09, false},
    {'9', 0x0A, false},       {'0', 0x0B, false},        {'Q', 0x10, false},
    {'W', 0x11, false},       {'E', 0x12, false},        {'R', 0x13, false},
    {'T', 0x14, false},       {'Y', 0x15, false},        {'U', 0x16, false},
    {'I', 0x17, false},       {'O', 0x18, false},        {'P', 0x19, false},
    {'A', 0x1E, false},       {'S', 0x1F, false},        {'D', 0x20, false},
    {'F', 0x21, false},       {'G', 0x22, false},        {'H', 0x23, false},
    {'J', 0x24, false},       {'K', 0x25, false},        {'L', 0x26, false},
    {'Z', 0x2C, false},       {'X', 0x2D, false},        {'C', 0x2E, false},
    {'V', 0x2F, false},       {'B', 0x30, false},        {'N', 0x31, false},
    {'M', 0x32, false},
};

std::shared_ptr<Window> InputTarget(HWND hwnd) {
    auto window = LookUpWindow(hwnd);
    return window != nullptr && window->TakesInput() ? window : nullptr;
}

// The bound on waiting input and the counted repeats are for the desktop,
// where any client of the display can send input and a stopped program finds
// it all waiting. A page's input comes only from the page itself and waits in
// the web backend's own list first, so the browser build, whose every byte is
// downloaded, leaves them out.
#if !defined(__EMSCRIPTEN__)
// Key and button input waiting for the thread's windows (moves are one a window).
std::size_t WaitingInput() {
    std::size_t waiting = 0;
    for (const auto& [hwnd, window] : State().windows) {
        waiting += window->input.size();
    }
    return waiting;
}

// Whether `release` ends the press `press`: the same key let go, the same
// button up. Only a key's first press counts as one, never a repeat.
bool Ends(const MSG& release, const MSG& press) {
    const bool key = (press.message == WM_KEYDOWN || press.message == WM_SYSKEYDOWN) &&
                     (press.lParam & (LPARAM{1} << 30)) == 0;
    const bool button = press.message == WM_LBUTTONDOWN || press.message == WM_RBUTTONDOWN ||
                        press.message == WM_MBUTTONDOWN;
    return (key || button) && release.message == press.message + 1 &&
           (button || release.wParam == press.wParam);
}

// How far from the front a press and its release are looked for.
constexpr std::size_t kPairReach = 16;

// The input bound is reached: the oldest whole press and release near the
// front of the oldest input go, so the program never sees half of one (a key
// left down); the front alone where no such pair is there. What came last,
// such as a final click, always stays.
void MakeRoomForInput() {
    Window* oldest = nullptr;
    for (auto& [hwnd, window] : State().windows) {
        if (!window->input.empty() &&
            (oldest == nullptr || window->input.front().order < oldest->input.front().order)) {
            oldest = window.get();
        }
    }
    if (oldest == nullptr) {
        return;
    }
    auto& input = oldest->input;
    const std::size_t reach = std::min(input.size(), kPairReach);
    for (std::size_t press = 0; press < reach; ++press) {
        const MSG pressed = input[press].msg;
        for (std::size_t release = press + 1; release < reach; ++release) {
            if (!Ends(input[release].msg, pressed)) {
                continue;
            }
            // The release, the key's repeats between, the press.
            for (std::size_t i = release + 1; i-- > press;) {
                const MSG& msg = input[i].msg;
                if (i == release ||
                    (msg.message == pressed.message && msg.wParam == pressed.wParam)) {
                    input.erase_near_front(i);
                }
            }
            return;
        }
    }
    input.pop_front();
}

#endif

// glibc keeps freed memory of up to 32 MiB blocks for later; after a large
// client area shrinks, hand it back to the system.
constexpr std::size_t kTrimAfter = 1 << 20;  // pixels

void GiveBackFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace

// Time and cursor position are those of the moment the message is made. One that waits in a queue
// keeps them, however late it is delivered.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    msg.pt = State().cursor;
    return msg;
}

void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto window = InputTarget(hwnd);
    if (window == nullptr) {
        return;
    }
    auto& state = State();
    auto& input = window->input;
#if !defined(__EMSCRIPTEN__)
    // An auto-repeat of a key whose repeat is still unread, with nothing
    // after it: one more in that message's repeat count, as on Windows.
    constexpr LPARAM kWasDown = LPARAM{1} << 30;
    if ((lParam & kWasDown) != 0 && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) &&
        !input.empty() && input.back().order == state.inputOrder) {
        MSG& last = input.back().msg;
        if (last.message == message && last.wParam == wParam && (last.lParam & kWasDown) != 0 &&
            LOWORD(last.lParam) < 0xFFFF) {
            last.lParam += 1;
            last.time = GetTickCount();
            return;
        }
    }
    if (WaitingInput() >= kInputLimit) {
        MakeRoomForInput();
    }
#endif
    input.push_back(QueuedInput{MakeMessage(hwnd, message, wParam, lParam), state.inputOrder + 1});
    ++state.inputOrder;
}

void QueueMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // One waiting move a window, in the place of the latest motion and with its
    // position: the way there is not kept, so motion never piles up.
    if (auto window = InputTarget(hwnd)) {
        window->move =
            QueuedInput{MakeMessage(hwnd, WM_MOUSEMOVE, wParam, lParam), State().inputOrder + 1};
        ++State().inputOrder;
    }
}

void SetCursorPosition(int screenX, int screenY) {
    State().cursor = POINT{screenX, screenY};
}

LPARAM MouseLParam(int x, int y) {
    // Masking keeps negative coordinates as 16-bit two's complement: x = -5 and y = 10 pack to
    // 0x000AFFFB, and a reader that takes the words as signed gets -5 back.
    return MAKELPARAM(static_cast<WORD>(x & 0xFFFF), static_cast<WORD>(y & 0xFFFF));
}

// Releasing the left arrow gives 0xC14B0001: count 1, scan code 0x4B, then bits 24, 30 and 31. A
// key missing from the table keeps scan code 0 and no extended flag.
LPARAM KeyLParam(WPARAM virtualKey, bool wasDown, bool released) {
    DWORD bits = 1;  // repeat count
    for (const KeyInfo& key : kKeys) {
        if (key.virtualKey == virtualKey) {
            bits |= static_cast<DWORD>(key.scanCode) << 16;
            if (key.extended) {
                bits |= 1u << 24;
            }
            break;
        }
    }
    if (wasDown) {
        bits |= 1u << 30;
    }
    if (released) {
        bits |= 1u << 31;
    }
    return static_cast<LPARAM>(bits);
}

void SetWindowScale(HWND hwnd, double factor) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr) {
        return;
    }
    PixelBuffer& buffer = window->pixels;
    factor = ClampScale(factor, kSmallestWindowScale);
    if (factor == buffer.scale.factor) {
        return;
    }
    buffer.scale.factor = factor;
    SizeDevicePixels(*window);
    const RECT client{0, 0, buffer.width, buffer.height};
    // Placed now for a picture to paint again there; a window just made finds
    // its device pixels a place when it first draws, where the backend may
    // lend them by then.
    if (buffer.picture != nullptr) {
        PlaceDevicePixels(*window);
    }
    if (RepaintAtScale(buffer)) {
        // Shown again when the window next paints, with nothing erased: it
        // keeps its picture, even while a box keeps the program from drawing.
        buffer.drawn = true;
        Invalidate(*window, client, false);
        return;
    }
    buffer.Replaced();
    Invalidate(*window, client, true);
}

SIZE ClientResized(HWND hwnd, int width, int height) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr) {
        return SIZE{0, 0};
    }
    const FrameInsets frame = FrameFor(window->style);
    const SIZE largest = MaximumTrackSize(hwnd, window->style);
    width = std::clamp(width, 0, std::max<int>(largest.cx - frame.left - frame.right, 0));
    height = std::clamp(height, 0, std::max<int>(largest.cy - frame.top - frame.bottom, 0));
    PixelBuffer& buffer = window->pixels;
    if (width == buffer.width && height == buffer.height) {
        return SIZE{width, height};
    }
    const int oldWidth = buffer.width;
    const int oldHeight = buffer.height;
    const std::size_t oldSize = buffer.pixels.size();
    // Pixels the backend held are made anew: all of them need painting again.
    const bool lost = buffer.lent;
    ResizePixels(buffer, width, height);
    SizeDevicePixels(*window);
    if (oldSize > kTrimAfter && buffer.pixels.size() < oldSize) {
        GiveBackFreeMemory();
    }
    window->outerWidth = width + frame.left + frame.right;
    window->outerHeight = height + frame.top + frame.bottom;
    for (RECT& held : window->invalid) {
        held.right = std::min<LONG>(held.right, width);
        held.bottom = std::min<LONG>(held.bottom, height);
    }
    std::erase_if(window->invalid,
                  [](const RECT& r) { return r.left >= r.right || r.top >= r.bottom; });

    UINT classStyle = window->windowClass->style;
    // Scaled device pixels start black at every new size: all of it is drawn again.
    bool redrawAll = lost || ((classStyle & CS_HREDRAW) != 0 && width != oldWidth) ||
                     ((classStyle & CS_VREDRAW) != 0 && height != oldHeight) ||
                     !buffer.scale.Unit();
    if (redrawAll) {
        Invalidate(*window, RECT{0, 0, width, height}, true);
    } else {
        // Only what the larger size uncovers.
        Invalidate(*window, RECT{oldWidth, 0, width, height}, true);
        Invalidate(*window, RECT{0, oldHeight, std::min(width, oldWidth), height}, true);
    }
    SendSize(hwnd);
    return SIZE{width, height};
}

void WindowDestroyedOutside(HWND hwnd) {
    ++State().sentByWindowSystem;  // a wait returns: a modal loop may have lost its box
    // This also calls the backend's destroyWindow, for a counterpart that is already gone.
    DestroyWindow(hwnd);
}

void WindowMinimized(HWND hwnd, bool minimized) {
    auto window = LookUpWindow(hwnd);
    // ShowWindow sets the flag before it calls the backend, so a backend that reports the same
    // change back causes no second WM_SIZE.
    if (window == nullptr || window->minimized == minimized) {
        return;
    }
    window->minimized = minimized;
    SendSize(hwnd);
}

}  // namespace w32layer::core
