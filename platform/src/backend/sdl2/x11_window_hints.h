// Window manager hints SDL does not write the way a Win32 program means them:
// the placement of a window created at CW_USEDEFAULT, the class icon at every
// size, the activation of an owner when its box closes, and a box mapped
// again after another client hid it. Through the libX11 that SDL loads; each
// does nothing where the window is not an X11 one.
#pragma once

#include "shared/system_icons.h"

#include <SDL.h>

#include <vector>

namespace w32layer::backend::x11 {

// SDL marks every window's position as the user's choice (USPosition), which
// window managers honour; for a window whose position the program left to
// the system, take the mark (and PPosition) away so the window manager
// places it. Call before the window is mapped.
void LeavePlacementToWindowManager(SDL_Window* window);

// _NET_WM_ICON with all the pictures, which panels and title bars pick from.
void SetIcon(SDL_Window* window, const std::vector<IconPicture>& pictures);

// Raises and activates `owner` as the answer to the input that closed `box`
// (whose _NET_WM_USER_TIME SDL keeps), so a window manager with focus-stealing
// prevention hands it the focus instead of marking it as demanding attention.
// False when the windows are not X11 ones.
bool ActivateAfterBox(SDL_Window* owner, SDL_Window* box);

// WM_CLASS with the build's class (WIN32_LAYER_WM_CLASS) beside SDL's instance
// name, the program's; as SDL left it when the build names none. Call before
// the window is mapped.
void NameClass(SDL_Window* window);

// Maps again a window that another client unmapped, withdrew or iconified,
// raised; a withdrawn one first gets back the state SDL and the layer gave it
// (left out of the task bar and the pager, and modal when `modal`), which
// window managers drop on a withdrawal. Does not wait for the map. False when
// the window is not an X11 one.
bool MapAgain(SDL_Window* window, bool modal);

}  // namespace w32layer::backend::x11
