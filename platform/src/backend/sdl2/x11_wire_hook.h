// The one hook of the SDL2 driver on Xlib's conversion of events off the wire
// (XESetWireToEvent), which runs before an event enters Xlib's queue, for two
// jobs: the checks of what other clients send (x11_incoming.cpp), which may
// drop an event, and the windows' input (x11_input.cpp), which is taken to
// the layer and kept out of the queue. In the conversion the display is
// locked: neither job may make a request there.
#pragma once

#include "backend/sdl2/x11_library.h"

#include <span>

namespace w32layer::backend::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

enum class WireJob { kCheck, kTakeInput };

// Hooks the conversion of these event types on the display for the job; a
// new display drops whatever was hooked on the last one.
void HookWire(Display* display, WireJob job, std::span<const int> types);
// The job's tests are made no more; with no job left the hook forgets the
// display and drops what it converts, until SDL_Quit closes the display and
// the hook with it.
void UnhookWire(WireJob job);

// The jobs' tests of a converted event, called from the hook.
// x11_incoming.cpp: false drops the event (a held property notice too).
bool PassesChecks(const XEvent& event);
// x11_input.cpp: true when the event was taken as input.
bool TakenAsInput(const XEvent& event);

#endif

}  // namespace w32layer::backend::x11
