/*
 * Reads and writes window properties through libX11 on the display and window that SDL made, and
 * sends requests to the window manager as client messages to the root window. Each public function
 * starts with Find and changes nothing when it fails. Property data of format 32 passes through
 * Xlib as arrays of long, even where a long has 64 bits, so the buffers here are long or Atom. No
 * state is kept between calls.
 */
#include "backend/sdl2/x11_window_hints.h"

#include "backend/sdl2/x11_events.h"
#include "backend/sdl2/x11_library.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

namespace w32layer::backend::x11 {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// Tests Xlib() for the callers, which dereference it without a test of their own once this has
// returned true.
bool Find(SDL_Window* window, Display*& display, Window& id) {
    return Xlib() != nullptr && X11WindowOf(window, display, id);
}

// The ICCCM state a window manager gave the window (WM_STATE), WithdrawnState
// when it gave none.
long ManagedState(Display* display, Window id) {
    const XlibCalls& xlib = *Xlib();
    const Atom wmState = xlib.XInternAtom(display, "WM_STATE", False);
    long state = WithdrawnState;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    // The length 2 counts 32-bit units: the state and the icon window. A window without the
    // property also gives Success, but with no value, so the state stays WithdrawnState.
    if (xlib.XGetWindowProperty(display, id, wmState, 0, 2, False, wmState, &type, &format, &count,
                                &after, &value) == Success &&
        value != nullptr) {
        if (type == wmState && format == 32 && count >= 1) {
            state = *reinterpret_cast<long*>(value);
        }
        // Freed outside the type test, since Xlib may hand back a buffer for a property that the
        // test turns down.
        xlib.XFree(value);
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
    const XlibCalls& xlib = *Xlib();
    XSizeHints hints{};
    long supplied = 0;
    // Zero means the window has no size hints, so there is no position mark to take away.
    if (xlib.XGetWMNormalHints(display, id, &hints, &supplied) == 0) {
        return;
    }
    // The hints are read, changed and written back whole, so that size limits set earlier survive.
    // Flags of USPosition | PMinSize (1 + 16 = 17) become 16.
    hints.flags &= ~(USPosition | PPosition);
    xlib.XSetWMNormalHints(display, id, &hints);
#else
    (void)window;
#endif
}

void SetIcon(SDL_Window* window, const std::vector<IconPicture>& pictures) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (pictures.empty() || !Find(window, display, id)) {
        return;
    }
    // Width, height, then the pixels, for each picture; format 32 travels as long.
    std::vector<long> data;
    // Pictures of 16 and 32 pixels a side give 2 + 256 + 2 + 1024 = 1284 entries, when each argb
    // holds size * size pixels. The size is written twice because the pictures are square.
    for (const IconPicture& picture : pictures) {
        data.push_back(picture.size);
        data.push_back(picture.size);
        data.insert(data.end(), picture.argb.begin(), picture.argb.end());
    }
    const XlibCalls& xlib = *Xlib();
    xlib.XChangeProperty(display, id, xlib.XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                         32, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                         static_cast<int>(data.size()));
#else
    (void)window;
    (void)pictures;
#endif
}

// Call it while the box's X window still exists: its property is read here and its id goes into
// the message. True means that the request was sent, not that the window manager granted it.
bool ActivateAfterBox(SDL_Window* owner, SDL_Window* box) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window ownerId = 0, boxId = 0;
    if (!Find(owner, display, ownerId) || !Find(box, display, boxId)) {
        return false;
    }
    const XlibCalls& xlib = *Xlib();
    const Atom userTime = xlib.XInternAtom(display, "_NET_WM_USER_TIME", False);
    long time = 0;  // CurrentTime, when the box never had input
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    if (xlib.XGetWindowProperty(display, boxId, userTime, 0, 1, False, XA_CARDINAL, &type, &format,
                                &count, &after, &value) == Success &&
        value != nullptr) {
        if (type == XA_CARDINAL && format == 32 && count == 1) {
            time = *reinterpret_cast<long*>(value);
        }
        xlib.XFree(value);
    }
    // The layer's own record when it is newer (the clock wraps).
    const Uint32 pressed = LastPressTime();
    // The difference is taken in 32 bits and read as signed, so it holds across the wrap: a press
    // at 5 against a time of 0xFFFFFFF0 gives 21 and counts as newer. A press time of 0 stands for
    // no press.
    if (pressed != 0 &&
        (time == 0 || static_cast<Sint32>(pressed - static_cast<Uint32>(time)) > 0)) {
        time = pressed;
    }
    // With no time known the owner's property is left alone, because a zero there has its own
    // meaning to window managers: do not focus the window when it is mapped.
    if (time != 0) {
        // The owner's own record of the user's last input, which window managers compare.
        xlib.XChangeProperty(display, ownerId, userTime, XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(&time), 1);
    }
    xlib.XRaiseWindow(display, ownerId);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = ownerId;
    event.xclient.message_type = xlib.XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // the source: an application
    event.xclient.data.l[1] = time;
    event.xclient.data.l[2] = static_cast<long>(boxId);  // the window active until now
    // Sent to the root window with the substructure masks, which is how the message reaches the
    // window manager: it is the client that selects redirection there.
    xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), False,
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
    const XlibCalls& xlib = *Xlib();
    XClassHint given{};
    if (xlib.XGetClassHint(display, id, &given) == 0) {
        return;
    }
    // SDL gives both parts the program's name; the instance keeps it.
    char klass[] = WIN32_LAYER_WM_CLASS;
    // The fields are plain char*, hence the local array for the class. The strings are copied into
    // the property, so neither has to outlive the call.
    XClassHint named{given.res_name, klass};
    xlib.XSetClassHint(display, id, &named);
    // Both strings were allocated by XGetClassHint and belong to the caller. The name is freed
    // only now because the new hint borrowed it.
    xlib.XFree(given.res_name);
    xlib.XFree(given.res_class);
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
    const XlibCalls& xlib = *Xlib();
    // A client writes _NET_WM_STATE itself only while its window is withdrawn. For a managed
    // window, iconified ones included, the property is the window manager's and changes are asked
    // for by message.
    if (ManagedState(display, id) == WithdrawnState) {
        Atom states[3] = {xlib.XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False),
                          xlib.XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False),
                          xlib.XInternAtom(display, "_NET_WM_STATE_MODAL", False)};
        // The modal atom stands last in the array, so a count of 2 leaves it out. PropModeReplace
        // drops any other state the property still held.
        xlib.XChangeProperty(display, id, xlib.XInternAtom(display, "_NET_WM_STATE", False),
                             XA_ATOM, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*>(states), modal ? 3 : 2);
    }
    // Comes after the property is written, since a window manager reads the initial state when it
    // takes up the window.
    xlib.XMapRaised(display, id);
    if (modal) {
        // The window manager may withdraw the box only after the property was
        // written, and clear it then: asked again once it manages the box anew.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = xlib.XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
        event.xclient.data.l[1] =
            static_cast<long>(xlib.XInternAtom(display, "_NET_WM_STATE_MODAL", False));
        // l[2], a second state to change, stays 0 from the initialiser and so names none.
        event.xclient.data.l[3] = 1;  // the source: an application
        xlib.XSendEvent(display, xlib.XDefaultRootWindow(display), False,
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
