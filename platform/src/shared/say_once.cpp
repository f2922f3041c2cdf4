/*
 * Prints each kind of trouble once, using atomic flags, and counts memory shortages separately.
 */
#include "shared/say_once.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace w32layer {

namespace {
// Indexed by the value of Trouble, so a new kind needs a larger array.
std::atomic<bool> g_said[3];
std::atomic<unsigned> g_shortOfMemory{0};
}  // namespace

bool SayOnce(Trouble kind, const char* line) {
    // The exchange lets just one of several simultaneous callers print.
    if (g_said[static_cast<int>(kind)].exchange(true)) {
        return false;
    }
#ifdef __GLIBC__
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line);
#else
    std::fprintf(stderr, "%s\n", line);
#endif
    return true;
}

// The shortage count is not reset.
void ForgetSaidTroubles() {
    for (std::atomic<bool>& said : g_said) {
        said = false;
    }
}

void SayShortOfMemoryOnce() {
    ++g_shortOfMemory;
    SayOnce(Trouble::ShortOfMemory,
            "out of memory, so the window's picture cannot be drawn; the program goes on "
            "and draws again once memory is free");
}

unsigned ShortOfMemoryCount() {
    return g_shortOfMemory;
}

}  // namespace w32layer
