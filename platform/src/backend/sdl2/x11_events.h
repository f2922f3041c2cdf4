// What the SDL2 driver takes from the X event stream beside SDL's own
// handling: its windows destroyed by another client (x11_events.cpp), and
// their input (x11_input.cpp).
//
// Input: the keys, buttons and pointer motion of the layer's windows are taken
// as Xlib turns them off the wire (the driver's hook, x11_wire_hook.h), before they enter
// Xlib's queue, and handed to the backend as they come: read during a pump at
// once, read during any other call (a round trip of SDL's) from a bounded
// store at the start of the next pump. So a burst of input while the game was
// stopped is never held in Xlib's queue, which keeps the memory of its longest
// queue for good, and SDL, which reads all the socket holds and checks each key
// release against Xlib's whole queue for auto-repeat (N * N for N keys), sees
// none of it. For that the windows take core events: the XInput 2 selections
// SDL makes for touch and raw motion, events that come with data Xlib cannot
// leave out of its queue, are taken back. The server's detectable auto-repeat
// (XKB) makes a repeat a press without a release.
//
// Findings of other kinds come through SDL's queue as events of the watch's
// own type, in order with SDL's events. libX11 and libXi are reached through
// x11_library.h; on another video driver nothing is watched and SDL keeps the
// input.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// A key, button or motion of a layer window, as the server sent it.
struct Input {
    enum class Kind { kKey, kButton, kMotion };
    Kind kind = Kind::kMotion;
    Uint32 windowId = 0;             // SDL's id of the window
    SDL_Keycode key = SDLK_UNKNOWN;  // kKey: SDLK_UNKNOWN for keys the layer does not name
    bool down = false;               // kKey, kButton: a press
    bool repeat = false;             // kKey: a press of a key already down (auto-repeat)
    int button = 0;                  // kButton: X's number (1 left, 2 middle, 3 right)
    int x = 0, y = 0;                // kButton, kMotion: in the window, in its units
    int rootX = 0, rootY = 0;        // on the screen
    // kButton, kMotion: the buttons and modifiers held once the event is done.
    static constexpr unsigned kLeft = 1, kMiddle = 2, kRight = 4, kShift = 8, kControl = 16;
    unsigned held = 0;
    Uint32 time = 0;  // the server's time, 0 when the sender gave none
};

// After SDL_Init. SDL's event filter is the watch's: it hands every SDL event
// to takeEvent as SDL reads it, and queues only those it leaves (returns false
// for); the windows' input goes to takeInput.
using EventTaker = bool (*)(const SDL_Event& event);
using InputTaker = void (*)(const Input& input);
void StartWatching(EventTaker takeEvent, InputTaker takeInput);
void StopWatching();
// A window the layer made; one it is about to destroy itself.
void WatchWindow(SDL_Window* window);
void ForgetWindow(SDL_Window* window);

// Whether the windows' input comes as Input: SDL's own key and mouse events
// are then none of the layer's.
bool TakesInput();
// Around SDL_PumpEvents: input read in between goes to takeInput at once;
// BeginPump first hands over what waited in the store. EndPump records the
// time of the user's last press on each window that had one (_NET_WM_USER_TIME,
// which window managers read to decide on focus), as SDL would have.
void BeginPump();
void EndPump();
// Input waits in the store for the next pump.
bool InputWaiting();
// How much input has been taken in all.
unsigned long InputTaken();
// The server's time of the latest press on a layer window, 0 before the first.
Uint32 LastPressTime();

struct WatchedEvent {
    enum class Kind { kDestroyed };
    Kind kind = Kind::kDestroyed;
    Uint32 windowId = 0;
};
// False for events that are not the watch's.
bool Decode(const SDL_Event& event, WatchedEvent& out);

// The server's clock now, read from the notice of a property change on
// `window` (a round trip); false when it is no X11 window.
bool ServerTime(SDL_Window* window, Uint32& time);

}  // namespace w32layer::backend::x11
