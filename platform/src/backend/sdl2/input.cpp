#include "backend/sdl2/input.h"

#include "backend/sdl2/scale.h"
#include "backend/sdl2/windows.h"
#include "core/window_events.h"

#include <array>
#include <cstdint>

namespace w32layer::backend::sdl2 {
namespace {

HWND g_clickedOwner = nullptr;  // a disabled owner clicked since the last pump

WPARAM MouseKeyState() {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    SDL_Keymod mods = SDL_GetModState();
    WPARAM state = 0;
    if ((buttons & SDL_BUTTON_LMASK) != 0) {
        state |= MK_LBUTTON;
    }
    if ((buttons & SDL_BUTTON_RMASK) != 0) {
        state |= MK_RBUTTON;
    }
    if ((buttons & SDL_BUTTON_MMASK) != 0) {
        state |= MK_MBUTTON;
    }
    if ((mods & KMOD_SHIFT) != 0) {
        state |= MK_SHIFT;
    }
    if ((mods & KMOD_CTRL) != 0) {
        state |= MK_CONTROL;
    }
    return state;
}

void NoteCursor(Uint32 windowId, int x, int y) {
    HWND hwnd = WindowOf(windowId);
    auto found = Windows().find(hwnd);
    if (found == Windows().end()) {
        return;
    }
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(found->second.window, &wx, &wy);
    core::SetCursorPosition(ClientAt(hwnd, wx + x), ClientAt(hwnd, wy + y));
}

WPARAM VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return static_cast<WPARAM>('0' + (key - SDLK_0));
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
    }
    switch (key) {
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_SPACE:
            return VK_SPACE;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return VK_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return VK_CONTROL;
        case SDLK_LALT:
        case SDLK_RALT:
            return VK_MENU;
        case SDLK_PAUSE:
            return VK_PAUSE;
        case SDLK_CAPSLOCK:
            return VK_CAPITAL;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_END:
            return VK_END;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_DELETE:
            return VK_DELETE;
        default:
            return 0;
    }
}

// A key's press, its auto-repeats and its release belong to the windows that
// were there when it went down. A key held since before a window opened (a
// press whose release never came: xdotool's `key --window` sends the press,
// sees the box it closed gone and never sends the release, and the server
// repeats the key for as long as it runs) neither repeats into the new window
// nor ends there, and a press made before a box opened and read after does
// not close it: a box waits for a key pressed while it is up. "Before" on the
// server's clock where the key and the window have its time, else in the
// order the layer saw them.
struct KeyDown {
    SDL_Keycode key = SDLK_UNKNOWN;
    std::uint64_t pressedAt = 0;  // on the input clock; 0 for a free place
    Uint32 time = 0;              // on the server's clock, 0 when unknown
};
std::array<KeyDown, 32> g_keysDown{};  // fixed: filled inside SDL's event filter

// The press of the key (pressedAt 0: not seen, or released since); forgets it
// when `release`.
KeyDown PressOf(SDL_Keycode key, bool release) {
    for (KeyDown& down : g_keysDown) {
        if (down.key == key && down.pressedAt != 0) {
            const KeyDown press = down;
            if (release) {
                down = KeyDown{};
            }
            return press;
        }
    }
    return KeyDown{};
}

KeyDown NotePress(SDL_Keycode key, Uint32 time) {
    PressOf(key, true);
    // The free place, or the oldest press: a key held that long lost its release.
    KeyDown* place = &g_keysDown[0];
    for (KeyDown& down : g_keysDown) {
        if (down.pressedAt < place->pressedAt) {
            place = &down;
        }
    }
    *place = KeyDown{key, NextInputTick(), time};
    return *place;
}

// Whether the key went down while the window was there.
bool PressedIn(const KeyDown& press, HWND hwnd) {
    auto found = Windows().find(hwnd);
    if (press.pressedAt == 0 || found == Windows().end()) {
        return press.pressedAt != 0;
    }
    const SdlWindow& sdl = found->second;
    if (press.time != 0 && sdl.openedTime != 0) {
        return static_cast<Sint32>(press.time - sdl.openedTime) >= 0;  // the clock wraps
    }
    return press.pressedAt > sdl.madeAt;
}

