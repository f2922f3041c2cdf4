/*
 * Keeps one X connection for the whole process, borrowed from the first SDL window that yields
 * one, and answers questions about it without touching the socket. The record is stored only once
 * complete, so a non-null display also vouches for the function pointers. NoteRequests and Flush
 * work as a pair through a flag, which spares needless flushes.
 */
#include "backend/x11_connection.h"

#include "backend/x11_window_of_sdl2.h"

#include <SDL_syswm.h>

#include <dlfcn.h>

namespace w32layer::backend::x11 {
namespace {

// Starts true so the first Flush also sends requests made before anyone noted them.
bool g_requestsNoted = true;

#if defined(SDL_VIDEO_DRIVER_X11)

struct Connection {
    Display* display = nullptr;
    int fd = -1;
    int (*queueLength)(Display*) = nullptr;
    int (*flush)(Display*) = nullptr;
};

Connection g_connection;

#endif

}  // namespace

void NoteConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    // Later windows change nothing until ForgetConnection clears the record.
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
    dlclose(x11);  // still loaded: SDL holds it
    if (connectionNumber == nullptr || found.queueLength == nullptr || found.flush == nullptr) {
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
