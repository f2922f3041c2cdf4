// The core's side of a window's pixels (shared/window_pixels.h), for GDI and
// the backends: where a window's pixels are, and showing them once drawn
// (core/client_pixels.cpp).
#pragma once

#include "shared/window_pixels.h"

namespace w32layer {

// The client-area pixels of a live window, or nullptr for a handle that names none.
// Look it up again for every operation: a resize or the backend may move them.
PixelBuffer* WindowClientPixels(HWND hwnd);
// The same, for what only draws or shows the device pixels: at a scale other
// than 1 the client pixels may still be kept as calls (PixelBuffer::kept).
PixelBuffer* WindowPixels(HWND hwnd);

// Drawing into the window has finished (ReleaseDC): the backend may show the pixels.
void PresentWindow(HWND hwnd);
// Shows the window's pixels if anything was drawn on it since they were last shown.
void PresentIfDrawn(HWND hwnd);

}  // namespace w32layer
