// Test API of the headless backend: a window system without a display, with a
// fake millisecond clock, scripted input at fake times, scripted answers to
// message boxes and read-back of every presented frame.
//
// Typical use in a test:
//   namespace hl = w32layer::headless;
//   hl::Reset();  // also selects the headless backend
//   hl::At(150, [] { hl::Click(hl::MainWindow(), 30, 30); });
//   hl::At(900, [] { hl::Close(hl::MainWindow()); });
//   WinMain(hl::Instance(), nullptr, const_cast<LPSTR>(""), SW_SHOWDEFAULT);
//
// Time only moves when the program waits: MsgWaitForMultipleObjects (and a
// message box's own loop) jump the clock at once to the earliest of their
// timeout, the next due timer and the next scripted action, so seconds of
// program time take milliseconds. Scripted actions run on the program's own
// thread, from inside PeekMessageW, MsgWaitForMultipleObjects and the message
// box loop, as soon as the clock has reached their time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace w32layer::headless {

// ---- Backend and reset ---------------------------------------------------------------------

// Makes the headless backend the one the layer uses (as the environment
// variable WIN32_LAYER_BACKEND=headless does for a whole program) and forgets
// everything the layer holds: windows (destroyed without messages), classes,
// timers, the message queue and a pending WM_QUIT, scripted actions,
// message-box answers and records, present records and hooks, the safety stop
// (back to its default) and the idle-peek advance. The clock is set to startTime.
void Reset(DWORD startTime = 0);

// The size of the headless display. A window grows no larger than this plus
// its frame, whether the program or the user (Resize) asks for more.
inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

// The instance handle the layer gives the program (also GetModuleHandleW(nullptr)).
HINSTANCE Instance();

// ---- Fake clock ----------------------------------------------------------------------------

// The clock is what GetTickCount returns: 32-bit milliseconds that wrap.
DWORD Now();
void SetTime(DWORD time);  // e.g. 0xFFFFFF00 to test the wrap
// Moves the clock forward and runs the scripted actions that fall due on the way, in order.
void Advance(DWORD ms);

// Time a program that polls with PeekMessageW alone (never waiting) gains per
// empty PeekMessageW; 0 (the default) keeps the clock still between waits.
void SetIdlePeekAdvance(DWORD ms);

// ---- Scripted actions ----------------------------------------------------------------------

// Runs action once the clock reaches time (compared with the wrap in mind:
// a time up to 2^31 ms ahead of the clock is in the future). Actions with the
// same time run in the order they were added. An action may add more actions.
void At(DWORD time, std::function<void()> action);
// The same, delay ms after the current clock.
void After(DWORD delay, std::function<void()> action);
// Number of scripted actions that have not run yet.
int PendingActions();

// ---- Scripted input ------------------------------------------------------------------------
// Input goes into the input queue of the window, exactly as the window system
// would put it there; it is dropped while the window is disabled (its message
// box is open) or when the handle names no live window.

// The first live top-level window the program created (not a message box), or nullptr.
HWND MainWindow();

// WM_LBUTTONDOWN (wParam MK_LBUTTON) then WM_LBUTTONUP (wParam 0) at client pixel (x, y).
void Click(HWND hwnd, int x, int y);
// The same click at device pixel (x, y) of a scaled window, mapped back to the
// client pixel whose span holds it, as a display backend maps the pointer.
void ClickDevice(HWND hwnd, int deviceX, int deviceY);

