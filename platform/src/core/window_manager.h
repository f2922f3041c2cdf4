// Top-level windows (window_manager.cpp): creation with its messages,
// destruction, showing, enabling and the client rectangle. What the rest of
// the core calls there; the backends' side (LiveWindows, GetWindowFacts) is
// in window_events.h, MaximumTrackSize in window_frame.h.
#pragma once

#include <windows.h>

namespace w32layer::core {

// Calls the window's procedure as the program's code (see CallProgram); also
// for a window being destroyed, which still gets WM_DESTROY and WM_NCDESTROY.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SIZE with the window's state and client size.
void SendSize(HWND hwnd);

}  // namespace w32layer::core
