#include "backend/x11_events_sdl2.h"

#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <map>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#endif

namespace w32layer::backend::x11 {
namespace {

Uint32 g_eventType = 0;  // the watch's own SDL event type, 0 while not watching
InputTaker g_take = nullptr;

// Codes of the watch's events: the kind, and for keys the press and repeat.
constexpr Sint32 kKindMask = 3;
constexpr Sint32 kDestroyedCode = 1;
constexpr Sint32 kKeyCode = 2;
constexpr Sint32 kDownFlag = 4;
constexpr Sint32 kRepeatFlag = 8;

#if defined(SDL_VIDEO_DRIVER_X11)

// The functions used here, from the libraries SDL loaded; never loaded here.
struct Libraries {
    Bool (*queryExtension)(Display*, const char*, int*, int*, int*) = nullptr;
    Status (*getWindowAttributes)(Display*, Window, XWindowAttributes*) = nullptr;
    int (*selectInput)(Display*, Window, long) = nullptr;
    KeySym (*keycodeToKeysym)(Display*, KeyCode, int, int) = nullptr;
    int (*free)(void*) = nullptr;
    int (*putBackEvent)(Display*, XEvent*) = nullptr;
    Status (*queryVersion)(Display*, int*, int*) = nullptr;
    int (*selectEvents)(Display*, Window, XIEventMask*, int) = nullptr;
    XIEventMask* (*getSelectedEvents)(Display*, Window, int*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*,
                          int) = nullptr;
    int (*ifEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer) = nullptr;
};

// Null when SDL runs without XInput 2: SDL then keeps the keys.
const Libraries* KeyLibraries() {
    static const Libraries* found = []() -> const Libraries* {
        static Libraries libraries;
        void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* xi = dlopen("libXi.so.6", RTLD_NOW | RTLD_NOLOAD);
        LookUp(x11, "XQueryExtension", libraries.queryExtension);
        LookUp(x11, "XGetWindowAttributes", libraries.getWindowAttributes);
        LookUp(x11, "XSelectInput", libraries.selectInput);
        LookUp(x11, "XkbKeycodeToKeysym", libraries.keycodeToKeysym);
        LookUp(x11, "XFree", libraries.free);
        LookUp(x11, "XPutBackEvent", libraries.putBackEvent);
        LookUp(xi, "XIQueryVersion", libraries.queryVersion);
        LookUp(xi, "XISelectEvents", libraries.selectEvents);
        LookUp(xi, "XIGetSelectedEvents", libraries.getSelectedEvents);
        LookUp(x11, "XInternAtom", libraries.internAtom);
        LookUp(x11, "XChangeProperty", libraries.changeProperty);
        LookUp(x11, "XIfEvent", libraries.ifEvent);
        // Both stay loaded: SDL holds them until the process ends.
        for (void* library : {x11, xi}) {
            if (library != nullptr) {
                dlclose(library);
            }
        }
        const bool all = libraries.queryExtension && libraries.getWindowAttributes &&
                         libraries.selectInput && libraries.keycodeToKeysym && libraries.free &&
                         libraries.putBackEvent && libraries.queryVersion &&
                         libraries.selectEvents && libraries.getSelectedEvents &&
                         libraries.internAtom && libraries.changeProperty && libraries.ifEvent;
        return all ? &libraries : nullptr;
    }();
    return found;
}

struct Watched {
    Uint32 windowId = 0;
    bool keys = false;       // takes its keys as XI2 events
    bool destroyed = false;  // by another client
};

std::map<Window, Watched> g_windows;
Display* g_display = nullptr;
int g_inputOpcode = -1;  // XInputExtension's major opcode, -1 without XI2
SDL_Keymod g_modifiers = KMOD_NONE;
Uint32 g_coreKeyTime = 0;  // of the core key event SDL is handling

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

// SDL no longer sees the modifier keys; keep its modifier state, which mouse
// messages read, as they leave it.
void NoteModifier(SDL_Keycode key, bool down) {
    SDL_Keymod mod = KMOD_NONE;
    switch (key) {
        case SDLK_LSHIFT:
            mod = KMOD_LSHIFT;
            break;
        case SDLK_RSHIFT:
            mod = KMOD_RSHIFT;
            break;
        case SDLK_LCTRL:
            mod = KMOD_LCTRL;
            break;
        case SDLK_RCTRL:
            mod = KMOD_RCTRL;
            break;
        case SDLK_LALT:
            mod = KMOD_LALT;
            break;
        case SDLK_RALT:
            mod = KMOD_RALT;
            break;
        default:
            return;
    }
    g_modifiers = static_cast<SDL_Keymod>(down ? (g_modifiers | mod) : (g_modifiers & ~mod));
    SDL_SetModState(g_modifiers);
}

// Turns an SDL_SYSWMEVENT into one of the watch's events in its place in the
// queue, or drops it. Runs inside SDL's pump, with the XI2 event's data valid.
int Filter(void*, SDL_Event* event) {
    if (event->type != SDL_SYSWMEVENT) {
        return g_take(*event) ? 0 : 1;
    }
    const SDL_SysWMmsg* msg = event->syswm.msg;
    if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const XEvent& x = msg->msg.x11.event;
    if (x.type == KeyPress || x.type == KeyRelease) {
        g_coreKeyTime = static_cast<Uint32>(x.xkey.time);  // SDL's own key event comes next
        return 0;
    }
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
    if (x.type != GenericEvent || x.xcookie.extension != g_inputOpcode ||
        x.xcookie.data == nullptr ||
        (x.xcookie.evtype != XI_KeyPress && x.xcookie.evtype != XI_KeyRelease)) {
        return 0;
    }
    const auto* key = static_cast<const XIDeviceEvent*>(x.xcookie.data);
    auto found = g_windows.find(key->event);
    const Libraries* libraries = KeyLibraries();
    if (found == g_windows.end() || libraries == nullptr) {
        return 0;
    }
    const bool down = x.xcookie.evtype == XI_KeyPress;
    const SDL_Keycode keycode = KeycodeOf(
        libraries->keycodeToKeysym(key->display, static_cast<KeyCode>(key->detail), 0, 0));
    NoteModifier(keycode, down);
    const Uint32 id = found->second.windowId;
    SDL_zerop(event);
    event->type = g_eventType;
    event->user.windowID = id;
    event->user.code =
        kKeyCode | (down ? kDownFlag : 0) | ((key->flags & XIKeyRepeat) != 0 ? kRepeatFlag : 0);
    event->user.data1 = reinterpret_cast<void*>(static_cast<std::intptr_t>(keycode));
    event->user.data2 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(key->time));
    return g_take(*event) ? 0 : 1;
}

// Whether the server has XInput 2 for this display; the opcode once it is known.
bool HasInput2(Display* display) {
    if (g_display == display) {
        return g_inputOpcode >= 0;
    }
    g_display = display;
    g_inputOpcode = -1;
    const Libraries* libraries = KeyLibraries();
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (libraries == nullptr ||
        !libraries->queryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) {
        return false;
    }
    int major = 2, minor = 2;  // what SDL announces; the server answers with what it has
    if (libraries->queryVersion(display, &major, &minor) != Success || major < 2) {
        return false;
    }
    g_inputOpcode = opcode;
    return true;
}

// The window's keys as XI2 events, beside whatever SDL selected itself, and
// no core key events for SDL.
bool TakeKeys(Display* display, Window window) {
    const Libraries* libraries = KeyLibraries();
    if (!HasInput2(display)) {
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    int count = 0;
    if (XIEventMask* selected = libraries->getSelectedEvents(display, window, &count)) {
        for (int i = 0; i < count; ++i) {
            if (selected[i].deviceid != XIAllMasterDevices) {
                continue;
            }
            for (int b = 0; b < selected[i].mask_len && b < static_cast<int>(sizeof bits); ++b) {
                bits[b] |= selected[i].mask[b];
            }
        }
        libraries->free(selected);
    }
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XWindowAttributes attributes{};
    if (libraries->getWindowAttributes(display, window, &attributes) == 0) {
        return false;
    }
    libraries->selectEvents(display, window, &mask, 1);
    libraries->selectInput(display, window,
                           attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
    return true;
}

#endif

}  // namespace

void StartWatching(InputTaker take) {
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
    g_take = take;
    SDL_SetEventFilter(Filter, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)take;
#endif
}

void StopWatching() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_eventType != 0) {
        SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
        SDL_SetEventFilter(nullptr, nullptr);
    }
    g_windows.clear();
    g_display = nullptr;
    g_inputOpcode = -1;
    g_modifiers = KMOD_NONE;
#endif
    g_eventType = 0;
    g_take = nullptr;
}

void WatchWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    if (g_eventType == 0 || !X11WindowOf(window, display, xwindow)) {
        return;
    }
    g_windows[xwindow] = Watched{SDL_GetWindowID(window), TakeKeys(display, xwindow)};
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
    const Libraries* libraries = KeyLibraries();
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

bool Decode(const SDL_Event& event, WatchedEvent& out) {
    if (g_eventType == 0 || event.type != g_eventType) {
        return false;
    }
    out = WatchedEvent{};
    out.windowId = event.user.windowID;
    if ((event.user.code & kKindMask) == kDestroyedCode) {
        out.kind = WatchedEvent::Kind::kDestroyed;
        return true;
    }
    out.kind = WatchedEvent::Kind::kKey;
    out.key = static_cast<SDL_Keycode>(reinterpret_cast<std::intptr_t>(event.user.data1));
    out.down = (event.user.code & kDownFlag) != 0;
    out.repeat = (event.user.code & kRepeatFlag) != 0;
    out.time = static_cast<Uint32>(reinterpret_cast<std::uintptr_t>(event.user.data2));
    return true;
}

Uint32 TakeCoreKeyTime() {
    const Uint32 time = g_coreKeyTime;
    g_coreKeyTime = 0;
    return time;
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
    const Libraries* libraries = KeyLibraries();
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
