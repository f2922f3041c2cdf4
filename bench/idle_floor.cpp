// The floor under the game's idle cost: an SDL2 window of the game's client
// size that shows one green picture and then wakes ten times a second doing
// nothing else, as a program that must redraw ten times a second cannot do
// with less. scripts/measure.sh measures it beside the game.
//   idle_floor                          runs until its window is closed
//   idle_floor WIDTH HEIGHT [present]   a window of that size (a scaled game's,
//                                       say), which with `present` draws and
//                                       presents a new picture at every wake
// (scripts/scaled_memory.py measures the last beside a scaled game.)
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWidth = 784;  // the game's client area
constexpr int kHeight = 441;
constexpr Uint32 kTick = 100;  // ms

// The whole surface in one colour, sent to the window.
void Show(SDL_Window* window, Uint8 green) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, green, 0));
        SDL_UpdateWindowSurface(window);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc >= 3 ? std::atoi(argv[1]) : kWidth;
    const int height = argc >= 3 ? std::atoi(argv[2]) : kHeight;
    const bool present = argc >= 4 && std::strcmp(argv[3], "present") == 0;
    if (width <= 0 || height <= 0) {
        SDL_Log("usage: idle_floor [WIDTH HEIGHT [present]]");
        return 2;
    }
    // The same start as the game's backend: no OpenGL behind the window surface.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("idle_floor: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Idle floor", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, width, height, 0);
    if (window == nullptr) {
        SDL_Log("idle_floor: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    Uint8 green = 128;
    Show(window, green);
    Uint32 next = SDL_GetTicks() + kTick;
    for (bool running = true; running;) {
        const auto wait = static_cast<std::int32_t>(next - SDL_GetTicks());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait > 0 ? wait : 0) != 0) {
            running = event.type != SDL_QUIT;
            continue;
        }
        // A tick: nothing to do but the picture, when asked for. After a
        // stall the next one is a tick away.
        if (present) {
            green = static_cast<Uint8>(green ^ 0x40);
            Show(window, green);
        }
        next += kTick;
        if (static_cast<std::int32_t>(next - SDL_GetTicks()) <= 0) {
            next = SDL_GetTicks() + kTick;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
