#include "backend/sdl2/x11_desktop.h"

#include "backend/sdl2/x11_library.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <cstdio>

namespace w32layer::backend::x11 {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool Find(SDL_Window* window, X11Window& out) {
    return Xlib() != nullptr && X11WindowOf(window, out.display, out.window);
}

void SetAtoms(const X11Window& x, const char* property, const char* const* values, int count,
              int mode) {
    const XlibCalls& xlib = *Xlib();
    Atom atoms[4] = {};
    for (int i = 0; i < count && i < 4; ++i) {
        atoms[i] = xlib.XInternAtom(x.display, values[i], False);
    }
    xlib.XChangeProperty(x.display, x.window, xlib.XInternAtom(x.display, property, False), XA_ATOM,
                         32, mode, reinterpret_cast<const unsigned char*>(atoms), count);
}

#endif

}  // namespace

void KeepRunningOnErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (Xlib() == nullptr) {
        return;
    }
    // An X error reaches us only as a late answer to a request about a window
    // the server has already let go of (a box that has just closed, say):
    // nothing worth dying for, so say so on standard error and go on.
    Xlib()->XSetErrorHandler([](Display*, XErrorEvent* error) {
        std::fprintf(stderr, "X error %d (request %d) on resource 0x%lx ignored\n",
                     static_cast<int>(error->error_code), static_cast<int>(error->request_code),
                     static_cast<unsigned long>(error->resourceid));
        return 0;
    });
#endif
}

void RemoveMaximizeButton(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!Find(window, x)) {
        return;
    }
    const XlibCalls& xlib = *Xlib();
    // flags: functions and decorations given; functions: resize, move, minimise,
    // close (no maximise); decorations: border, resize handle, title, menu,
    // minimise (no maximise).
    long hints[5] = {1 | 2, 2 | 4 | 8 | 32, 2 | 4 | 8 | 16 | 32, 0, 0};
    Atom motif = xlib.XInternAtom(x.display, "_MOTIF_WM_HINTS", False);
    xlib.XChangeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*>(hints), 5);
#else
    (void)window;
#endif
}

void MarkModalDialog(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    X11Window x;
    if (!Find(window, x)) {
        return;
    }
    // SDL has written its own type (normal) and state (skip the task bar and
    // the pager); a window that is not yet mapped may have both set directly.
    const char* type[] = {"_NET_WM_WINDOW_TYPE_DIALOG"};
    SetAtoms(x, "_NET_WM_WINDOW_TYPE", type, 1, PropModeReplace);
    const char* state[] = {"_NET_WM_STATE_MODAL"};
    SetAtoms(x, "_NET_WM_STATE", state, 1, PropModeAppend);
#else
    (void)window;
#endif
}

}  // namespace w32layer::backend::x11
