// The floor under the game's idle cost: an SDL2 window of the game's client
// size that shows one green picture and then wakes ten times a second doing
// nothing else, as a program that must redraw ten times a second cannot do
// with less. scripts/measure.sh measures it beside the game.
//   idle_floor        runs until its window is closed
#include <SDL.h>

#include <cstdint>

namespace {

constexpr int kWidth = 784;  // the game's client area
constexpr int kHeight = 441;
constexpr Uint32 kTick = 100;  // ms

}  // namespace

int main(int, char**) {
    // The same start as the game's backend: no OpenGL behind the window surface.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        SDL_Log("idle_floor: %s", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Idle floor", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    if (window == nullptr) {
        SDL_Log("idle_floor: %s", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 128, 0));
        SDL_UpdateWindowSurface(window);
    }
    Uint32 next = SDL_GetTicks() + kTick;
    for (bool running = true; running;) {
        const auto wait = static_cast<std::int32_t>(next - SDL_GetTicks());
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, wait > 0 ? wait : 0) != 0) {
            running = event.type != SDL_QUIT;
            continue;
        }
        // A tick: nothing to do. After a stall the next one is a tick away.
        next += kTick;
        if (static_cast<std::int32_t>(next - SDL_GetTicks()) <= 0) {
            next = SDL_GetTicks() + kTick;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
