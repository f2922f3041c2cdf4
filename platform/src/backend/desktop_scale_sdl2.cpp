/*
 * Gathers the three places a desktop may publish its scale and leaves ranking and clamping to
 * ScaleFromSettings. The X11 values come through function pointers that Library() resolves, on the
 * display SDL already has open for the window. Zero means "not set" all the way through, so a
 * missing library, another video driver or an absent settings manager simply lets the next source
 * decide.
 */
#include "backend/desktop_scale_sdl2.h"

#include "backend/desktop_scale.h"
#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>

#include <dlfcn.h>
#include <string>

namespace w32layer::backend {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The libX11 calls that read the two settings, looked up once.
struct SettingsXlib {
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    Window (*getSelectionOwner)(Display*, Atom) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                             unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;
    int (*defaultScreen)(Display*) = nullptr;
    char* (*resourceManagerString)(Display*) = nullptr;
    // True only when all six lookups succeeded; test it before calling through a pointer, as any
    // of them may be null otherwise.
    bool loaded = false;
};

// The static is filled on the first call, and a failure is kept as well, so later calls do not try
// again. The handle stays open because the pointers lead into the library.
const SettingsXlib& Library() {
    static const SettingsXlib xlib = [] {
        SettingsXlib found;
        void* handle = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            return found;
        }
        using x11::LookUp;
        found.loaded = LookUp(handle, "XInternAtom", found.internAtom) &&
                       LookUp(handle, "XGetSelectionOwner", found.getSelectionOwner) &&
                       LookUp(handle, "XGetWindowProperty", found.getWindowProperty) &&
                       LookUp(handle, "XFree", found.free) &&
                       LookUp(handle, "XDefaultScreen", found.defaultScreen) &&
                       LookUp(handle, "XResourceManagerString", found.resourceManagerString);
        return found;
    }();
    return xlib;
}

Display* DisplayOf(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    return x11::X11WindowOf(window, display, id) ? display : nullptr;
}

// Xft/DPI from the settings of the screen's XSETTINGS manager, if one runs.
double XsettingsDpi(Display* display) {
    const SettingsXlib& x = Library();
    const std::string selection = "_XSETTINGS_S" + std::to_string(x.defaultScreen(display));
    // The selection name ends in the screen number, "_XSETTINGS_S0" for screen 0; its owner is the
    // window that carries the settings property.
    const Window owner =
        x.getSelectionOwner(display, x.internAtom(display, selection.c_str(), False));
    if (owner == 0) {
        return 0;
    }
    const Atom settings = x.internAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A few kilobytes at most: a desktop's whole settings list.
    if (x.getWindowProperty(display, owner, settings, 0, 16384, False, settings, &type, &format,
                            &items, &after, &data) != 0 ||
        data == nullptr) {
        return 0;
    }
    // Items are counted in units of the format, so the count is a byte length only at format 8. An
    // integer of 147456 in the property comes back as 144 DPI, a scale of 1.5.
    const double dpi = format == 8 ? DpiFromXsettings(data, items) : 0;
    // Xlib allocated the buffer, so XFree releases it, after the parser has read it.
    x.free(data);
    return dpi;
}

#endif

}  // namespace

double DesktopScale(SDL_Window* window) {
    double xsettings = 0, resources = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = Library().loaded ? DisplayOf(window) : nullptr;
    if (display != nullptr) {
        xsettings = XsettingsDpi(display);
        resources = DpiFromResources(Library().resourceManagerString(display));
    }
#else
    (void)window;
#endif
    return ScaleFromSettings(SDL_getenv("GDK_SCALE"), xsettings, resources);
}

}  // namespace w32layer::backend
