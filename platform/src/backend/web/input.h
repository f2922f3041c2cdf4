// The web driver's input: the browser's mouse, touch, key and focus events on
// a window's canvas, kept in order until the next pump hands them to the core.
#pragma once

#include <windows.h>

namespace w32layer::backend::web {

// Starts or stops taking the events of the canvas `target` (a CSS selector) for hwnd.
void Listen(HWND hwnd, const char* target, bool on);
// Input waits for the next pump.
bool InputPending();
// Hands what waited to the core, oldest first.
void TakePendingInput();
// What waited for a window that is going.
void ForgetInputOf(HWND hwnd);

// Kept by the driver (backend_web.cpp): a window's number on the page, 0 for
// none; the window with that number, nullptr for none.
int PageIdOf(HWND hwnd);
HWND WindowWithPageId(int id);

}  // namespace w32layer::backend::web
