#include "backend/x11_connection.h"

#include "backend/x11_events_sdl2.h"
#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>

#include <dlfcn.h>
#include <poll.h>

namespace w32layer::backend::x11 {
namespace {

bool g_requestsNoted = true;

#if defined(SDL_VIDEO_DRIVER_X11)
Bool Never(Display*, XEvent*, XPointer) {
    return False;
}
#endif

#if defined(SDL_VIDEO_DRIVER_X11)

struct Connection {
    Display* display = nullptr;
    int fd = -1;
    int (*queueLength)(Display*) = nullptr;
    int (*flush)(Display*) = nullptr;
    Bool (*checkIfEvent)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer),
                         XPointer) = nullptr;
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
    if (!X11WindowOf(window, display, id)) {
        return;
    }
    // SDL loaded libX11 and keeps it until the process ends; look, never load.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    using ConnectionNumber = int (*)(Display*);
    auto connectionNumber = reinterpret_cast<ConnectionNumber>(dlsym(x11, "XConnectionNumber"));
    Connection found;
    // XQLength, not XEventsQueued: even with QueuedAlready that reads the socket.
    found.queueLength = reinterpret_cast<decltype(found.queueLength)>(dlsym(x11, "XQLength"));
    found.flush = reinterpret_cast<decltype(found.flush)>(dlsym(x11, "XFlush"));
    found.checkIfEvent =
        reinterpret_cast<decltype(found.checkIfEvent)>(dlsym(x11, "XCheckIfEvent"));
    dlclose(x11);  // still loaded: SDL holds it
    if (connectionNumber == nullptr || found.queueLength == nullptr || found.flush == nullptr ||
        found.checkIfEvent == nullptr) {
        return;
    }
    found.display = display;
    found.fd = connectionNumber(found.display);
    g_connection = found;
#else
    (void)window;
#endif
}

void ForgetConnection() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Only drops the borrowed pointer and descriptor; the display is SDL's to close.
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
    return g_connection.display != nullptr && g_connection.queueLength(g_connection.display) > 0;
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
            InputTaken() +
            static_cast<unsigned long>(g_connection.queueLength(g_connection.display));
        // XEventsQueued reads nothing while Xlib's queue holds an event; a look
        // for an event that never matches reads all the same.
        XEvent none;
        g_connection.checkIfEvent(g_connection.display, &none, Never, nullptr);
        const unsigned long after =
            InputTaken() +
            static_cast<unsigned long>(g_connection.queueLength(g_connection.display));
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
        // Cleared only when a flush follows, so requests noted before there is a connection stay
        // noted.
        g_requestsNoted = false;
        g_connection.flush(g_connection.display);
    }
#endif
}

}  // namespace w32layer::backend::x11
