// What the X11 files of the SDL2 backend share: the X window under an SDL
// window, and the look-up of a function in a library SDL has loaded.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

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

// `function` from `library` (null when the library or the name is missing);
// true when found.
template <typename Function>
bool LookUp(void* library, const char* name, Function& function) {
    function = library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    return function != nullptr;
}

#endif

}  // namespace w32layer::backend::x11
