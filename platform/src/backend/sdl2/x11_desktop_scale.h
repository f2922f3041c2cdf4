// The desktop's scale for the SDL2 driver's windows: GDK_SCALE, else the
// XSETTINGS manager's Xft/DPI, else the Xft.dpi resource (96 DPI = 1x).
// libX11 is reached through x11_library.h.
#pragma once

#include <SDL.h>

namespace w32layer::backend {

// 1 without any such setting, or when the window is not an X11 one and
// GDK_SCALE is not set. Clamped to 1..4.
double DesktopScale(SDL_Window* window);

}  // namespace w32layer::backend
