// The X connection under SDL's windows, for a backend that sleeps in poll()
// on the connection itself: SDL's own wait and every SDL_PumpEvents read the
// socket again, which costs a failing recvmsg each time nothing came. libX11
// is reached through x11_library.h; on another video driver there is no
// connection and the answers say so.
#pragma once

#include <SDL.h>

namespace w32layer::backend::x11 {

// Remembers the connection of SDL's X11 display, from one of its windows.
void NoteConnection(SDL_Window* window);
void ForgetConnection();
// The connection's file descriptor, or -1 when there is none (yet).
int ConnectionFd();
// Events Xlib has already read from the socket and nobody has taken yet.
bool EventsQueued();
// Has Xlib read all the connection holds, as long as more keeps coming and at
// most `ms`: what it reads goes through the wire-to-event hooks (the windows'
// input straight to the layer), the rest into Xlib's queue.
void ReadThrough(Uint32 ms);
// SDL was asked for something that may have queued requests to the server.
void NoteRequests();
// Sends the requests Xlib may still hold back since the last call, so nothing
// waits on them while we sleep. (XFlush reads the socket too, so only then.)
void Flush();

}  // namespace w32layer::backend::x11
