#include "backend/sdl2/x11_events.h"

#include "backend/sdl2/x11_input.h"
#include "backend/sdl2/x11_library.h"

#include <cstring>
#include <map>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace w32layer::backend::x11 {
namespace {

Uint32 g_eventType = 0;  // the watch's own SDL event type, 0 while not watching
EventTaker g_takeEvent = nullptr;
InputTaker g_takeInput = nullptr;  // handed on with the first window watched

constexpr Sint32 kDestroyedCode = 1;  // the code of the watch's events

#if defined(SDL_VIDEO_DRIVER_X11)

std::map<Window, Watched> g_windows;
Display* g_display = nullptr;  // the display whose windows are watched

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

#if defined(SDL_VIDEO_DRIVER_X11)
std::map<Window, Watched>& WatchedWindows() {
    return g_windows;
}
#endif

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
    StopTakingInput();
#endif
    g_eventType = 0;
    g_takeEvent = nullptr;
    g_takeInput = nullptr;
}

void WatchWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window xwindow = 0;
    if (g_eventType == 0 || Xlib() == nullptr || !X11WindowOf(window, display, xwindow)) {
        return;
    }
    if (g_display != display) {
        g_display = display;
        TakeInputOf(display, g_takeInput);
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
    if (found->second.destroyed) {
        XEvent unmap{};
        unmap.xunmap.type = UnmapNotify;
        unmap.xunmap.send_event = True;
        unmap.xunmap.display = display;
        unmap.xunmap.event = xwindow;
        unmap.xunmap.window = xwindow;
        Xlib()->XPutBackEvent(display, &unmap);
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
    const XlibCalls* xlib = Xlib();
    if (xlib == nullptr || !X11WindowOf(window, display, xwindow)) {
        return false;
    }
    // A change of nothing still has its notice, stamped with the server's time
    // (SDL's windows take property notices).
    Notice notice{xwindow, xlib->XInternAtom(display, "_W32LAYER_TIMESTAMP", False)};
    xlib->XChangeProperty(display, xwindow, notice.atom, XA_INTEGER, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    xlib->XIfEvent(display, &event, IsNotice, reinterpret_cast<XPointer>(&notice));
    time = static_cast<Uint32>(event.xproperty.time);
    return true;
#else
    (void)window;
    time = 0;
    return false;
#endif
}

}  // namespace w32layer::backend::x11
