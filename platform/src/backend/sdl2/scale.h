// Scale in the SDL2 driver: a window is made as much larger as the desktop
// asks (x11_desktop_scale.cpp), or as large as fits the work area whole, and
// drawn at that scale; on native Wayland also at its output's (the picture's
// ratio). Positions in window units map back to client pixels.
#pragma once

#include "backend/sdl2/windows.h"

namespace w32layer::backend::sdl2 {

// A window's scale, 1 for a handle that names none.
DeviceScale ScaleOf(HWND hwnd);
// The client pixel under window-unit position x: the one whose span holds
// the device pixel at that unit's corner.
int ClientAt(HWND hwnd, int x);
// The scale of a window just made, owned or not, which is sized and, when it
// is not a box, placed in the work area for it.
DeviceScale ScaleNewWindow(SDL_Window* window, const WindowParams& params, const SdlWindow* owner);
// The desktop's scale is read again with the next first window.
void ForgetDesktopScale();
// The size of the display the window is on, in its client pixels.
SIZE DisplaySize(HWND hwnd);

}  // namespace w32layer::backend::sdl2
