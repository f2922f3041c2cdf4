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
    Uint32 time = 0;      // kKey: the server's time of the key, 0 when unknown
};
// False for events that are not the watch's.
bool Decode(const SDL_Event& event, WatchedEvent& out);

// The server's clock now, read from the notice of a property change on
// `window` (a round trip); false when it is no X11 window.
bool ServerTime(SDL_Window* window, Uint32& time);
// The server's time of the core key event SDL is turning into an SDL_KEYDOWN
// or SDL_KEYUP now (from an XSendEvent, or where SDL keeps the keys); 0 when
// unknown. Forgets it.
Uint32 TakeCoreKeyTime();

}  // namespace w32layer::backend::x11
