#include "core/layer_state.h"

#include "core/backend.h"
#include "core/window_events.h"

namespace w32layer::core {

Layer& State() {
    static Layer layer;
    return layer;
}

HWND NewWindowHandle() {
    // Even values, far from 0, never handed out twice.
    static std::uintptr_t next = 0x10000;
    next += 2;
    return reinterpret_cast<HWND>(next);
}

std::shared_ptr<Window> LookUpWindow(HWND hwnd) {
    auto& windows = State().windows;
    auto found = windows.find(hwnd);
    if (found == windows.end() || found->second->destroying) {
        return nullptr;
    }
    return found->second;
}

void DropInput(Window& window) {
    window.input.clear();  // gives back the storage of a burst too
    window.move.order = 0;
}

void ResetState() {
    if (const auto* backend = backend::CurrentIfStarted()) {
        for (auto& [hwnd, window] : State().windows) {
            backend->destroyWindow(hwnd);
        }
    }
    State() = Layer{};
}

}  // namespace w32layer::core
