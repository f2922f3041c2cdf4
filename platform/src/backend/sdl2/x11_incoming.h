// What other X clients send to the layer's windows, checked before SDL reads
// it. Any client may send any event to any window (XSendEvent) and change any
// window's properties, and SDL 2.26 trusts what it reads: an XdndEnter naming
// an atom that does not exist ends the process in strcmp, a _NET_WM_STATE of
// 8-bit items is read as 64-bit atoms, a forged DestroyNotify would end the
// game. So, as Xlib turns each event off the wire into an XEvent (its
// wire-to-event hook, before the event enters Xlib's queue):
//   - client messages the game does not use go (drag and drop always; on the
//     layer's windows everything but WM_PROTOCOLS' WM_DELETE_WINDOW, _NET_WM_PING
//     and WM_TAKE_FOCUS in format 32, and SDL's own wake-up);
//   - events only the server makes go when another client sent them (property,
//     structure, keymap and mapping notices; RandR's);
//   - selection answers to the layer's windows go (the game takes no drops);
//   - with 4096 events waiting in Xlib's queue, all that other clients send
//     goes, and notices of properties neither SDL nor the layer reads;
//   - a change of _NET_WM_STATE or _NET_FRAME_EXTENTS on a layer window is held
//     back, and after SDL's pump the property is read, with the server grabbed
//     so nobody changes it between the look and SDL's own read: of the type and
//     format SDL expects and sane, its notice goes to SDL; otherwise SDL keeps
//     what it knew.
// The test runs in the driver's one hook (x11_wire_hook.h), libX11 is
// reached through x11_library.h; on another video driver nothing is checked.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// A window the layer made, right after SDL_CreateWindow; the first one puts the
// checks on its display. One the layer is about to destroy.
void CheckEventsFor(SDL_Window* window);
void StopCheckingFor(SDL_Window* window);
// Before SDL_Quit.
void StopChecking();

// Property notices wait for their check (see PassCheckedProperties).
bool PropertiesHeld();
// After SDL_PumpEvents: hands the held-back property notices that passed their
// check to SDL, calling pump() with the server grabbed. False when none was held.
bool PassCheckedProperties(void (*pump)());

}  // namespace w32layer::backend::x11
