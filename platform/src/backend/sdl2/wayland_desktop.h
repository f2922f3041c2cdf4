// What the SDL2 backend does differently on a Wayland compositor: SDL's
// Wayland driver needs its texture-backed window surface, reads the Compose
// file through xkbcommon (which complains of an empty one on every key), and
// takes an xdg parent only for a window already shown.
#pragma once

#include <SDL.h>

namespace w32layer::backend::wayland {

// Before SDL_Init: whether SDL will take its Wayland driver, as far as the
// environment tells (SDL_VIDEODRIVER names it first, or only a Wayland
// display is named).
bool Expected();

// After SDL_Init: whether SDL runs its Wayland driver.
bool Running();

// Names the owner as the xdg parent of a window just shown, which makes it a
// dialog (floating on tiling compositors). Nothing on other drivers, which
// take the owner before the window is mapped.
void NameParentOnceShown(SDL_Window* window, SDL_Window* owner);

}  // namespace w32layer::backend::wayland
