// What the SDL2 backend takes from the X event stream beside SDL's own
// handling: its windows destroyed by another client, and the keys.
//
// Keys: SDL's X11 driver checks every key release for auto-repeat by reading
// all the socket holds and scanning Xlib's whole event queue, so a burst of N
// keys costs N * N. Where the server has XInput 2, the layer's windows take
// their keys as XI2 events instead, which carry their own repeat flag, and
// SDL sees no core key events at all. Elsewhere SDL keeps the keys.
//
// Findings come through SDL's queue as events of the watch's own type, in
// order with SDL's events. libX11 and libXi are reached through dlsym, only
// when SDL has loaded them; on another video driver nothing is watched.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// After SDL_Init. SDL's event filter is the watch's: it hands every event,
// its own included, to take as SDL reads it, and queues only those that take
// leaves (returns false for).
using InputTaker = bool (*)(const SDL_Event& event);
void StartWatching(InputTaker take);
void StopWatching();
// A window the layer made; one it is about to destroy itself.
void WatchWindow(SDL_Window* window);
void ForgetWindow(SDL_Window* window);

struct WatchedEvent {
    enum class Kind { kDestroyed, kKey };
    Kind kind = Kind::kDestroyed;
    Uint32 windowId = 0;
    SDL_Keycode key = SDLK_UNKNOWN;  // kKey: SDLK_UNKNOWN for keys the layer does not name
    bool down = false;
    bool repeat = false;  // a press that auto-repeat made
};
// False for events that are not the watch's.
bool Decode(const SDL_Event& event, WatchedEvent& out);

}  // namespace w32layer::backend::x11
