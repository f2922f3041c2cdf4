// What backends (and the headless test API) tell the window core: input,
// resizes and minimising, as the window system would report them; and the
// little they may ask of it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace w32layer::core {

// A queued message as the queue stamps it: with the time and the cursor position.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Puts an input message (mouse, key, WM_CLOSE from the close button) in the
// input queue. Dropped when hwnd names no live window or the window is disabled.
// On the desktop an auto-repeated key-down adds to the count of a repeat still
// waiting last, and beyond kInputLimit waiting the oldest press and release go
// (never the last input).
void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The same for WM_MOUSEMOVE: a window has one waiting, which a new one
// replaces, taking the place of the latest motion among the input.
void QueueMouseMove(HWND hwnd, WPARAM wParam, LPARAM lParam);
void SetCursorPosition(int screenX, int screenY);

// Client coordinates packed as two signed 16-bit words, as mouse messages carry them.
LPARAM MouseLParam(int x, int y);
// WM_KEYDOWN / WM_KEYUP lParam: repeat count 1, the PC scan code of the key,
// the extended-key flag, bit 30 (the key was down before) and bit 31 (released).
LPARAM KeyLParam(WPARAM virtualKey, bool wasDown, bool released);

// The client area now has this size (the user dragged the border), or the
// largest the window may have. Returns the client size the window now has.
SIZE ClientResized(HWND hwnd, int width, int height);
void WindowMinimized(HWND hwnd, bool minimized);
// Another program destroyed the window's counterpart in the window system: the
// window is destroyed as by DestroyWindow, its procedure seeing WM_DESTROY.
void WindowDestroyedOutside(HWND hwnd);
// The window is shown at this many device pixels per client pixel (clamped to
// 0.25..4): the layer draws it again at that scale and keeps its device pixels.
void SetWindowScale(HWND hwnd, double factor);

// Live windows, oldest first.
std::vector<HWND> LiveWindows();

// A copy of what the window system knows of a live window, for backends and
// the headless test API (the client pixels come from WindowClientPixels).
struct WindowFacts {
    bool minimized = false;
    bool takesInput = false;  // neither disabled nor under a modal box of its own
    bool needsPaint = false;  // the update region is not empty
    std::wstring title;
    SIZE outerSize{0, 0};
};
// False, leaving facts alone, when hwnd names no live window.
bool GetWindowFacts(HWND hwnd, WindowFacts& facts);

// Forgets every window (without messages), class, timer and queued message:
// the headless test API's Reset.
void ResetState();

// A message box's modal loop: dispatches the thread's messages (input for a
// disabled owner is dropped on the way) until finished() says so. A WM_QUIT
// that arrives ends the loop and is posted again. waitLimit gives the longest
// sleep between checks (INFINITE for none).
void RunModalLoop(const std::function<bool()>& finished, const std::function<DWORD()>& waitLimit);

// The client rectangle of the default button of an open box; false for a
// window that is no box.
bool MessageBoxButton(HWND hwnd, RECT& button);

// The box as a real window drawn with the layer's GDI, centred on its owner.
int ShowMessageBoxWindow(HWND owner, const std::wstring& text, const std::wstring& caption,
                         UINT type);

}  // namespace w32layer::core
