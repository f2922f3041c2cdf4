// Input in the SDL2 driver. Input goes to the core as it is read, in the
// order the server sent it: on X11 as Xlib takes it off the wire
// (x11_events.h), elsewhere from SDL's event filter. SDL's own queue holds
// 65,535 events and drops the rest, and Xlib's keeps the memory of its
// longest, so a burst is held in neither.
#pragma once

#include "backend/sdl2/x11_events.h"

namespace w32layer::backend::sdl2 {

// An SDL event, from inside SDL's event filter; false for those it leaves
// in SDL's queue (see x11::EventTaker).
bool TakeInput(const SDL_Event& event);
// The windows' input read off the wire, from inside Xlib's conversion, where
// nothing may ask the X server anything.
void TakeWindowInput(const x11::Input& input);
// After a pump: a click on a disabled owner brings its box to the front and
// the keys to it.
void RaiseClickedBoxes();

}  // namespace w32layer::backend::sdl2
