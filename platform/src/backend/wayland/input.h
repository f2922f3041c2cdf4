// The Wayland backend's input: the seat's pointer, as mouse messages in the
// client pixels of the window under it, and its keyboard through
// xkbcommon, as WM_KEYDOWN / WM_KEYUP with Windows' virtual-key codes (the
// key's symbol on the layout's first level, so Shift leaves them alone),
// repeated as the compositor's repeat rate asks. Keys for a window under a
// modal box go to the box, as on Windows. The seat and its pointer are in
// input.cpp, the keyboard in keyboard.cpp, the pointer's arrow in
// pointer_arrow.cpp.
#pragma once

#include <windows.h>

#include <xkbcommon/xkbcommon.h>

namespace w32layer::backend::wayland {

// The virtual-key code of a key symbol, 0 for one the layer does not report.
WPARAM VirtualKeyOfSym(xkb_keysym_t sym);

// Milliseconds until a held key repeats, INFINITE when none does.
DWORD UntilKeyRepeat();
// Queues the repeats that are due.
void RunKeyRepeat();
// The window is going: input no longer names it.
void WindowGone(HWND hwnd);
// Lets go of the pointer, the keyboard and the keymap.
void ForgetSeat();

}  // namespace w32layer::backend::wayland
