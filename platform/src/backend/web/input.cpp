#include "backend/web/input.h"

#include "backend/web/page.h"
#include "core/window_events.h"
#include "core/window_pixels.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <vector>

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

WPARAM MouseKeyState(unsigned short buttons, EM_BOOL shift, EM_BOOL ctrl) {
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
    const PixelBuffer* pixels = WindowClientPixels(hwnd);
    const DeviceScale scale = pixels != nullptr ? pixels->scale : DeviceScale{};
    const double device = std::floor((static_cast<double>(css) + 0.5) * w32_web_pixel_ratio());
    return scale.ToClient(static_cast<long long>(device));
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* data) {
    HWND hwnd = static_cast<HWND>(data);
    const int x = ToClient(hwnd, event->targetX);
    const int y = ToClient(hwnd, event->targetY);
    core::SetCursorPosition(static_cast<int>(event->clientX), static_cast<int>(event->clientY));
    const WPARAM state = MouseKeyState(event->buttons, event->shiftKey, event->ctrlKey);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        Queue(hwnd, WM_MOUSEMOVE, state, core::MouseLParam(x, y));
        return EM_FALSE;
    }
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    UINT message = 0;
    switch (event->button) {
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
            return EM_FALSE;
    }
    Queue(hwnd, message, state, core::MouseLParam(x, y));
    return EM_FALSE;  // the browser's default gives the canvas the focus
}

// A tap is the left button: down where the first finger lands, up where it lifts.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* data) {
    HWND hwnd = static_cast<HWND>(data);
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) {
            continue;
        }
        const LPARAM where =
            core::MouseLParam(ToClient(hwnd, touch.targetX), ToClient(hwnd, touch.targetY));
        core::SetCursorPosition(static_cast<int>(touch.clientX), static_cast<int>(touch.clientY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            Queue(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, where);
        } else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
            Queue(hwnd, WM_MOUSEMOVE, MK_LBUTTON, where);
        } else {
            Queue(hwnd, WM_LBUTTONUP, 0, where);
        }
        break;
    }
    // Taken here, so the browser makes no mouse events of its own from the tap.
    return EM_TRUE;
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

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
    return KeyFor(static_cast<HWND>(data), event->keyCode, type == EMSCRIPTEN_EVENT_KEYDOWN,
                  event->repeat != 0)
               ? EM_TRUE
               : EM_FALSE;
}

// A window with an open box hands the keyboard on to the box, as Windows
// activates the box when its disabled owner is clicked.
EM_BOOL OnFocus(int, const EmscriptenFocusEvent*, void* data) {
    if (const int id = PageIdOf(static_cast<HWND>(data)); id != 0) {
        w32_web_focus_top_box(id);
    }
    return EM_FALSE;
}

// A key that reached the page outside the window's canvas (Module.w32web.sendKey).
int WebKey(int id, unsigned long code, bool down, bool repeat) {
    HWND hwnd = WindowWithPageId(id);
    return hwnd != nullptr && KeyFor(hwnd, code, down, repeat) ? 1 : 0;
}

}  // namespace

void Listen(HWND hwnd, const char* target, bool on) {
    void* data = on ? hwnd : nullptr;
    auto mouse = on ? OnMouse : nullptr;
    auto touch = on ? OnTouch : nullptr;
    auto key = on ? OnKey : nullptr;
    auto focus = on ? OnFocus : nullptr;
    emscripten_set_mousedown_callback(target, data, EM_FALSE, mouse);
    emscripten_set_mouseup_callback(target, data, EM_FALSE, mouse);
    emscripten_set_mousemove_callback(target, data, EM_FALSE, mouse);
    emscripten_set_touchstart_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchmove_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchend_callback(target, data, EM_FALSE, touch);
    emscripten_set_touchcancel_callback(target, data, EM_FALSE, touch);
    emscripten_set_keydown_callback(target, data, EM_FALSE, key);
    emscripten_set_keyup_callback(target, data, EM_FALSE, key);
    emscripten_set_focus_callback(target, data, EM_FALSE, focus);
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