// A WM_LBUTTONDOWN with any lParam and wParam, e.g. MAKELPARAM(-5, 70000).
void LButtonDownRaw(HWND hwnd, LPARAM lParam, WPARAM wParam = MK_LBUTTON);
// WM_KEYDOWN for the virtual key, repeat count 1; repeat sets bit 30 (key was
// already down), as an auto-repeated key-down does. Scan codes are the PC's.
void KeyDown(HWND hwnd, WPARAM virtualKey, bool repeat = false);
void KeyUp(HWND hwnd, WPARAM virtualKey);
// Key down then key up.
void PressKey(HWND hwnd, WPARAM virtualKey);
// The user drags the border: the client area becomes width x height pixels,
// no larger than the screen (WM_SIZE sent at once, newly exposed area painted
// through WM_PAINT).
void Resize(HWND hwnd, int clientWidth, int clientHeight);
void Minimize(HWND hwnd);
void Restore(HWND hwnd);
// The close button of the caption: WM_CLOSE through the input queue.
void Close(HWND hwnd);
// Another program destroyed the window in the window system: the layer
// destroys it as DestroyWindow does, and a thread waiting for messages wakes.
void DestroyFromOutside(HWND hwnd);

// ---- Message boxes -------------------------------------------------------------------------

enum class Dismissal { Ok, Enter, Space, Escape, CloseButton };

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    UINT type = 0;  // the uType argument (MB_ICONWARNING, ...)
    DWORD openedAt = 0;
    DWORD closedAt = 0;  // set when the box has been dismissed
    bool open = true;
    Dismissal dismissedBy = Dismissal::Ok;
    int result = 0;  // what MessageBoxW returned
};

struct MessageBoxAnswer {
    DWORD openFor = 0;  // fake ms the box stays open
    Dismissal how = Dismissal::Ok;
};

// Called for every box as it opens; the box stays open for answer.openFor ms
// of fake time, during which its loop runs timers, posted messages and
// scripted actions and drops input for the owner. Without an answerer every
// box is dismissed with OK at once.
using MessageBoxAnswerer = std::function<MessageBoxAnswer(const MessageBoxRecord&)>;
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer);
// Every box shown since the last Reset, in order.
const std::vector<MessageBoxRecord>& MessageBoxes();

// ---- Presented frames ----------------------------------------------------------------------

struct Frame {
    HWND hwnd = nullptr;
    DWORD time = 0;
    bool minimized = false;  // a present while minimised shows nothing on a real display
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, rows top-down

    std::uint32_t Pixel(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    // The same pixel as a COLORREF, to compare with RGB(...).
    COLORREF Color(int x, int y) const {
        std::uint32_t p = Pixel(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// Called at every present (ReleaseDC of a window DC) with a copy of the client pixels.
using PresentHook = std::function<void(const Frame&)>;
void SetPresentHook(PresentHook hook);
// The window's device pixels as they are now: at a scale other than 1 the
// picture drawn again at that scale, at scale 1 the client pixels.
Frame DevicePixels(HWND hwnd);
// Device pixels per client pixel of the windows made from now on (1 after
// Reset; clamped to 0.25..4). A message box takes its owner's scale.
void SetScale(double factor);
double WindowScale(HWND hwnd);
// The window is shown at another scale from now on (moved to another screen,
// a page fitted anew): it is drawn again at that scale.
void Rescale(HWND hwnd, double factor);

// Presents since the last Reset, and the last one (empty before the first).
int PresentCount();
const Frame& LastFrame();
// The window's client pixels as they are now, presented or not.
Frame CurrentPixels(HWND hwnd);

// ---- Safety stop ---------------------------------------------------------------------------

// When the clock has run limitMs past the time of the last Reset or SetTime, the layer
// posts WM_CLOSE to every window, once; if the program is still waiting
// 10 s (fake) later, it aborts with a message on standard error. This keeps a
// test whose script ran dry from hanging. The default limit is 10 minutes.
void SetTimeLimit(DWORD limitMs);
// True once the safety stop has posted its WM_CLOSE.
bool TimeLimitReached();

// ---- Window state, for assertions ----------------------------------------------------------

bool IsWindowAlive(HWND hwnd);
bool IsMinimized(HWND hwnd);
bool IsEnabled(HWND hwnd);   // false while the window's message box is open
bool NeedsPaint(HWND hwnd);  // the update region is not empty
std::wstring WindowTitle(HWND hwnd);
SIZE OuterSize(HWND hwnd);

}  // namespace w32layer::headless
