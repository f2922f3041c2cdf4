// Message boxes on the Wayland backend: the layer's own box window
// (core::ShowMessageBoxWindow), made an xdg child of its owner by its frame
// (frames.cpp), so the compositor keeps it over the game window and tiling
// ones float it; it tells a fixed size. Where it appears is the compositor's
// choice, as xdg-shell gives clients no positions.
#pragma once

#include <windows.h>

#include <string>

namespace w32layer::backend::wayland {

// The modal box that hwnd owns and that is shown, or nullptr.
HWND ModalBoxOf(HWND hwnd);

int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

}  // namespace w32layer::backend::wayland