void QueueKey(Uint32 windowId, SDL_Keycode sym, bool down, bool repeat, Uint32 time) {
    const KeyDown press = down && !repeat ? NotePress(sym, time) : PressOf(sym, !down);
    WPARAM key = VirtualKeyOf(sym);
    if (key == 0) {
        return;
    }
    HWND target = WindowOf(windowId);
    if (target == nullptr) {
        target = KeyboardFocus();  // SDL knows no focus window; keep the last one
    }
    // Keys for a disabled owner go to its box, the active window on Windows.
    if (SdlWindow* box = ModalBoxOf(target)) {
        target = WindowOf(SDL_GetWindowID(box->window));
    }
    if (!PressedIn(press, target)) {
        return;  // a key that went down before this window was there
    }
    core::QueueInput(target, down ? WM_KEYDOWN : WM_KEYUP, key,
                     core::KeyLParam(key, !down || repeat, !down));
}

UINT ButtonMessage(Uint8 button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        case SDL_BUTTON_RIGHT:
            return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        case SDL_BUTTON_MIDDLE:
            return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        default:
            return 0;
    }
}

// A button at window-unit position (x, y) of the window with SDL's id.
void QueueButton(Uint32 windowId, Uint8 button, bool down, WPARAM state, int x, int y) {
    HWND target = WindowOf(windowId);
    if (down && ModalBoxOf(target) != nullptr) {
        g_clickedOwner = target;
    }
    if (const UINT message = ButtonMessage(button, down); message != 0) {
        core::QueueInput(target, message, state,
                         core::MouseLParam(ClientAt(target, x), ClientAt(target, y)));
    }
}

void QueueMotion(Uint32 windowId, WPARAM state, int x, int y) {
    HWND target = WindowOf(windowId);
    core::QueueMouseMove(target, state,
                         core::MouseLParam(ClientAt(target, x), ClientAt(target, y)));
}

}  // namespace

bool TakeInput(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (x11::TakesInput()) {
                return true;  // the layer reads the windows' input itself (TakeWindowInput)
            }
            break;
        default:
            break;
    }
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            NoteCursor(event.button.windowID, event.button.x, event.button.y);
            QueueButton(event.button.windowID, event.button.button,
                        event.type == SDL_MOUSEBUTTONDOWN, MouseKeyState(), event.button.x,
                        event.button.y);
            return true;
        case SDL_MOUSEMOTION:
            NoteCursor(event.motion.windowID, event.motion.x, event.motion.y);
            QueueMotion(event.motion.windowID, MouseKeyState(), event.motion.x, event.motion.y);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            QueueKey(event.key.windowID, event.key.keysym.sym, event.type == SDL_KEYDOWN,
                     event.key.repeat != 0, 0);
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                core::QueueInput(WindowOf(event.window.windowID), WM_CLOSE, 0, 0);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void TakeWindowInput(const x11::Input& input) {
    using Input = x11::Input;
    if (input.kind == Input::Kind::kKey) {
        QueueKey(input.windowId, input.key, input.down, input.repeat, input.time);
        return;
    }
    HWND target = WindowOf(input.windowId);
    core::SetCursorPosition(ClientAt(target, input.rootX), ClientAt(target, input.rootY));
    const WPARAM state = ((input.held & Input::kLeft) != 0 ? MK_LBUTTON : 0) |
                         ((input.held & Input::kMiddle) != 0 ? MK_MBUTTON : 0) |
                         ((input.held & Input::kRight) != 0 ? MK_RBUTTON : 0) |
                         ((input.held & Input::kShift) != 0 ? MK_SHIFT : 0) |
                         ((input.held & Input::kControl) != 0 ? MK_CONTROL : 0);
    if (input.kind == Input::Kind::kMotion) {
        QueueMotion(input.windowId, state, input.x, input.y);
        return;
    }
    // X's buttons 1, 2 and 3 are SDL's left, middle and right.
    const Uint8 button = input.button == 1   ? SDL_BUTTON_LEFT
                         : input.button == 2 ? SDL_BUTTON_MIDDLE
                         : input.button == 3 ? SDL_BUTTON_RIGHT
                                             : 0;
    QueueButton(input.windowId, button, input.down, state, input.x, input.y);
}

void RaiseClickedBoxes() {
    // Once for all the clicks read together, as each raise and focus costs
    // round trips to the server, during which Xlib queues whatever else has
    // come; without a window manager nobody else would raise the box.
    if (SdlWindow* box = ModalBoxOf(g_clickedOwner)) {
        SDL_RaiseWindow(box->window);
        SDL_SetWindowInputFocus(box->window);
    }
    g_clickedOwner = nullptr;
}

}  // namespace w32layer::backend::sdl2
