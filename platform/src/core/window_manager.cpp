// Top-level windows: creation with its messages, destruction, showing,
// enabling and the client rectangle.
#include "core/backend.h"
#include "core/api_boundary.h"
#include "core/client_pixels.h"
#include "core/layer_state.h"
#include "core/painting.h"
#include "core/window_classes.h"
#include "core/window_events.h"
#include "core/window_frame.h"
#include "core/window_manager.h"

#include <algorithm>

namespace w32layer::core {

// Carries out window calls as changes to the window's record in State(), calls to the backend and
// messages that CallProcedure delivers directly to the program's procedure. Creation registers the
// record, has the backend make its counterpart, then sends WM_NCCREATE, WM_CREATE and WM_SIZE
// before showing; destruction erases the record last, because the final messages still find the
// procedure through it. A procedure may destroy its own window during any message, so code that
// needs the window after such a call looks the handle up again.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr && message != WM_DESTROY && message != WM_NCDESTROY) {
        return 0;
    }
    if (window == nullptr) {
        // Being destroyed: the last messages still reach the procedure.
        auto found = State().windows.find(hwnd);
        if (found == State().windows.end()) {
            return 0;
        }
        window = found->second;
    }
    // The local pointer shares ownership of the record, which therefore outlives a procedure that
    // destroys its own window.
    WNDPROC procedure = window->windowClass->procedure;
    return CallProgram([&] { return procedure(hwnd, message, wParam, lParam); });
}

std::vector<HWND> LiveWindows() {
    std::vector<HWND> live;
    for (HWND hwnd : State().creationOrder) {
        // A window being destroyed stays in creationOrder until its last message has returned; the
        // lookup leaves it out.
        if (LookUpWindow(hwnd) != nullptr) {
            live.push_back(hwnd);
        }
    }
    return live;
}

bool GetWindowFacts(HWND hwnd, WindowFacts& facts) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr) {
        return false;
    }
    facts.minimized = window->minimized;
    facts.takesInput = window->TakesInput();
    facts.needsPaint = !window->invalid.empty();
    facts.title = window->title;
    facts.outerSize = SIZE{window->outerWidth, window->outerHeight};
    return true;
}

SIZE MaximumTrackSize(HWND hwnd, DWORD style) {
    SIZE display{0, 0};
    const auto* backend = w32layer::backend::CurrentIfStarted();
    if (backend != nullptr && backend->displaySize != nullptr) {
        display = backend->displaySize(hwnd);
    }
    // With no backend running, no displaySize hook or an empty answer, the display counts as 1920
    // x 1080. A captioned window with a sizing border may then be 1920 + 8 + 8 = 1936 wide and
    // 1080 + 31 + 8 = 1119 high.
    if (display.cx <= 0 || display.cy <= 0) {
        display = SIZE{1920, 1080};
    }
    FrameInsets frame = FrameFor(style);
    return SIZE{display.cx + frame.left + frame.right, display.cy + frame.top + frame.bottom};
}

void SendSize(HWND hwnd) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr) {
        return;
    }
    // The message carries size 0 while minimised, though window->pixels keeps the size the window
    // returns to.
    if (window->minimized) {
        CallProcedure(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        CallProcedure(hwnd, WM_SIZE, SIZE_RESTORED,
                      MAKELPARAM(window->pixels.width, window->pixels.height));
    }
}

}  // namespace w32layer::core

