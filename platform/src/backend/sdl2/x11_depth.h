// Why SDL could give a window no surface, said once on standard error. SDL's
// window surface knows the pixel formats of 15-, 16-, 24- and 32-bit TrueColor
// visuals; on other X displays (8-bit colour maps, 30-bit colour) the reason
// is the display's depth, and the line says so.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// After SDL_GetWindowSurface failed for the window.
void TellRefusedSurface(SDL_Window* window);

}  // namespace w32layer::backend::x11
