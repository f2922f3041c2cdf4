// A window's frame: the xdg_toplevel with the compositor's own decorations
// where it offers xdg-decoration, else a libdecor frame drawn by its plugin
// (GNOME's mutter draws none for its clients). Both name the owner as the
// xdg parent, so boxes are dialogs of their game window (floating on tiling
// compositors), and tell a fixed size to windows that have one.
#pragma once

#include "core/backend.h"
#include "backend/wayland/windows.h"

namespace w32layer::backend::wayland {

// Makes the frame for a window whose surface is made; false when the compositor refuses.
bool MakeFrame(Window& window, const WindowParams& params, Window* owner);
void DropFrame(Window& window);
// The first commit, after which the compositor configures the window.
void MapFrame(Window& window);
void UnmapFrame(Window& window);
void MinimizeFrame(Window& window);
void SetFixedSize(Window& window, int width, int height);
// libdecor's context, when any frame is libdecor's.
void StopFrames();

}  // namespace w32layer::backend::wayland
