#include "backend/x11_events_sdl2.h"

#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <map>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#endif

namespace w32layer::backend::x11 {
namespace {

Uint32 g_eventType = 0;  // the watch's own SDL event type, 0 while not watching
EventTaker g_takeEvent = nullptr;
InputTaker g_takeInput = nullptr;

constexpr Sint32 kDestroyedCode = 1;  // the code of the watch's events

#if defined(SDL_VIDEO_DRIVER_X11)

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The functions used here, from the libraries SDL loaded; never loaded here.
struct Libraries {
    Bool (*queryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    KeySym (*keycodeToKeysym)(Display*, KeyCode, int, int) = nullptr;
    int (*putBackEvent)(Display*, XEvent*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*,
                          int) = nullptr;
    int (*ifEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
    WireToEvent (*setWireToEvent)(Display*, int, WireToEvent) = nullptr;
    Bool (*detectableAutoRepeat)(Display*, Bool, Bool*) = nullptr;
    // XInput 2, when SDL runs with it: only to take SDL's selections back.
    Status (*queryVersion)(Display*, int*, int*) = nullptr;
    int (*selectEvents)(Display*, Window, XIEventMask*, int) = nullptr;
};

// Null when libX11 is not loaded (SDL runs another driver).
const Libraries* X11Libraries() {
    static const Libraries* found = []() -> const Libraries* {
        static Libraries libraries;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* xi = dlopen("libXi.so.6", RTLD_NOW | RTLD_NOLOAD);
        const bool all = LookUp(x11, "XQueryExtension", libraries.queryExtension) &&
                         LookUp(x11, "XkbKeycodeToKeysym", libraries.keycodeToKeysym) &&
                         LookUp(x11, "XPutBackEvent", libraries.putBackEvent) &&
                         LookUp(x11, "XInternAtom", libraries.internAtom) &&
                         LookUp(x11, "XChangeProperty", libraries.changeProperty) &&
                         LookUp(x11, "XIfEvent", libraries.ifEvent) &&
                         LookUp(x11, "XESetWireToEvent", libraries.setWireToEvent) &&
                         LookUp(x11, "XkbSetDetectableAutoRepeat", libraries.detectableAutoRepeat);
        if (!LookUp(xi, "XIQueryVersion", libraries.queryVersion) ||
            !LookUp(xi, "XISelectEvents", libraries.selectEvents)) {
            libraries.queryVersion = nullptr;
            libraries.selectEvents = nullptr;
        }
        // Both stay loaded: SDL holds them until the process ends.
        for (void* library : {x11, xi}) {
            if (library != nullptr) {
                dlclose(library);
            }
        }
        return all ? &libraries : nullptr;
    }();
    return found;
}

struct Watched {
    Uint32 windowId = 0;
    bool destroyed = false;  // by another client
    Uint32 pressTime = 0;    // of the user's last press there
    bool pressTimeNew = false;
};

std::map<Window, Watched> g_windows;
Display* g_display = nullptr;  // the display whose input is taken
std::array<WireToEvent, LASTEvent> g_previous{};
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
    const Libraries* libraries = X11Libraries();
    for (int code = 0; code < static_cast<int>(g_keys.size()); ++code) {
        g_keys[static_cast<std::size_t>(code)] =
            code < 8
                ? SDLK_UNKNOWN
                : KeycodeOf(libraries->keycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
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
    auto found = g_windows.find(x.xany.window);
    if (found == g_windows.end() || found->second.destroyed || g_takeInput == nullptr) {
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

// Xlib's conversion of the windows' input: taken here, it never enters the
// queue. The display is locked: nothing here may make a request.
Bool Convert(Display* display, XEvent* event, xEvent* wire) {
    const int type = wire->u.u.type & 0x7f;
    const WireToEvent previous = g_previous[static_cast<std::size_t>(type)];
    if (previous == nullptr || !previous(display, event, wire)) {
        return False;
    }
    try {
        return Take(*event) ? False : True;
    } catch (...) {
        return True;  // short of memory: SDL has it, and the layer leaves it
    }
}

// The XInput 2 events SDL asks for on the window (pointer motion and touch)
// or, for the root window, for all the pointer's raw events, taken back: Xlib
// keeps each with data of its own in the queue, they would keep the core
// events from the window, and the game takes neither touch nor raw motion.
void TakeBackInput2(Display* display, Window window) {
    const Libraries* libraries = X11Libraries();
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (libraries->selectEvents == nullptr ||
        !libraries->queryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        return;
    }
    unsigned char none[XIMaskLen(XI_LASTEVENT)] = {};
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof none), none};
    libraries->selectEvents(display, window, &mask, 1);
}

void TakeInputOf(Display* display) {
    const Libraries* libraries = X11Libraries();
    g_display = display;
    g_previous.fill(nullptr);
    g_userTime = libraries->internAtom(display, "_NET_WM_USER_TIME", False);
    ReadKeys(display);
    g_keyDown.reset();
    Bool detectable = False;
    libraries->detectableAutoRepeat(display, True, &detectable);  // SDL asks for it too
    TakeBackInput2(display, DefaultRootWindow(display));
    for (int type : {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify, KeymapNotify,
                     MappingNotify}) {
        g_previous[static_cast<std::size_t>(type)] =
            libraries->setWireToEvent(display, type, Convert);
    }
}

// Turns an SDL_SYSWMEVENT into one of the watch's events in its place in the
// queue, or drops it; hands every other event to the backend. Runs inside
// SDL's pump.
int Filter(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) {
        return g_takeEvent(*event) ? 0 : 1;
    }
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const XEvent& x = msg->msg.x11.event;
    if (x.type == DestroyNotify && x.xdestroywindow.event == x.xdestroywindow.window) {
        auto found = g_windows.find(x.xdestroywindow.window);
        if (found == g_windows.end() || found->second.destroyed) {
            return 0;
        }
        found->second.destroyed = true;
        const Uint32 id = found->second.windowId;
        SDL_zerop(event);
        event->type = g_eventType;
        event->user.windowID = id;
        event->user.code = kDestroyedCode;
        return 1;
    }
    return 0;
}

#endif

}  // namespace

void StartWatching(EventTaker takeEvent, InputTaker takeInput) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const char* driver = SDL_GetCurrentVideoDriver();
    if (g_eventType != 0 || driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) {
        return;
    }
    g_eventType = type;
    g_takeEvent = takeEvent;
    g_takeInput = takeInput;
    SDL_SetEventFilter(Filter, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)takeEvent;
    (void)takeInput;
#endif
}

void StopWatching() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_eventType != 0) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        SDL_SetEventFilter(nullptr, nullptr);
    }
    // The hooks go with the display, which SDL_Quit closes.
    g_windows.clear();
    g_display = nullptr;
    g_previous.fill(nullptr);
    g_storeCount = 0;
    g_pumping = false;
    g_lastPress = 0;
