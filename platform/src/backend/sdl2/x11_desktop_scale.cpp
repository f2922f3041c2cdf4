/*
 * Collects the candidates for the scale and leaves the choice to ScaleFromSettings. Both DPI
 * values come through the window's own display and stay 0 where there is none.
 */
#include "backend/sdl2/x11_desktop_scale.h"

#include "backend/sdl2/desktop_scale.h"
#include "backend/sdl2/x11_library.h"

#include <string>

namespace w32layer::backend {
namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

Display* DisplayOf(SDL_Window* window) {
    Display* display = nullptr;
    Window id = 0;
    return x11::X11WindowOf(window, display, id) ? display : nullptr;
}

// Xft/DPI from the settings of the screen's XSETTINGS manager, if one runs.
double XsettingsDpi(Display* display) {
    const x11::XlibCalls& x = *x11::Xlib();
    const std::string selection = "_XSETTINGS_S" + std::to_string(x.XDefaultScreen(display));
    // The selection is named per screen, "_XSETTINGS_S0" for screen 0, and its owner is the window
    // that carries the settings property.
    const Window owner =
        x.XGetSelectionOwner(display, x.XInternAtom(display, selection.c_str(), False));
    if (owner == 0) {
        return 0;
    }
    const Atom settings = x.XInternAtom(display, "_XSETTINGS_SETTINGS", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    // The length asked for counts 32-bit units, so 16384 allows 65536 bytes. A missing property
    // still reports success, with null data, hence the second test.
    unsigned char* data = nullptr;
    // A few kilobytes at most: a desktop's whole settings list.
    if (x.XGetWindowProperty(display, owner, settings, 0, 16384, False, settings, &type, &format,
                             &items, &after, &data) != 0 ||
        data == nullptr) {
        return 0;
    }
    // Only in format 8 does the item count equal the byte count the parser gets; data of another
    // format is freed unread.
    const double dpi = format == 8 ? DpiFromXsettings(data, items) : 0;
    x.XFree(data);
    return dpi;
}

#endif

}  // namespace

double DesktopScale(SDL_Window* window) {
    double xsettings = 0, resources = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = x11::Xlib() != nullptr ? DisplayOf(window) : nullptr;
    if (display != nullptr) {
        xsettings = XsettingsDpi(display);
        // This string belongs to Xlib and, unlike the property data, must not be freed.
        resources = DpiFromResources(x11::Xlib()->XResourceManagerString(display));
    }
#else
    (void)window;
#endif
    return ScaleFromSettings(SDL_getenv("GDK_SCALE"), xsettings, resources);
}

}  // namespace w32layer::backend