using namespace w32layer::core;

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    return Guarded<HWND>(nullptr, [&]() -> HWND {
        const auto* backend = w32layer::backend::Current();
        auto windowClass = LookUpClass(className);
        // Only top-level windows exist here, so WS_CHILD is refused along with an unknown class.
        if (backend == nullptr || windowClass == nullptr || (style & WS_CHILD) != 0) {
            return nullptr;
        }
        // This must come before the clamp, which would turn the hugely negative CW_USEDEFAULT into
        // 0. A default width also overrides whatever height was passed.
        if (width == CW_USEDEFAULT) {
            width = 800;
            height = 600;
        }
        // As large as the user could drag it, and no larger.
        const SIZE largest = MaximumTrackSize(nullptr, style);
        width = std::clamp(width, 0, static_cast<int>(largest.cx));
        height = std::clamp(height, 0, static_cast<int>(largest.cy));
        FrameInsets frame = FrameFor(style);
        auto window = std::make_shared<Window>();
        window->hwnd = NewWindowHandle();
        window->windowClass = windowClass;
        window->title = windowName != nullptr ? windowName : L"";
        // Visibility is tracked in window->visible alone; the caller's WS_VISIBLE is acted on at
        // the end, through ShowWindow.
        window->style = style & ~WS_VISIBLE;
        window->exStyle = exStyle;
        window->owner = parent;
        window->x = x;
        window->y = y;
        window->outerWidth = std::max(width, 0);
        window->outerHeight = std::max(height, 0);
        // The client area is what the frame leaves of the outer size: 800 x 600 with a caption and
        // sizing border gives 784 x 561. An outer size smaller than its frame gives 0, not a
        // negative size.
        ResizePixels(window->pixels, std::max(width - frame.left - frame.right, 0),
                     std::max(height - frame.top - frame.bottom, 0));
        // The whole client area starts out invalid, so the first UpdateWindow once the window is
        // shown sends WM_PAINT.
        window->invalid.push_back(RECT{0, 0, window->pixels.width, window->pixels.height});
        window->eraseNeeded = true;

        w32layer::backend::WindowParams params;
        params.title = window->title;
        params.x = x;
        params.y = y;
        params.clientWidth = window->pixels.width;
        params.clientHeight = window->pixels.height;
        params.resizable = (style & WS_THICKFRAME) != 0;
        params.maximizable = (style & WS_MAXIMIZEBOX) != 0;
        params.centreOn = parent;
        params.owner = parent;
        params.icon = windowClass->icon;
        HWND hwnd = window->hwnd;
        auto& state = State();
        // Known to the layer and the backend both, or to neither.
        auto forget = [&] {
            state.windows.erase(hwnd);
            std::erase(state.creationOrder, hwnd);
        };
        // A throw here leaves nothing to undo. From the next step on, forget removes both entries,
        // and erasing a handle that never reached the map does no harm.
        state.creationOrder.push_back(hwnd);
        try {
            state.windows.emplace(hwnd, window);
            if (!backend->createWindow(hwnd, params)) {
                forget();
                return nullptr;
            }
        } catch (...) {
            forget();
            throw;
        }

        // The procedure sees the size after defaulting and clamping, but the position and style as
        // the caller gave them. The structure lives on this stack frame, so its pointer is good
        // only during WM_NCCREATE and WM_CREATE.
        CREATESTRUCTW create{};
        create.lpCreateParams = param;
        create.hInstance = instance;
        create.hMenu = menu;
        create.hwndParent = parent;
        create.cx = width;
        create.cy = height;
        create.x = x;
        create.y = y;
        create.style = static_cast<LONG>(style);
        create.lpszName = windowName;
        create.lpszClass = className;
        create.dwExStyle = exStyle;
        auto create_param = reinterpret_cast<LPARAM>(&create);
        if (CallProcedure(hwnd, WM_NCCREATE, 0, create_param) == 0) {
            // Refused before it existed: only WM_NCDESTROY follows.
            if (auto refused = LookUpWindow(hwnd)) {
                // Set before the message, this hides the handle from LookUpWindow, while
                // CallProcedure can still reach the record in the map.
                refused->destroying = true;
                backend->destroyWindow(hwnd);
                CallProcedure(hwnd, WM_NCDESTROY, 0, 0);
                State().windows.erase(hwnd);
                std::erase(State().creationOrder, hwnd);
            }
            return nullptr;
        }
        // A window destroyed during WM_NCCREATE gets no WM_CREATE. For -1, DestroyWindow sends the
        // usual last messages; if the window is already gone it merely returns FALSE.
        if (LookUpWindow(hwnd) == nullptr ||
            CallProcedure(hwnd, WM_CREATE, 0, create_param) == -1) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        if (LookUpWindow(hwnd) == nullptr) {
            return nullptr;
        }
        SendSize(hwnd);
        if ((style & WS_VISIBLE) != 0) {
            ShowWindow(hwnd, SW_SHOW);
        }
        // The handlers of WM_SIZE and WM_SHOWWINDOW may have destroyed the window too.
        return LookUpWindow(hwnd) != nullptr ? hwnd : nullptr;
    });
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr) {
            return FALSE;
        }
        // Marked first, so that a DestroyWindow call from within WM_DESTROY returns FALSE instead
        // of starting over.
        window->destroying = true;
        if (const auto* backend = w32layer::backend::CurrentIfStarted()) {
            backend->destroyWindow(hwnd);
        }
        auto& state = State();
        std::erase_if(state.timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
        erase_if(state.posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
        DropInput(*window);
        CallProcedure(hwnd, WM_DESTROY, 0, 0);
        CallProcedure(hwnd, WM_NCDESTROY, 0, 0);
        // The procedure may have set timers or posted for the window meanwhile.
        std::erase_if(state.timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
        erase_if(state.posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
        // Not earlier: CallProcedure takes the procedure for both last messages from this entry.
        state.windows.erase(hwnd);
        std::erase(state.creationOrder, hwnd);
        return TRUE;
    });
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return LookUpWindow(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr) {
            return FALSE;
        }
        BOOL wasVisible = window->visible ? TRUE : FALSE;
        bool show = command != SW_HIDE;
        // These commands also make a hidden window visible, since everything but SW_HIDE counts as
        // showing.
        bool minimize =
            command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
        // SW_SHOWMAXIMIZED only ends the minimised state here; the size stays as it was. SW_SHOW
        // is in neither group and leaves a minimised window minimised.
        bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL ||
                       command == SW_SHOWDEFAULT || command == SW_SHOWMAXIMIZED;
        if (show != window->visible) {
            // Sent before the flag changes, so the procedure still finds the old visibility.
            CallProcedure(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
            window = LookUpWindow(hwnd);
            if (window == nullptr) {
                return wasVisible;
            }
            window->visible = show;
        }
        bool minimizedChanged = false;
        if (minimize && !window->minimized) {
            window->minimized = true;
            minimizedChanged = true;
        } else if (restore && window->minimized) {
            window->minimized = false;
            minimizedChanged = true;
        }
        if (const auto* backend = w32layer::backend::CurrentIfStarted()) {
            backend->showWindow(hwnd, window->visible, window->minimized);
        }
        // WM_SIZE goes last, when the record and the backend both have the new state.
        if (minimizedChanged) {
            SendSize(hwnd);
        }
        return wasVisible;
    });
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr) {
            return FALSE;
        }
        // WM_PAINT goes straight to the procedure, past the queue. A hidden or minimised window
        // keeps its invalid region for later, and the call still returns TRUE.
        if (window->visible && !window->minimized && !window->invalid.empty()) {
            CallProcedure(hwnd, WM_PAINT, 0, 0);
        }
        return TRUE;
    });
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    return Guarded<BOOL>(FALSE, [&]() -> BOOL {
        auto window = LookUpWindow(hwnd);
        if (window == nullptr) {
            return FALSE;
        }
        BOOL wasDisabled = window->disabled ? TRUE : FALSE;
        window->disabled = enable == FALSE;
        if (window->disabled) {
            DropInput(*window);  // it would never be delivered
        }
        // Only a change is announced, after the flag is set. Disabling an enabled window twice
        // sends one WM_ENABLE; the first call returns FALSE, the second TRUE.
        if (window->disabled != (wasDisabled == TRUE)) {
            CallProcedure(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
        }
        return wasDisabled;
    });
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    auto window = LookUpWindow(hwnd);
    if (window == nullptr || rect == nullptr) {
        return FALSE;
    }
    // A minimised window keeps its size here, so drawing code sees the size it will get back.
    *rect = RECT{0, 0, window->pixels.width, window->pixels.height};
    return TRUE;
}

// The procedure runs before this returns, with nothing queued; a handle that names no window gives
// 0.
LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Guarded<LRESULT>(
        0, [&]() -> LRESULT { return CallProcedure(hwnd, message, wParam, lParam); });
}
