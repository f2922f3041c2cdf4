/*
 * Works directly on the X windows under SDL's windows: reads and writes the properties a window
 * manager looks at, and sends it requests through the root window. Each exported function first
 * calls Find for the display and window id, and does nothing (or returns false) when Find fails.
 * All of them share one table of libX11 functions, filled on first use and unchanged afterwards. A
 * request is only issued here; none of these functions waits to learn whether the window manager
 * granted it.
 */
#include "backend/x11_window_hints_sdl2.h"

#include "backend/x11_events_sdl2.h"
#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

#include <dlfcn.h>

namespace w32layer::backend::x11 {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The libX11 functions used here, from the library SDL has loaded.
struct Xlib {
    // LookUp casts whatever dlsym returns to the type of the member, so the compiler cannot check
    // these signatures: each must match Xlib's declaration exactly.
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*,
                          int) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    Status (*getNormalHints)(Display*, Window, XSizeHints*, long*) = nullptr;
    void (*setNormalHints)(Display*, Window, XSizeHints*) = nullptr;
    Status (*sendEvent)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*raiseWindow)(Display*, Window) = nullptr;
    Window (*defaultRoot)(Display*) = nullptr;
    int (*mapRaised)(Display*, Window) = nullptr;
    Status (*getClassHint)(Display*, Window, XClassHint*) = nullptr;
    int (*setClassHint)(Display*, Window, XClassHint*) = nullptr;
    bool loaded = false;
};

// The table is filled once, by the first call, and an empty one is kept too. That call must
// therefore come after SDL has loaded libX11, or Find fails for the rest of the run.
const Xlib& Library() {
    static const Xlib xlib = [] {
        Xlib found;
        // RTLD_NOLOAD gives a handle only for a library that is already loaded, but still adds a
        // reference, which the dlclose below gives back.
        void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr) {
            return found;  // SDL runs another driver
        }
        LookUp(handle, "XInternAtom", found.internAtom);
        LookUp(handle, "XChangeProperty", found.changeProperty);
        LookUp(handle, "XGetWindowProperty", found.getWindowProperty);
        LookUp(handle, "XFree", found.free);
        LookUp(handle, "XGetWMNormalHints", found.getNormalHints);
        LookUp(handle, "XSetWMNormalHints", found.setNormalHints);
        LookUp(handle, "XSendEvent", found.sendEvent);
        LookUp(handle, "XRaiseWindow", found.raiseWindow);
        LookUp(handle, "XDefaultRootWindow", found.defaultRoot);
        LookUp(handle, "XMapRaised", found.mapRaised);
        LookUp(handle, "XGetClassHint", found.getClassHint);
        LookUp(handle, "XSetClassHint", found.setClassHint);
        dlclose(handle);  // still loaded: SDL holds it
        // All or nothing: one missing name leaves loaded false and Find fails, so code past a
        // successful Find may call any member without a null check.
        found.loaded = found.internAtom && found.changeProperty && found.getWindowProperty &&
                       found.free && found.getNormalHints && found.setNormalHints &&
                       found.sendEvent && found.raiseWindow && found.defaultRoot &&
                       found.mapRaised && found.getClassHint && found.setClassHint;
        return found;
    }();
    return xlib;
}

// display and id are written only on success; callers must not use them after false.
bool Find(SDL_Window* window, Display*& display, Window& id) {
    return Library().loaded && X11WindowOf(window, display, id);
}

// The ICCCM state a window manager gave the window (WM_STATE), WithdrawnState
// when it gave none.
long ManagedState(Display* display, Window id) {
    const Xlib& xlib = Library();
    const Atom wmState = xlib.internAtom(display, "WM_STATE", False);
    long state = WithdrawnState;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // A property that is absent still gives Success, with a null value and no type; the state then
    // stays WithdrawnState.
    if (xlib.getWindowProperty(display, id, wmState, 0, 2, False, wmState, &type, &format, &count,
                               &after, &value) == Success &&
        value != nullptr) {
        if (type == wmState && format == 32 && count >= 1) {
            // Xlib hands out format 32 items as an array of long, also where long has 64 bits, so
            // reading them as 32-bit integers would be wrong.
            state = *reinterpret_cast<long*>(value);
        }
        xlib.free(value);
    }
    return state;
}

#endif

}  // namespace

void LeavePlacementToWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (!Find(window, display, id)) {
        return;
    }
    const Xlib& xlib = Library();
    XSizeHints hints{};
    long supplied = 0;
    // Zero means the window has no size hints, and so no position flag to clear.
    if (xlib.getNormalHints(display, id, &hints, &supplied) == 0) {
        return;
    }
    // Either flag tells the window manager to honour the position in the hints. The property is
    // replaced as a whole, so the other hints, such as size limits, are read first and written
    // back.
    hints.flags &= ~(USPosition | PPosition);
    xlib.setNormalHints(display, id, &hints);
#else
    (void)window;
#endif
}

