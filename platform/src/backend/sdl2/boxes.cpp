/*
 * Brings back boxes that vanish while their owner is visible, using retry state kept in each
 * window's record. KeepBoxUp maps the box again and stamps mappedAgainAt, UntilBoxesDue turns the
 * stamps into a limit on the next wait, and EndBoxesNotBack clears each expired stamp or ends its
 * box. A stamp of 0 means no retry is pending.
 */
#include "backend/sdl2/boxes.h"

#include "backend/sdl2/x11_connection.h"
#include "backend/sdl2/x11_window_hints.h"
#include "core/window_events.h"

#include <algorithm>

namespace w32layer::backend::sdl2 {
namespace {

constexpr int kHiddenAtMost = 3;             // times within kHiddenSpan
constexpr Uint32 kHiddenSpan = 5000;         // ms
constexpr Uint32 kMappedAgainWithin = 1000;  // ms

bool Away(SDL_Window* window) {
    const Uint32 flags = SDL_GetWindowFlags(window);
    return (flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0;
}

// Clearing wanted makes BoxAway false, so a later report of this box being hidden starts no new
// retry.
void EndBox(HWND hwnd, SdlWindow& sdl) {
    sdl.wanted = false;
    sdl.mappedAgainAt = 0;
    core::QueueInput(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace

bool BoxAway(const SdlWindow& sdl) {
    auto owner = Windows().find(sdl.owner);
    return owner != Windows().end() && sdl.wanted && Away(sdl.window) && owner->second.wanted &&
           !Away(owner->second.window);
}

void KeepBoxUp(HWND hwnd) {
    auto found = Windows().find(hwnd);
    // Once for SDL's hidden and minimised alike: mapped again already, it waits.
    if (found == Windows().end() || !BoxAway(found->second) || found->second.mappedAgainAt != 0) {
        return;
    }
    SdlWindow& sdl = found->second;
    const Uint32 now = SDL_GetTicks();
    // The span runs from the first hide, not the latest. Hides at 0, 1100, 2200 and 3300 ms count
    // to 4, over the limit of 3, so the fourth ends the box. Unsigned subtraction keeps the age
    // right when the tick counter wraps.
    if (sdl.hidden == 0 || now - sdl.hiddenFirst > kHiddenSpan) {
        sdl.hidden = 0;
        sdl.hiddenFirst = now;
    }
    x11::NoteRequests();
    if (++sdl.hidden > kHiddenAtMost || !x11::MapAgain(sdl.window, sdl.modal)) {
        EndBox(hwnd, sdl);
        return;
    }
    // At tick 0 the stamp becomes 1, since 0 would read as no retry pending.
    sdl.mappedAgainAt = std::max<Uint32>(now, 1);
}

void EndBoxesNotBack() {
    const Uint32 now = SDL_GetTicks();
    for (auto& [handle, sdl] : Windows()) {
        if (sdl.mappedAgainAt == 0 || now - sdl.mappedAgainAt < kMappedAgainWithin) {
            continue;
        }
        if (Away(sdl.window)) {
            EndBox(handle, sdl);
        } else {
            sdl.mappedAgainAt = 0;
        }
    }
}

DWORD UntilBoxesDue() {
    DWORD until = INFINITE;
    const Uint32 now = SDL_GetTicks();
    for (const auto& [handle, sdl] : Windows()) {
        if (sdl.mappedAgainAt != 0) {
            const Uint32 waited = now - sdl.mappedAgainAt;
            // A box mapped 300 ms ago leaves 700 ms; an overdue one gives 0, so the caller does
            // not sleep past it.
            until = std::min<DWORD>(until,
                                    waited >= kMappedAgainWithin ? 0 : kMappedAgainWithin - waited);
        }
    }
    return until;
}

}  // namespace w32layer::backend::sdl2
