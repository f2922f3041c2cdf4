/*
 * Ties a sleeper in poll() to SDL's X connection: the first X11 window noted fixes the display and
 * descriptor, and the other calls use them until they are forgotten. EventsQueued complements the
 * descriptor, which does not turn readable for events Xlib has already read. NoteRequests and
 * Flush share one flag, so a flush with nothing noted makes no Xlib call.
 */
#include "backend/sdl2/x11_connection.h"

#include "backend/sdl2/x11_events.h"
#include "backend/sdl2/x11_library.h"

#include <poll.h>

namespace w32layer::backend::x11 {
namespace {

// Starts true so that the first Flush with a connection sends what was queued before anyone noted
// a request; without a connection Flush leaves it set.
bool g_requestsNoted = true;

#if defined(SDL_VIDEO_DRIVER_X11)

// False for each event, so XCheckIfEvent takes nothing out of the queue.
Bool Never(Display*, XEvent*, XPointer) {
    return False;
}

struct Connection {
    Display* display = nullptr;
    int fd = -1;
};

Connection g_connection;

#endif

}  // namespace

void NoteConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_connection.display != nullptr) {
        return;
    }
    Display* display = nullptr;
    Window id = 0;
    if (Xlib() == nullptr || !X11WindowOf(window, display, id)) {
        return;
    }
    Connection found;
    found.display = display;
    found.fd = Xlib()->XConnectionNumber(found.display);
    g_connection = found;
#else
    (void)window;
#endif
}

void ForgetConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
    g_connection = Connection{};
#endif
}

int ConnectionFd() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_connection.fd;
#else
    return -1;
#endif
}

bool EventsQueued() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return g_connection.display != nullptr && Xlib()->XQLength(g_connection.display) > 0;
#else
    return false;
#endif
}

void ReadThrough(Uint32 ms) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_connection.display == nullptr) {
        return;
    }
    // A read that brought a burst waits a moment for the rest: the server may
    // not have written it yet.
    constexpr unsigned long kBurst = 256;  // events
    constexpr int kRestWithin = 5;         // ms
    const Uint32 began = SDL_GetTicks();
    pollfd connection{g_connection.fd, POLLIN, 0};
    int wait = 0;
    do {
        const unsigned long before =
            InputTaken() + static_cast<unsigned long>(Xlib()->XQLength(g_connection.display));
        // XEventsQueued reads nothing while Xlib's queue holds an event; a look
        // for an event that never matches reads all the same.
        XEvent none;
        Xlib()->XCheckIfEvent(g_connection.display, &none, Never, nullptr);
        const unsigned long after =
            InputTaken() + static_cast<unsigned long>(Xlib()->XQLength(g_connection.display));
        // Input the hooks took never reaches the queue, so both are counted: from 10 to 300 is 290
        // events, a burst, and poll waits up to 5 ms; from 10 to 40 it only looks. The time limit
        // is tested after a pass, so even 0 ms reads once.
        wait = after - before >= kBurst ? kRestWithin : 0;
    } while (poll(&connection, 1, wait) > 0 && SDL_GetTicks() - began < ms);
#else
    (void)ms;
#endif
}

void NoteRequests() {
    g_requestsNoted = true;
}

void Flush() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (g_connection.display != nullptr && g_requestsNoted) {
        g_requestsNoted = false;
        Xlib()->XFlush(g_connection.display);
    }
#endif
}

}  // namespace w32layer::backend::x11
