// Shared icons drawn on a DC as shapes: smooth at the DC's own resolution
// and, on a window shown at a scale, drawn afresh at the device's.
#pragma once

#include <windows.h>

namespace w32layer::gdi {

// Draws the shape of a shared icon (LoadIconW(nullptr, IDI_WARNING)) with its
// box at (x, y), `size` pixels square. False, and nothing drawn, when the DC
// is not one or the handle names no icon drawn as a shape.
bool DrawSharedIcon(HDC hdc, HICON icon, int x, int y, int size);

}  // namespace w32layer::gdi
