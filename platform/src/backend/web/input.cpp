#include "backend/web/input.h"

#include "backend/web/page.h"
#include "core/window_events.h"
#include "core/window_pixels.h"

#include <emscripten.h>

#include <cmath>
#include <vector>

// The canvas's mouse, touch, key and focus events, each handed to
// w32_web_input with its kind's place in `kinds` (the Kind below) and the
// point in CSS pixels, of a touch event its changed touch with the lowest
// identifier; a true answer keeps the browser's default from the event.
// clang-format off
EM_JS(void, w32_web_listen, (const char* target, HWND hwnd, int on), {
    const canvas = document.querySelector(UTF8ToString(target));
    if (!canvas) return;
    const kinds = ["mousedown", "mouseup", "mousemove", "touchstart", "touchmove", "touchend",
                   "touchcancel", "keydown", "keyup", "focus"];
    if (on) {
        canvas.w32input = event => {
            let at = event;
            if (event.changedTouches) {
                at = [...event.changedTouches].sort((a, b) => a.identifier - b.identifier)[0];
                if (!at) return event.preventDefault();
            }
            const rect = at.clientX == null ? {left: 0, top: 0} : canvas.getBoundingClientRect();
            if (_w32_web_input(hwnd, kinds.indexOf(event.type), at.clientX - rect.left,
                               at.clientY - rect.top, at.clientX, at.clientY, event.button,
                               event.buttons, event.shiftKey, event.ctrlKey, event.keyCode,
                               event.repeat)) {
                event.preventDefault();
            }
        };
    }
    const change = on ? "addEventListener" : "removeEventListener";
    for (const kind of kinds) canvas[change](kind, canvas.w32input);
});
// clang-format on

