// The SDL2 driver's windows: one SDL window per top-level window, with what
// the driver keeps of each, and the jobs that share them: making, showing
// and destroying (windows.cpp), the changes SDL reports (window_changes.cpp),
// scale (scale.cpp), presenting (present.cpp), input (input.cpp) and boxes
// that another client hides (boxes.cpp).
#pragma once

#include "core/backend.h"
#include "backend/sdl2/wayland_picture.h"
#include "shared/device_scale.h"

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace w32layer::backend::sdl2 {

struct SdlWindow {
    SDL_Window* window = nullptr;
    // The picture lives in SDL's window surface: the pixels shown themselves
    // (the client pixels at scale 1, the device pixels at any other) where
    // the core draws there, else a copy of what changed. A surface this
    // window has used carries its mark in userdata; one SDL made anew has none.
    int shownWidth = 0;  // size of the picture in it, in the pixels shown
    int shownHeight = 0;
    bool hasShown = false;          // false also once a resize has made the surface anew
    std::vector<SDL_Rect> changed;  // kept for the next present
    HWND owner = nullptr;
    bool modal = false;   // the owner takes no input while this window is up
    bool placed = false;  // centred on the owner once its frame was known
    bool maximizable = false;
    HICON icon = nullptr;      // the class icon it shows, its owner's for a box
    std::uint64_t madeAt = 0;  // on the input clock (QueueKey)
    Uint32 openedTime = 0;     // on the server's clock, 0 when unknown
    bool wanted = false;       // the layer shows it (and not minimised)
    // Hidden by another client: when it was mapped again (0 when not waiting for
    // that), and how often since hiddenFirst.
    Uint32 mappedAgainAt = 0;
    int hidden = 0;
    Uint32 hiddenFirst = 0;
    DeviceScale scale;  // window units per client pixel
    // On native Wayland: the picture at the output's scale, with `ratio`
    // device pixels per window unit; without it the window surface, and 1.
    std::unique_ptr<wayland::Picture> picture;
    double ratio = 1.0;
    // Device pixels per client pixel, the scale the layer draws at.
    DeviceScale Drawing() const { return DeviceScale{scale.factor * ratio}; }
};

// The driver's windows by handle.
std::map<HWND, SdlWindow>& Windows();
// The window with SDL's id, nullptr for none.
HWND WindowOf(Uint32 id);
// The window that had the keyboard last, for keys SDL names no window for.
HWND& KeyboardFocus();
// The next tick of the clock that orders key presses and windows made, so
// that either can be told to come first.
std::uint64_t NextInputTick();

// A modal window that hwnd owns and that is on the screen.
SdlWindow* ModalBoxOf(HWND hwnd);
// Once the window manager has framed an owned window, centre it again with
// its own frame, which may differ from the owner's.
void PlaceFramedWindows();

bool CreateWindowFor(HWND hwnd, const WindowParams& params);
void DestroyWindowFor(HWND hwnd);
void ShowWindowFor(HWND hwnd, bool visible, bool minimized);
// window_changes.cpp: a change SDL reports of a window (size, focus,
// minimise, exposure).
void HandleWindowEvent(const SDL_WindowEvent& event);

}  // namespace w32layer::backend::sdl2
