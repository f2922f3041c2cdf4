// What the SDL2 driver asks of an X11 desktop beyond SDL's own calls: window
// manager hints and the error handler. libX11 is reached through
// x11_library.h, as SDL itself reaches it, so the layer links no X11 and runs
// unchanged where SDL uses another video driver. Every function does nothing
// (or returns the neutral answer) when the window is not an X11 one.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// Xlib's default error handler ends the process. Installed before SDL_Init, a
// forgiving handler stays in place for the whole run: SDL saves the handler it
// finds at its start and puts it back when it quits, before the display
// connection's last round trip.
void KeepRunningOnErrors();

// Asks the window manager for no maximise button (the Motif hints' functions
// and decorations), for a window that has a sizing border.
void RemoveMaximizeButton(SDL_Window* window);

// Marks a hidden window as a dialog that is modal for its transient owner
// (_NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_STATE_MODAL). Call before it is mapped.
void MarkModalDialog(SDL_Window* window);

}  // namespace w32layer::backend::x11
