/*
 * Finds the modal box open over a window by searching the layer's windows, and passes message
 * boxes on to the core.
 */
#include "backend/wayland/boxes.h"

#include "backend/wayland/windows.h"
#include "core/window_events.h"

namespace w32layer::backend::wayland {

HWND ModalBoxOf(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    // A hidden or modeless window of the same owner does not count.
    for (const auto& [handle, window] : Windows()) {
        if (window.owner == hwnd && window.modal && window.shown) {
            return handle;
        }
    }
    return nullptr;
}

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
    return core::ShowMessageBoxWindow(owner, text, caption, type);
}

}  // namespace w32layer::backend::wayland
