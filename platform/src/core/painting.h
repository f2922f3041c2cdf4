// The update region of a window and the paint messages that empty it.
#pragma once

#include "core/layer_state.h"

namespace w32layer::core {

// Adds a client rectangle (clipped to the client area) to the update region.
void Invalidate(Window& window, const RECT& rect, bool erase);
// A visible, not minimised window whose update region is not empty, oldest first.
HWND WindowNeedingPaint();

// DefWindowProcW's painting: WM_PAINT erases (through WM_ERASEBKGND) and validates,
// WM_ERASEBKGND fills what is being erased with the class background.
void DefaultPaint(HWND hwnd);
LRESULT DefaultEraseBackground(HWND hwnd, HDC hdc);

}  // namespace w32layer::core