void SetIcon(SDL_Window* window, const std::vector<IconPicture>& pictures) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    // An empty list leaves the present icon as it is.
    if (pictures.empty() || !Find(window, display, id)) {
        return;
    }
    // Width, height, then the pixels, for each picture; format 32 travels as long.
    std::vector<long> data;
    for (const IconPicture& picture : pictures) {
        // Pictures are square, so argb must hold size * size pixels. One of size 16 adds 2 + 256 =
        // 258 items, and a second of size 32 another 1026, 1284 in all.
        data.push_back(picture.size);
        data.push_back(picture.size);
        data.insert(data.end(), picture.argb.begin(), picture.argb.end());
    }
    const Xlib& xlib = Library();
    // The length counts items, not bytes. Xlib copies them before it returns, so data may go out
    // of scope.
    xlib.changeProperty(display, id, xlib.internAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size()));
#else
    (void)window;
    (void)pictures;
#endif
}

// Both windows must still exist, since the box's time is read and its id sent. True means the
// request was sent, not that the owner became active.
bool ActivateAfterBox(SDL_Window* owner, SDL_Window* box) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window ownerId = 0, boxId = 0;
    if (!Find(owner, display, ownerId) || !Find(box, display, boxId)) {
        return false;
    }
    const Xlib& xlib = Library();
    const Atom userTime = xlib.internAtom(display, "_NET_WM_USER_TIME", False);
    long time = 0;  // CurrentTime, when the box never had input
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    if (xlib.getWindowProperty(display, boxId, userTime, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &value) == Success &&
        value != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            time = *reinterpret_cast<long*>(value);
        }
        xlib.free(value);
    }
    // The layer's own record when it is newer (the clock wraps).
    const Uint32 pressed = LastPressTime();
    // The signed difference orders times across the 32-bit wrap: pressed = 5 against time =
    // 0xFFFFFFF0 gives 21, so pressed is newer. Zero means unknown on either side and is tested
    // apart.
    if (pressed != 0 &&
        (time == 0 || static_cast<Sint32>(pressed - static_cast<Uint32>(time)) > 0)) {
        time = pressed;
    }
    // An unknown time is not written, as a zero in this property asks not to be given the focus on
    // mapping.
    if (time != 0) {
        // The owner's own record of the user's last input, which window managers compare.
        xlib.changeProperty(display, ownerId, userTime, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&time), 1);
    }
    xlib.raiseWindow(display, ownerId);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ownerId;
    event.xclient.message_type = xlib.internAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // the source: an application
    event.xclient.data.l[1] = time;
    event.xclient.data.l[2] = static_cast<long>(boxId);  // the window active until now
    // Window managers listen on the root window with these masks; the message names the owner in
    // its window field.
    xlib.sendEvent(display, xlib.defaultRoot(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return true;
#else
    (void)owner;
    (void)box;
    return false;
#endif
}

void NameClass(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(WIN32_LAYER_WM_CLASS)
    Display* display = nullptr;
    Window id = 0;
    if (!Find(window, display, id)) {
        return;
    }
    const Xlib& xlib = Library();
    XClassHint given{};
    // On failure no strings were allocated, so there is nothing to free.
    if (xlib.getClassHint(display, id, &given) == 0) {
        return;
    }
    // SDL gives both parts the program's name; the instance keeps it.
    char klass[] = WIN32_LAYER_WM_CLASS;
    // res_name is borrowed from given, so it may be freed only after setClassHint has copied it to
    // the server. klass is a local array and is never freed.
    XClassHint named{given.res_name, klass};
    xlib.setClassHint(display, id, &named);
    xlib.free(given.res_name);
    xlib.free(given.res_class);
#else
    (void)window;
#endif
}

bool MapAgain(SDL_Window* window, bool modal) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (!Find(window, display, id)) {
        return false;
    }
    const Xlib& xlib = Library();
    // The state property is the client's to write only while the window is withdrawn; once it is
    // managed, changes go by message to the root window.
    if (ManagedState(display, id) == WithdrawnState) {
        Atom states[3] = {xlib.internAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                          xlib.internAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
                          xlib.internAtom(display, "_NET_WM_STATE_MODAL", False)};
        // Modal stands last in the array, so a count of 2 leaves it out. Replacing drops any other
        // state the list held.
        xlib.changeProperty(display, id, xlib.internAtom(display, "_NET_WM_STATE", False), XA_ATOM,
                            32, PropModeReplace, reinterpret_cast<const unsigned char*>(states),
                            modal ? 3 : 2);
    }
    // Must follow the property write, because a window manager reads the initial states when the
    // window is mapped.
    xlib.mapRaised(display, id);
    if (modal) {
        // The window manager may withdraw the box only after the property was
        // written, and clear it then: asked again once it manages the box anew.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = xlib.internAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
        event.xclient.data.l[1] =
            static_cast<long>(xlib.internAtom(display, "_NET_WM_STATE_MODAL", False));
        event.xclient.data.l[3] = 1;  // the source: an application
        xlib.sendEvent(display, xlib.defaultRoot(display), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    return true;
#else
    (void)window;
    (void)modal;
    return false;
#endif
}

}  // namespace w32layer::backend::x11
