// The display backend behind the window core.
//
// A backend is a table of the functions below. It shows top-level windows,
// presents their client pixels, turns the window system's events into Win32
// input for the core, sleeps until an event comes, tells the time and shows
// message boxes. The core reaches a backend only through this table and
// Current(); a backend reaches the core only through core/window_events.h
// (input, resizes, GetWindowFacts, the layer's own box window) and reads none
// of its records.
//
// One folder a driver under backend/, whose main file opens with a banner in
// one form (Driver, Supports, Limits, Depends on):
//   sdl2      (backend/sdl2/backend_sdl2.cpp)  a real window through SDL2: X11 windows,
//                                              and SDL's Wayland driver when asked for
//   wayland   (backend/wayland/)               the layer's own Wayland client (wl_shm, no GL)
//   headless  (backend/headless/)              no display: a fake clock, scripted input,
//                                              every present recorded; for tests
//   web       (backend/web/backend_web.cpp)    a browser page (emscripten)
// backend/backend_choice.cpp picks one (Current() below).
//
// Everything runs on the thread that called WinMain.
#pragma once

#include <windows.h>

#include "core/window_pixels.h"

#include <string>

namespace w32layer::backend {

struct WindowParams {
    std::wstring title;
    int x = CW_USEDEFAULT;  // outer position, or CW_USEDEFAULT for the backend's choice
    int y = CW_USEDEFAULT;
    int clientWidth = 0;
    int clientHeight = 0;
    bool resizable = false;
    bool maximizable = false;
    HWND centreOn = nullptr;  // place the window over the middle of this one
    // The owner: an owned window stays above it and out of the task bar; while
    // the owner takes no input (a modal box is up) it is modal for the owner.
    HWND owner = nullptr;
    HICON icon = nullptr;  // the class icon, for the title bar and the task bar
};

struct Backend {
    const char* name;
    // Opens the display; false when there is none.
    bool (*start)();
    void (*stop)();
    // Makes the (hidden) window; false when the window system refuses.
    bool (*createWindow)(HWND hwnd, const WindowParams& params);
    void (*destroyWindow)(HWND hwnd);
    void (*showWindow)(HWND hwnd, bool visible, bool minimized);
    // The client pixels are drawn; show what pixels.damage says changed, and
    // nothing when nothing did.
    void (*present)(HWND hwnd, const PixelBuffer& pixels, bool minimized);
    // Memory the window is shown from, for width x height client pixels, rows
    // `stride` pixels apart, which the core then draws into directly; nullptr
    // when there is none of that size and format (the core keeps its own and
    // present copies). `fresh` is set when it is not the memory handed out
    // last time: what was drawn there is gone. May be left null.
    std::uint32_t* (*clientPixels)(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                                   bool& fresh);
    // The same for a window drawn at a scale other than 1, for its width x
    // height device pixels (PixelBuffer::Device()), which GDI's scaled painter
    // then draws into directly. May be left out (null): the core keeps them.
    std::uint32_t* (*devicePixels)(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                                   bool& fresh) = nullptr;
    // Hands the window system's pending events to the core; runs due scripted actions.
    void (*pumpEvents)();
    // PeekMessageW found nothing.
    void (*noMessage)();
    // Sleeps until an event may be waiting or ms have passed (INFINITE: no limit).
    void (*waitForEvents)(DWORD ms);
    // The millisecond clock behind GetTickCount.
    DWORD (*tickCount)();
    // A modal box owned by owner (may be null); returns what MessageBoxW returns.
    int (*messageBox)(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
    // The size in pixels of the display the window is on (the main display for
    // nullptr or a window not made yet). No window grows larger than this plus
    // its frame. May be left null: the core then takes 1920 x 1080.
    SIZE (*displaySize)(HWND hwnd);
};

const Backend& Sdl2Backend();
const Backend& WaylandBackend();   // not in emscripten builds
const Backend& HeadlessBackend();  // not in emscripten builds
const Backend& WebBackend();       // in emscripten builds only

// The backend in use, starting it on first use: headless when asked for
// (RequestHeadless or WIN32_LAYER_BACKEND=headless), the display's otherwise:
// the web backend in emscripten builds; elsewhere the Wayland one when asked
// for (WIN32_LAYER_BACKEND=wayland) or in a Wayland session whose compositor
// answers (WAYLAND_DISPLAY, with no SDL_VIDEODRIVER), SDL2 otherwise. nullptr
// when the display could not be opened.
const Backend* Current();
// nullptr until Current() has been called once.
const Backend* CurrentIfStarted();
// From now on the headless backend, leaving the display's if it had started
// (not in emscripten builds).
void RequestHeadless();

}  // namespace w32layer::backend
