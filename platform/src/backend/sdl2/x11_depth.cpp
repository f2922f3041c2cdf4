#include "backend/sdl2/x11_depth.h"

#include "backend/sdl2/x11_library.h"

#include <cstdio>

namespace w32layer::backend::x11 {
namespace {

// The depth of the display's default visual, or 0 when it is no X11 window.
int DisplayDepth(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window id = 0;
    if (X11WindowOf(window, display, id)) {
        return DefaultDepth(display, DefaultScreen(display));
    }
#else
    (void)window;
#endif
    return 0;
}

bool g_told = false;  // one line for the game window and its box alike

}  // namespace

void TellRefusedSurface(SDL_Window* window) {
    if (g_told) {
        return;
    }
    g_told = true;
    const int depth = DisplayDepth(window);
    if (depth != 0 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        std::fprintf(stderr,
                     "The display's colour depth of %d bits is not supported: windows need a "
                     "display of 15, 16, 24 or 32 bits\n",
                     depth);
    } else {
        std::fprintf(stderr, "The display refused the window: %s\n", SDL_GetError());
    }
}

}  // namespace w32layer::backend::x11
