/*
 * Turns the seat's pointer events into mouse messages. The seat's capabilities make or release the
 * pointer here and hand the keyboard's half to KeyboardCapability. An enter event records the
 * window under the pointer, and later motion and buttons go to that window, in its client pixels,
 * with the held buttons joined to the keyboard's modifiers. All of it rests on one Pointer, which
 * WindowGone and ForgetSeat clear so that later events do not name what is gone.
 */
#include "backend/wayland/input.h"

#include "backend/wayland/connection.h"
#include "backend/wayland/keyboard.h"
#include "backend/wayland/pointer_arrow.h"
#include "backend/wayland/windows.h"
#include "core/window_events.h"

#include <linux/input-event-codes.h>

#include <cmath>
#include <cstdint>

namespace w32layer::backend::wayland {
namespace {

struct Pointer {
    wl_pointer* pointer = nullptr;
    HWND window = nullptr;  // the one under it
    WPARAM buttons = 0;     // MK_ flags of the buttons held
    wl_fixed_t x = 0;       // where it is, in the window's units
    wl_fixed_t y = 0;
};
Pointer g_pointer;

// The client pixel under a position in window units: the device pixel there,
// at the window's scale, and the client pixel whose span holds it.
int ClientAt(HWND hwnd, wl_fixed_t at) {
    // Floor, not a plain cast, keeps a position just outside the window outside: -0.25 becomes -1,
    // where a cast gives 0. At a factor of 1.5, 10.5 units are 15.75, so device pixel 15 goes to
    // ToClient. Without a window the units are taken unscaled.
    const Window* window = Find(hwnd);
    const double units = wl_fixed_to_double(at);
    if (window == nullptr) {
        return static_cast<int>(std::floor(units));
    }
    return window->scale.ToClient(static_cast<long long>(std::floor(units * window->scale.factor)));
}

// The release request tells the compositor too, but older versions do not know it; there only the
// client's object is destroyed.
void Release(wl_pointer* pointer) {
    if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer);
    } else {
        wl_pointer_destroy(pointer);
    }
}

WPARAM MouseKeyState() {
    return g_pointer.buttons | HeldModifierKeys();
}

// g_pointer.window has to be set before this, since the scale comes from it. The raw position is
// kept because button events carry none.
void NotePointer(wl_fixed_t x, wl_fixed_t y) {
    g_pointer.x = x;
    g_pointer.y = y;
    const HWND hwnd = g_pointer.window;
    core::SetCursorPosition(ClientAt(hwnd, x), ClientAt(hwnd, y));
}

void PointerEnter(void*, wl_pointer* pointer, std::uint32_t serial, wl_surface* surface,
                  wl_fixed_t x, wl_fixed_t y) {
    // Done for each enter, whichever surface it is: Wayland leaves the cursor undefined until the
    // client sets it with this event's serial.
    ShowArrow(pointer, serial);
    const Window* window = FindBySurface(surface);
    // A surface that is no window's gives null, and motion and buttons then queue nothing.
    g_pointer.window = window != nullptr ? window->hwnd : nullptr;
    NotePointer(x, y);
}
void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {
    g_pointer.window = nullptr;
}
void PointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    NotePointer(x, y);
    const HWND hwnd = g_pointer.window;
    if (hwnd != nullptr) {
        core::QueueMouseMove(hwnd, MouseKeyState(),
                             core::MouseLParam(ClientAt(hwnd, x), ClientAt(hwnd, y)));
    }
}
void PointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button,
                   std::uint32_t state) {
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    UINT message = 0;
    WPARAM flag = 0;
    switch (button) {
        case BTN_LEFT:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            flag = MK_LBUTTON;
            break;
        case BTN_RIGHT:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            flag = MK_RBUTTON;
            break;
        case BTN_MIDDLE:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            flag = MK_MBUTTON;
            break;
        // Other buttons make no message and leave the held flags alone.
        default:
            return;
    }
    // Changed before MouseKeyState reads it, so that, as on Windows, WM_LBUTTONDOWN carries
    // MK_LBUTTON and WM_LBUTTONUP does not. It is kept up without a window too, so a release there
    // is not lost.
    g_pointer.buttons = down ? (g_pointer.buttons | flag) : (g_pointer.buttons & ~flag);
    const HWND hwnd = g_pointer.window;
    if (hwnd != nullptr) {
        core::QueueInput(
            hwnd, message, MouseKeyState(),
            core::MouseLParam(ClientAt(hwnd, g_pointer.x), ClientAt(hwnd, g_pointer.y)));
    }
}
// The wheel makes no message, but the handlers must exist: libwayland aborts on an event whose
// entry is null.
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
const wl_pointer_listener kPointerListener{.enter = PointerEnter,
                                           .leave = PointerLeave,
                                           .motion = PointerMotion,
                                           .button = PointerButton,
                                           .axis = PointerAxis,
                                           .frame = PointerFrame,
                                           .axis_source = PointerAxisSource,
                                           .axis_stop = PointerAxisStop,
                                           .axis_discrete = PointerAxisDiscrete,
                                           .axis_value120 = nullptr};  // version 8, not bound

// Each event carries the full set, so it is compared with what is held; a repeated one does not
// make a second pointer.
void Capabilities(void*, wl_seat* seat, std::uint32_t capabilities) {
    const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (pointer && g_pointer.pointer == nullptr) {
        g_pointer.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(g_pointer.pointer, &kPointerListener, nullptr);
    } else if (!pointer && g_pointer.pointer != nullptr) {
        Release(g_pointer.pointer);
        // The buttons are cleared as well, since no release will come from a pointer that is gone.
        g_pointer = Pointer{};
    }
    KeyboardCapability(seat, (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{.capabilities = Capabilities, .name = SeatName};

}  // namespace

void SeatAppeared(wl_seat* seat) {
    wl_seat_add_listener(seat, &kSeatListener, nullptr);
}

// Otherwise motion or a button before the next enter or leave would queue a message for the old
// handle.
void WindowGone(HWND hwnd) {
    if (g_pointer.window == hwnd) {
        g_pointer.window = nullptr;
    }
    KeyboardWindowGone(hwnd);
}

// Runs while the display is connected, since releasing sends requests. The next enter draws the
// arrow anew.
void ForgetSeat() {
    if (g_pointer.pointer != nullptr) {
        Release(g_pointer.pointer);
    }
    g_pointer = Pointer{};
    ForgetKeyboard();
    DropArrow();
}

}  // namespace w32layer::backend::wayland
