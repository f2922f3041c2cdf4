#include "core/backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(__EMSCRIPTEN__)
#include <SDL.h>
#include <sys/mman.h>
#endif

namespace w32layer::backend {
namespace {

bool g_tried = false;
const Backend* g_current = nullptr;

// The backend with a picture anyone can see, fixed by the build.
const Backend& DisplayBackend() {
#if defined(__EMSCRIPTEN__)
    return WebBackend();
#else
    return Sdl2Backend();
#endif
}

#if defined(__EMSCRIPTEN__)
// A page has no use for the headless backend, so the browser build leaves it out.
const Backend& ChosenBackend() {
    return DisplayBackend();
}
#else
bool g_headlessRequested = false;

bool HeadlessRequested() {
    const char* value = std::getenv("WIN32_LAYER_BACKEND");
    return g_headlessRequested || (value != nullptr && std::strcmp(value, "headless") == 0);
}

// WIN32_LAYER_BACKEND=wayland: the layer's own Wayland client.
bool WaylandRequested() {
    const char* value = std::getenv("WIN32_LAYER_BACKEND");
    return value != nullptr && std::strcmp(value, "wayland") == 0;
}

// A Wayland session, and neither a backend nor an SDL driver asked for by name.
bool WaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display != nullptr && *display != '\0' &&
           std::getenv("WIN32_LAYER_BACKEND") == nullptr &&
           std::getenv("SDL_VIDEODRIVER") == nullptr;
}

// In a Wayland session the layer's own client, where the compositor answers,
// whether or not an X display is named too; X11 through SDL otherwise.
const Backend& ChosenBackend() {
    if (HeadlessRequested()) {
        return HeadlessBackend();
    }
    if (WaylandRequested() || (WaylandSession() && WaylandBackend().start())) {
        return WaylandBackend();
    }
    return DisplayBackend();
}

// Address space for the display's start (about 0.7 MiB for SDL on X11) and
// one window's picture (the game's 784 x 441 pixels are 1.4 MB). With less to
// spare no window could show anything, and SDL, failing for memory, would
// report a display it cannot find: say what is short instead.
constexpr std::size_t kRoomToStart = std::size_t{2} << 20;

bool RoomToStart() {
    void* room =
        mmap(nullptr, kRoomToStart, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) {
        std::fprintf(stderr, "Not enough memory to open the display: less than %zu MiB left\n",
                     kRoomToStart >> 20);
        return false;
    }
    munmap(room, kRoomToStart);
    return true;
}

// SDL's video drivers that show nothing: a window on one can be neither seen
// nor closed, and the program would run on for ever, so say so and stop.
bool ShowsNoWindow() {
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* invisible : {"dummy", "evdev", "offscreen"}) {
        if (driver != nullptr && SDL_strcasecmp(driver, invisible) == 0) {
            std::fprintf(stderr, "No window can be shown: SDL's %s video driver shows none\n",
                         driver);
            return true;
        }
    }
    return false;
}
#endif

}  // namespace

#if !defined(__EMSCRIPTEN__)
void RequestHeadless() {
    g_headlessRequested = true;
    if (g_tried && g_current != &HeadlessBackend()) {
        // Switching after a start: leave the display and start afresh.
        if (g_current != nullptr) {
            g_current->stop();
        }
        g_tried = false;
        g_current = nullptr;
    }
}

#endif

const Backend* Current() {
    if (!g_tried) {
        g_tried = true;
#if defined(__EMSCRIPTEN__)
        const Backend& chosen = ChosenBackend();
        g_current = chosen.start() ? &chosen : nullptr;
#else
        // Before any display is tried (choosing may try Wayland's).
        if (!HeadlessRequested() && !RoomToStart()) {
            return nullptr;
        }
        const Backend& chosen = ChosenBackend();
        g_current = chosen.start() ? &chosen : nullptr;
        if (g_current == &DisplayBackend() && ShowsNoWindow()) {
            chosen.stop();
            g_current = nullptr;
        }
#endif
    }
    return g_current;
}

const Backend* CurrentIfStarted() {
    return g_current;
}

}  // namespace w32layer::backend
