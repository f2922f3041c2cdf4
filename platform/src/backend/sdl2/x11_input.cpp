#include "backend/sdl2/x11_input.h"

#include "backend/sdl2/x11_wire_hook.h"

#include <array>
#include <bitset>
#include <cstddef>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/keysym.h>
#endif

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

Display* g_display = nullptr;  // the display whose input is taken
InputTaker g_takeInput = nullptr;
Atom g_userTime = None;
Uint32 g_lastPress = 0;

// The keys by X keycode, as the layer names them; read outside Xlib's
// conversion, where no request may be made.
std::array<SDL_Keycode, 256> g_keys{};
bool g_keysStale = true;
std::bitset<256> g_keyDown;  // as the layer saw them go down and up

// Input read outside a pump, in order, until the next one; a motion replaces
// one just before it, and beyond the bound the oldest goes.
struct Stored {
    Window window = 0;
    Input input;
};
constexpr std::size_t kStoreSize = 4096;
std::array<Stored, kStoreSize> g_store{};
std::size_t g_storeFirst = 0;
std::size_t g_storeCount = 0;
bool g_pumping = false;
unsigned long g_taken = 0;

// X keysyms of the keys the layer names, as SDL keycodes (which the backend
// turns into virtual keys). Letters and digits are the same in both.
SDL_Keycode KeycodeOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) {
        return static_cast<SDL_Keycode>(SDLK_a + (sym - XK_a));
    }
    if (sym >= XK_0 && sym <= XK_9) {
        return static_cast<SDL_Keycode>(SDLK_0 + (sym - XK_0));
    }
    if (sym >= XK_F1 && sym <= XK_F12) {
        return static_cast<SDL_Keycode>(SDLK_F1 + (sym - XK_F1));
    }
    struct Pair {
        KeySym sym;
        SDL_Keycode key;
    };
    static constexpr Pair kKeys[] = {
        {XK_Escape, SDLK_ESCAPE},
        {XK_Return, SDLK_RETURN},
        {XK_KP_Enter, SDLK_KP_ENTER},
        {XK_space, SDLK_SPACE},
        {XK_BackSpace, SDLK_BACKSPACE},
        {XK_Tab, SDLK_TAB},
        {XK_Shift_L, SDLK_LSHIFT},
        {XK_Shift_R, SDLK_RSHIFT},
        {XK_Control_L, SDLK_LCTRL},
        {XK_Control_R, SDLK_RCTRL},
        {XK_Alt_L, SDLK_LALT},
        {XK_Alt_R, SDLK_RALT},
        {XK_Pause, SDLK_PAUSE},
        {XK_Caps_Lock, SDLK_CAPSLOCK},
        {XK_Prior, SDLK_PAGEUP},
        {XK_Next, SDLK_PAGEDOWN},
        {XK_End, SDLK_END},
        {XK_Home, SDLK_HOME},
        {XK_Left, SDLK_LEFT},
        {XK_Up, SDLK_UP},
        {XK_Right, SDLK_RIGHT},
        {XK_Down, SDLK_DOWN},
        {XK_Insert, SDLK_INSERT},
        {XK_Delete, SDLK_DELETE},
    };
    for (const Pair& pair : kKeys) {
        if (pair.sym == sym) {
            return pair.key;
        }
    }
    return SDLK_UNKNOWN;
}

