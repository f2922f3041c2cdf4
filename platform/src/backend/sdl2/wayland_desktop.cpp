/*
 * Tells from the environment, before SDL starts, whether its Wayland driver is expected, and from
 * SDL itself afterwards whether it runs.
 */
#include "backend/sdl2/wayland_desktop.h"

#include <cstring>
#include <string_view>

namespace w32layer::backend::wayland {

bool Expected() {
    if (const char* drivers = SDL_getenv("SDL_VIDEODRIVER")) {
        // A list, tried in order: the first one decides here.
        const std::string_view list = drivers;
        // "wayland,x11" is true and "x11,wayland" false; without a comma, find gives npos and
        // substr keeps the whole string.
        return list.substr(0, list.find(',')) == "wayland";
    }
    return SDL_getenv("WAYLAND_DISPLAY") != nullptr && SDL_getenv("DISPLAY") == nullptr;
}

bool Running() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

void NameParentOnceShown(SDL_Window* window, SDL_Window* owner) {
    if (Running()) {
        SDL_SetWindowModalFor(window, owner);
    }
}

}  // namespace w32layer::backend::wayland
