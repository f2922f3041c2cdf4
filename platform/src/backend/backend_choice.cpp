#include "backend/backend.h"

#include <cstdlib>
#include <cstring>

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

const Backend& ChosenBackend() {
    return HeadlessRequested() ? HeadlessBackend() : DisplayBackend();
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
        const Backend& chosen = ChosenBackend();
        g_current = chosen.start() ? &chosen : nullptr;
    }
    return g_current;
}

const Backend* CurrentIfStarted() {
    return g_current;
}

}  // namespace w32layer::backend