void ReadKeys(Display* display) {
    const XlibCalls& xlib = *Xlib();
    for (int code = 0; code < static_cast<int>(g_keys.size()); ++code) {
        g_keys[static_cast<std::size_t>(code)] =
            code < 8
                ? SDLK_UNKNOWN
                : KeycodeOf(xlib.XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
    }
    g_keysStale = false;
}

void Store(Window window, const Input& input) {
    if (g_storeCount > 0 && input.kind == Input::Kind::kMotion) {
        Stored& last = g_store[(g_storeFirst + g_storeCount - 1) % kStoreSize];
        if (last.window == window && last.input.kind == Input::Kind::kMotion) {
            last.input = input;
            return;
        }
    }
    if (g_storeCount == kStoreSize) {
        g_storeFirst = (g_storeFirst + 1) % kStoreSize;
        --g_storeCount;
    }
    g_store[(g_storeFirst + g_storeCount) % kStoreSize] = Stored{window, input};
    ++g_storeCount;
}

unsigned ButtonMask(unsigned button) {
    return button >= 1 && button <= 5 ? Button1Mask << (button - 1) : 0;
}

unsigned Held(unsigned state) {
    return ((state & Button1Mask) != 0 ? Input::kLeft : 0) |
           ((state & Button2Mask) != 0 ? Input::kMiddle : 0) |
           ((state & Button3Mask) != 0 ? Input::kRight : 0) |
           ((state & ShiftMask) != 0 ? Input::kShift : 0) |
           ((state & ControlMask) != 0 ? Input::kControl : 0);
}

// Turns a key, button or motion of a layer window into Input for the backend;
// false for any other event, which goes on into Xlib's queue. Notes, in their
// place among the keys, what the keyboard's state and mapping notices say.
bool Take(const XEvent& x) {
    if (x.type == KeymapNotify) {
        // The keys down as a window of the layer gets the focus (a release may
        // have gone to another window meanwhile): their repeats are repeats
        // of presses made elsewhere.
        for (std::size_t code = 0; code < g_keyDown.size(); ++code) {
            g_keyDown[code] = (x.xkeymap.key_vector[code / 8] & (1 << (code % 8))) != 0;
        }
        return false;
    }
    if (x.type == MappingNotify) {
        g_keysStale = true;  // read again before the next pump
        return false;
    }
    auto found = WatchedWindows().find(x.xany.window);
    if (found == WatchedWindows().end() || found->second.destroyed || g_takeInput == nullptr) {
        return false;
    }
    Watched& watched = found->second;
    Input input;
    input.windowId = watched.windowId;
    Uint32 pressTime = 0;
    switch (x.type) {
        case KeyPress:
        case KeyRelease: {
            const unsigned code = x.xkey.keycode & 0xFF;
            input.kind = Input::Kind::kKey;
            input.key = g_keys[code];
            input.down = x.type == KeyPress;
            input.repeat = input.down && g_keyDown[code];
            g_keyDown[code] = input.down;
            input.time = static_cast<Uint32>(x.xkey.time);
            pressTime = input.down ? input.time : 0;
            break;
        }
        case ButtonPress:
        case ButtonRelease:
            input.kind = Input::Kind::kButton;
            input.down = x.type == ButtonPress;
            input.button = static_cast<int>(x.xbutton.button);
            input.x = x.xbutton.x;
            input.y = x.xbutton.y;
            input.rootX = x.xbutton.x_root;
            input.rootY = x.xbutton.y_root;
            // X gives the state before the event; a Win32 message carries it after.
            input.held = Held(input.down ? x.xbutton.state | ButtonMask(x.xbutton.button)
                                         : x.xbutton.state & ~ButtonMask(x.xbutton.button));
            input.time = static_cast<Uint32>(x.xbutton.time);
            pressTime = input.down ? input.time : 0;
            break;
        case MotionNotify:
            input.kind = Input::Kind::kMotion;
            input.x = x.xmotion.x;
            input.y = x.xmotion.y;
            input.rootX = x.xmotion.x_root;
            input.rootY = x.xmotion.y_root;
            input.held = Held(x.xmotion.state);
            input.time = static_cast<Uint32>(x.xmotion.time);
            break;
        default:
            return false;
    }
    if (pressTime != 0) {
        watched.pressTime = pressTime;
        watched.pressTimeNew = true;
        g_lastPress = pressTime;
    }
    ++g_taken;
    if (g_pumping) {
        g_takeInput(input);
    } else {
        Store(x.xany.window, input);
    }
    return true;
}

}  // namespace

// The XInput 2 events SDL asks for on the window (pointer motion and touch)
// or, for the root window, for all the pointer's raw events, taken back: Xlib
// keeps each with data of its own in the queue, they would keep the core
// events from the window, and the game takes neither touch nor raw motion.
void TakeBackInput2(Display* display, Window window) {
    const XInput2Calls* xi = XInput2();
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (xi == nullptr ||
        !Xlib()->XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        return;
    }
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof none), none};
    xi->XISelectEvents(display, window, &mask, 1);
}

void TakeInputOf(Display* display, InputTaker takeInput) {
    const XlibCalls& xlib = *Xlib();
    g_display = display;
    g_takeInput = takeInput;
    g_userTime = xlib.XInternAtom(display, "_NET_WM_USER_TIME", False);
    ReadKeys(display);
    g_keyDown.reset();
    Bool detectable = False;
    xlib.XkbSetDetectableAutoRepeat(display, True, &detectable);  // SDL asks for it too
    TakeBackInput2(display, DefaultRootWindow(display));
    static constexpr int kTypes[] = {KeyPress,     KeyRelease,   ButtonPress,  ButtonRelease,
                                     MotionNotify, KeymapNotify, MappingNotify};
    HookWire(display, WireJob::kTakeInput, kTypes);
}

void StopTakingInput() {
    UnhookWire(WireJob::kTakeInput);
    g_display = nullptr;
    g_takeInput = nullptr;
    g_storeCount = 0;
    g_pumping = false;
    g_lastPress = 0;
}

bool TakenAsInput(const XEvent& event) {
    try {
        return Take(event);
    } catch (...) {
        return false;  // short of memory: SDL has it, and the layer leaves it
    }
}

#endif

bool TakesInput() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_display != nullptr;
#else
    return false;
#endif
}

void BeginPump() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_display == nullptr) {
        return;
    }
    if (g_keysStale) {
        ReadKeys(g_display);
    }
    while (g_storeCount > 0) {
        const Stored stored = g_store[g_storeFirst];
        g_storeFirst = (g_storeFirst + 1) % kStoreSize;
        --g_storeCount;
        auto found = WatchedWindows().find(stored.window);
        if (found != WatchedWindows().end() && !found->second.destroyed) {
            g_takeInput(stored.input);
        }
    }
    g_pumping = true;
#endif
}

void EndPump() {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_pumping = false;
    if (g_display == nullptr) {
        return;
    }
    for (auto& [window, watched] : WatchedWindows()) {
        if (watched.pressTimeNew && !watched.destroyed) {
            watched.pressTimeNew = false;
            const long time = watched.pressTime;  // format 32 travels as long
            Xlib()->XChangeProperty(g_display, window, g_userTime, XA_CARDINAL, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&time), 1);
        }
    }
#endif
}

bool InputWaiting() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_storeCount > 0;
#else
    return false;
#endif
}

unsigned long InputTaken() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_taken;
#else
    return 0;
#endif
}

Uint32 LastPressTime() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_lastPress;
#else
    return 0;
#endif
}

}  // namespace w32layer::backend::x11
