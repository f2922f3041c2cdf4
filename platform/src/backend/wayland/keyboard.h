// The seat's keyboard (keyboard.cpp), for the seat's other half (input.cpp):
// its keymap through xkbcommon, keys to the window with the keyboard focus
// (or to its modal box), and the compositor's repeat rate.
#pragma once

#include <windows.h>

#include <wayland-client.h>

namespace w32layer::backend::wayland {

// The seat says whether it has a keyboard: it is bound, or let go of.
void KeyboardCapability(wl_seat* seat, bool present);
// MK_SHIFT and MK_CONTROL as the keyboard holds them, for mouse messages.
WPARAM HeldModifierKeys();
void KeyboardWindowGone(HWND hwnd);
// Lets go of the keyboard, its keymap and the xkbcommon context.
void ForgetKeyboard();

}  // namespace w32layer::backend::wayland