#endif
    g_eventType = 0;
    g_takeEvent = nullptr;
    g_takeInput = nullptr;
}

void WatchWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    if (g_eventType == 0 || X11Libraries() == nullptr || !X11WindowOf(window, display, xwindow)) {
        return;
    }
    if (g_display != display) {
        TakeInputOf(display);
    }
    TakeBackInput2(display, xwindow);
    g_windows[xwindow] = Watched{SDL_GetWindowID(window)};
#else
    (void)window;
#endif
}

void ForgetWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    if (g_eventType == 0 || !X11WindowOf(window, display, xwindow)) {
        return;
    }
    auto found = g_windows.find(xwindow);
    if (found == g_windows.end()) {
        return;
    }
    // SDL hides a window before destroying it and, when the server still
    // calls it mapped (for a window that is gone, an unanswered question),
    // waits for its UnmapNotify, which a destroyed window never sends. One
    // waits in the queue for it; SDL ignores it otherwise.
    const Libraries* libraries = X11Libraries();
    if (found->second.destroyed && libraries != nullptr) {
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.send_event = True;
        unmap.xunmap.display = display;
        unmap.xunmap.event = xwindow;
        unmap.xunmap.window = xwindow;
        libraries->putBackEvent(display, &unmap);
    }
    g_windows.erase(found);
#else
    (void)window;
#endif
}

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
        auto found = g_windows.find(stored.window);
        if (found != g_windows.end() && !found->second.destroyed) {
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
    for (auto& [window, watched] : g_windows) {
        if (watched.pressTimeNew && !watched.destroyed) {
            watched.pressTimeNew = false;
            const long time = watched.pressTime;  // format 32 travels as long
            X11Libraries()->changeProperty(g_display, window, g_userTime, XA_CARDINAL, 32,
                                           PropModeReplace,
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

bool Decode(const SDL_Event& event, WatchedEvent& out) {
    if (g_eventType == 0 || event.type != g_eventType) {
        return false;
    }
    out = WatchedEvent{};
    out.windowId = event.user.windowID;
    out.kind = WatchedEvent::Kind::kDestroyed;
    return true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

struct Notice {
    Window window;
    Atom atom;
};

Bool IsNotice(Display*, XEvent* event, XPointer arg) {
    const auto* notice = reinterpret_cast<const Notice*>(arg);
    return event->type == PropertyNotify && event->xproperty.window == notice->window &&
           event->xproperty.atom == notice->atom;
}

}  // namespace
#endif

bool ServerTime(SDL_Window* window, Uint32& time) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    const Libraries* libraries = X11Libraries();
    if (libraries == nullptr || !X11WindowOf(window, display, xwindow)) {
        return false;
    }
    // A change of nothing still has its notice, stamped with the server's time
    // (SDL's windows take property notices).
    Notice notice{xwindow, libraries->internAtom(display, "_W32LAYER_TIMESTAMP", False)};
    libraries->changeProperty(display, xwindow, notice.atom, XA_INTEGER, 8, PropModeAppend, nullptr,
                              0);
    XEvent event;
    libraries->ifEvent(display, &event, IsNotice, reinterpret_cast<XPointer>(&notice));
    time = static_cast<Uint32>(event.xproperty.time);
    return true;
#else
    (void)window;
    time = 0;
    return false;
#endif
}

}  // namespace w32layer::backend::x11
