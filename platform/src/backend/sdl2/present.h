// Presenting in the SDL2 driver. At scale 1 the client pixels live in SDL's
// window surface and GDI draws there; at any other scale the device pixels
// do, and the client pixels stay the core's. Where the surface cannot hold
// them as they are (another pixel format, a size the scale does not give) a
// present copies the rectangles that changed into it. Either way it sends
// only those rectangles, and a present of an unchanged picture costs nothing.
// On SDL's Wayland driver the picture goes through wayland_picture.cpp instead.
#pragma once

#include "backend/sdl2/windows.h"

namespace w32layer::backend::sdl2 {

// The window surface as the client pixels' own memory, or a scaled window's
// device pixels', when they can live in it as they are (see
// Backend::clientPixels and Backend::devicePixels).
std::uint32_t* ClientPixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh);
std::uint32_t* DevicePixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh);
// Shows the pixels: the rectangles that changed since the last present, and
// nothing at all when none did; everything on a surface that is new.
void ShowPixels(SdlWindow& sdl, const PixelBuffer& pixels);
// Sends the last presented picture again; false when the window holds none.
bool ShowLastAgain(SdlWindow& sdl);
void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized);

}  // namespace w32layer::backend::sdl2
