#include "backend/x11_desktop_sdl2.h"

#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace w32layer::backend::x11 {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The few libX11 functions used here, looked up once. The library stays
// loaded: SDL loads the very same one and keeps it until the process ends.
struct Xlib {
    using ErrorHandler = int (*)(Display*, XErrorEvent*);
    ErrorHandler (*setErrorHandler)(ErrorHandler) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*changeProperty)(Display*, Window, Atom, Atom, int, int, const unsigned char*,
                          int) = nullptr;
    bool loaded = false;
};

const Xlib& Library() {
    static const Xlib xlib = [] {
        Xlib found;
        void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return found;
        }
        found.loaded = LookUp(handle, "XSetErrorHandler", found.setErrorHandler) &&
                       LookUp(handle, "XInternAtom", found.internAtom) &&
                       LookUp(handle, "XChangeProperty", found.changeProperty);
        return found;
    }();
    return xlib;
}

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

bool Find(SDL_Window* window, X11Window& out) {
    return Library().loaded && X11WindowOf(window, out.display, out.window);
}

void SetAtoms(const X11Window& x, const char* property, const char* const* values, int count,
              int mode) {
    const Xlib& xlib = Library();
    Atom atoms[4] = {};
    for (int i = 0; i < count && i < 4; ++i) {
        atoms[i] = xlib.internAtom(x.display, values[i], False);
    }
    xlib.changeProperty(x.display, x.window, xlib.internAtom(x.display, property, False), XA_ATOM,
                        32, mode, reinterpret_cast<const unsigned char*>(atoms), count);
}

#endif

}  // namespace

void KeepRunningOnErrors() {
#if defined(SDL_VIDEO_DRIVER_X11)
    const Xlib& xlib = Library();
    if (!xlib.loaded) {
        return;
    }
    // An X error reaches us only as a late answer to a request about a window
    // the server has already let go of (a box that has just closed, say):
    // nothing worth dying for, so say so on standard error and go on.
    xlib.setErrorHandler([](Display*, XErrorEvent* error) {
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
    const Xlib& xlib = Library();
    // flags: functions and decorations given; functions: resize, move, minimise,
    // close (no maximise); decorations: border, resize handle, title, menu,
    // minimise (no maximise).
    long hints[5] = {1 | 2, 2 | 4 | 8 | 32, 2 | 4 | 8 | 16 | 32, 0, 0};
    Atom motif = xlib.internAtom(x.display, "_MOTIF_WM_HINTS", False);
    xlib.changeProperty(x.display, x.window, motif, motif, 32, PropModeReplace,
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
