// What the X11 files of the SDL2 driver share: the X window under an SDL
// window, and the libX11 and libXi calls they make (x11_calls.h), looked up
// once in the libraries SDL loads.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

// Xlib's wire form of an event, from X11/Xproto.h, which cannot sit beside
// <windows.h> (both name a BOOL): only the hook, which reads it, includes it.
struct _xEvent;
#endif

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

// Xlib's conversion of an event off the wire (the hooks of XESetWireToEvent).
using WireToEvent = Bool (*)(Display*, XEvent*, _xEvent*);
using SetWireToEvent = WireToEvent (*)(Display*, int, WireToEvent);

struct XlibCalls {
#define X11_CALL(name) decltype(&::name) name = nullptr;
#define X11_CALL_OF_TYPE(name, type) type name = nullptr;
#define XI2_CALL(name)
#include "backend/sdl2/x11_calls.h"
#undef X11_CALL
#undef X11_CALL_OF_TYPE
#undef XI2_CALL
};

struct XInput2Calls {
#define X11_CALL(name)
#define X11_CALL_OF_TYPE(name, type)
#define XI2_CALL(name) decltype(&::name) name = nullptr;
#include "backend/sdl2/x11_calls.h"
#undef X11_CALL
#undef X11_CALL_OF_TYPE
#undef XI2_CALL
};

// libX11's calls, all of them; nullptr when the library or one of them is
// missing. The first use may load libX11 (the error handler goes in before
// SDL_Init), which then stays: SDL loads the very same one and keeps it.
const XlibCalls* Xlib();
// libXi's, when SDL has loaded it (for a server with XInput 2); nullptr
// otherwise. Never loads it: the first use must come after SDL's start.
const XInput2Calls* XInput2();

// The display and window under `window`; false when SDL runs another driver.
inline bool X11WindowOf(SDL_Window* window, Display*& display, Window& id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    id = info.info.x11.window;
    return true;
}

#endif

}  // namespace w32layer::backend::x11
