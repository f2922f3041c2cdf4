// The windows' input as Xlib takes it off the wire (see x11_events.h): what
// the watch of the windows (x11_events.cpp) and the taking of their input
// (x11_input.cpp) share.
#pragma once

#include "backend/sdl2/x11_events.h"
#include "backend/sdl2/x11_library.h"

#include <map>

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

struct Watched {
    Uint32 windowId = 0;
    bool destroyed = false;  // by another client
    Uint32 pressTime = 0;    // of the user's last press there
    bool pressTimeNew = false;
};

// The layer's windows whose input is taken (x11_events.cpp).
std::map<Window, Watched>& WatchedWindows();

// Takes the input of the windows on the display from now on, to takeInput.
void TakeInputOf(Display* display, InputTaker takeInput);
void StopTakingInput();
// Takes back the XInput 2 events SDL selected on the window.
void TakeBackInput2(Display* display, Window window);

#endif

}  // namespace w32layer::backend::x11