namespace w32layer::backend::web {
namespace {

struct PendingInput {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

std::vector<PendingInput> g_pending;

void Queue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_pending.push_back(PendingInput{hwnd, message, wParam, lParam});
    w32_web_wake();
}

WPARAM MouseKeyState(int buttons, bool shift, bool ctrl) {
    WPARAM state = 0;
    if ((buttons & 1) != 0) {
        state |= MK_LBUTTON;
    }
    if ((buttons & 2) != 0) {
        state |= MK_RBUTTON;
    }
    if ((buttons & 4) != 0) {
        state |= MK_MBUTTON;
    }
    if (shift) {
        state |= MK_SHIFT;
    }
    if (ctrl) {
        state |= MK_CONTROL;
    }
    return state;
}

// A point on the canvas in CSS pixels to the client pixel under it: the
// middle of the CSS pixel in device pixels, then the client pixel whose
// scaled span holds that device pixel.
int ToClient(HWND hwnd, long css) {
    const PixelBuffer* pixels = WindowPixels(hwnd);
    const DeviceScale scale = pixels != nullptr ? pixels->scale : DeviceScale{};
    const double device = std::floor((static_cast<double>(css) + 0.5) * w32_web_pixel_ratio());
    return scale.ToClient(static_cast<long long>(device));
}

// The events the canvas listens to, in the order of `kinds` above.
enum Kind {
    kMouseDown,
    kMouseUp,
    kMouseMove,
    kTouchStart,
    kTouchMove,
    kTouchEnd,
    kTouchCancel,
    kKeyDown,
    kKeyUp,
    kFocus,
};

// What the page hands over of an event: for the mouse and a touch the point
// on the canvas and in the viewport, in whole CSS pixels.
struct Event {
    int targetX;
    int targetY;
    int clientX;
    int clientY;
    int button;
    int buttons;
    bool shift;
    bool ctrl;
};

bool OnMouse(HWND hwnd, int kind, const Event& event) {
    const int x = ToClient(hwnd, event.targetX);
    const int y = ToClient(hwnd, event.targetY);
    core::SetCursorPosition(event.clientX, event.clientY);
    const WPARAM state = MouseKeyState(event.buttons, event.shift, event.ctrl);
    if (kind == kMouseMove) {
        Queue(hwnd, WM_MOUSEMOVE, state, core::MouseLParam(x, y));
        return false;
    }
    const bool down = kind == kMouseDown;
    UINT message = 0;
    switch (event.button) {
        case 0:
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            break;
        case 1:
            message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
            break;
        case 2:
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            break;
        default:
            return false;
    }
    Queue(hwnd, message, state, core::MouseLParam(x, y));
    return false;  // the browser's default gives the canvas the focus
}

// A tap is the left button: down where the first finger lands, up where it lifts.
void OnTouch(HWND hwnd, int kind, const Event& touch) {
    const LPARAM where =
        core::MouseLParam(ToClient(hwnd, touch.targetX), ToClient(hwnd, touch.targetY));
    core::SetCursorPosition(touch.clientX, touch.clientY);
    if (kind == kTouchStart) {
        Queue(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
    } else if (kind == kTouchMove) {
        Queue(hwnd, WM_MOUSEMOVE, MK_LBUTTON, where);
    } else {
        Queue(hwnd, WM_LBUTTONUP, 0, where);
    }
}

// DOM key codes were modelled on Windows' virtual keys and agree for these.
bool KnownKey(unsigned long code) {
    return code == VK_BACK || code == VK_TAB || code == VK_RETURN || code == VK_SHIFT ||
           code == VK_CONTROL || code == VK_MENU || code == VK_PAUSE || code == VK_CAPITAL ||
           code == VK_ESCAPE || code == VK_SPACE || (code >= VK_PRIOR && code <= VK_DOWN) ||
           code == VK_INSERT || code == VK_DELETE || (code >= '0' && code <= '9') ||
           (code >= 'A' && code <= 'Z') || (code >= VK_F1 && code <= VK_F12);
}

// Keys whose browser default (scrolling, going back) would take them from the program.
bool KeepFromBrowser(unsigned long code) {
    return code == VK_ESCAPE || code == VK_RETURN || code == VK_SPACE || code == VK_BACK ||
           (code >= VK_PRIOR && code <= VK_DOWN);
}

// A key for the window, as the keyboard would give it; true when the
// browser should not act on it as well.
bool KeyFor(HWND hwnd, unsigned long code, bool down, bool repeat) {
    if (!KnownKey(code)) {
        return false;
    }
    const auto key = static_cast<WPARAM>(code);
    Queue(hwnd, down ? WM_KEYDOWN : WM_KEYUP, key, core::KeyLParam(key, !down || repeat, !down));
    return KeepFromBrowser(code);
}

// A window with an open box hands the keyboard on to the box, as Windows
// activates the box when its disabled owner is clicked.
void OnFocus(HWND hwnd) {
    if (const int id = PageIdOf(hwnd); id != 0) {
        w32_web_focus_top_box(id);
    }
}

// A key that reached the page outside the window's canvas (Module.w32web.sendKey).
int WebKey(int id, unsigned long code, bool down, bool repeat) {
    HWND hwnd = WindowWithPageId(id);
    return hwnd != nullptr && KeyFor(hwnd, code, down, repeat) ? 1 : 0;
}

}  // namespace

void Listen(HWND hwnd, const char* target, bool on) {
    w32_web_listen(target, hwnd, on ? 1 : 0);
}

bool InputPending() {
    return !g_pending.empty();
}

void TakePendingInput() {
    // Taken out first: queueing may run nothing, but keep the order plain.
    std::vector<PendingInput> pending;
    pending.swap(g_pending);
    for (const PendingInput& input : pending) {
        if (input.message == WM_MOUSEMOVE) {
            core::QueueMouseMove(input.hwnd, input.wParam, input.lParam);
        } else {
            core::QueueInput(input.hwnd, input.message, input.wParam, input.lParam);
        }
    }
}

void ForgetInputOf(HWND hwnd) {
    std::erase_if(g_pending, [hwnd](const PendingInput& input) { return input.hwnd == hwnd; });
}

}  // namespace w32layer::backend::web

extern "C" EMSCRIPTEN_KEEPALIVE int w32_web_key(int id, int code, int down, int repeat) {
    return w32layer::backend::web::WebKey(id, static_cast<unsigned long>(code), down != 0,
                                          repeat != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE int w32_web_input(HWND hwnd, int kind, int targetX, int targetY,
                                                  int clientX, int clientY, int button, int buttons,
                                                  int shift, int ctrl, int code, int repeat) {
    using namespace w32layer::backend::web;
    const Event event{targetX, targetY, clientX, clientY, button, buttons, shift != 0, ctrl != 0};
    if (kind <= kMouseMove) {
        return OnMouse(hwnd, kind, event) ? 1 : 0;
    }
    if (kind <= kTouchCancel) {
        OnTouch(hwnd, kind, event);
        return 1;  // taken here, so the browser makes no mouse events of its own from the tap
    }
    if (kind <= kKeyUp) {
        return KeyFor(hwnd, static_cast<unsigned long>(code), kind == kKeyDown, repeat != 0) ? 1
                                                                                             : 0;
    }
    OnFocus(hwnd);
    return 0;
}
