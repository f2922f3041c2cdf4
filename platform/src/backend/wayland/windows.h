// The Wayland backend's windows: a wl_surface with its xdg_toplevel (or a
// libdecor frame) per top-level window, mapped once the compositor has
// configured it, drawn at the scale of the outputs it is on.
#pragma once

#include <windows.h>

#include "core/backend.h"
#include "backend/wayland/shm_buffers.h"
#include "shared/device_scale.h"

#include <wayland-client.h>

#include <map>
#include <string>
#include <vector>

struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct libdecor_frame;

namespace w32layer::backend::wayland {

struct Window {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    bool modal = false;  // the owner takes no input while this window is up
    bool resizable = false;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;  // instead of the xdg objects where the frame is ours
    bool serverSideFrame = false;     // the compositor has said it draws the frame
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    bool shown = false;       // asked to be on the screen
    bool configured = false;  // the compositor has configured it since it was shown
    bool waiting = false;     // a present waits for a configure or a released buffer
    bool resized = false;     // by the configure being handled
    // The size the compositor asks for in the last configure, 0 for the window's choice.
    int askedWidth = 0;
    int askedHeight = 0;
    int minWidth = 0;  // what the compositor was told of the size, in client pixels
    int minHeight = 0;
    std::vector<wl_output*> outputs;  // the outputs the surface is on
    double preferredScale = 0;        // from wp_fractional_scale_v1, 0 until told
    DeviceScale scale;                // device pixels per client pixel
    int bufferScale = 1;              // what the surface was told last
    SIZE destination{-1, -1};         // and its viewport, in window units
    int shownWidth = 0;               // the picture in the buffers, in device pixels
    int shownHeight = 0;
    ShmPicture picture;
    std::string title;  // UTF-8, for a frame made again
    std::string appId;
};

std::map<HWND, Window>& Windows();
Window* Find(HWND hwnd);
Window* FindBySurface(wl_surface* surface);

bool CreateWindowFor(HWND hwnd, const WindowParams& params);
void DestroyWindowFor(HWND hwnd);
void ShowWindowFor(HWND hwnd, bool visible, bool minimized);
void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized);
// At scale 1 the client pixels live in the window's buffer, at any other its
// device pixels.
std::uint32_t* ClientPixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh);
std::uint32_t* DevicePixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh);
// Sends what waits: presents held for a configure or for a buffer.
void PresentWaiting();
void DestroyAllWindows();

// The compositor configures the window (frames.cpp): at this size in window
// units, 0 for the window's own choice. Returns the client size it now has,
// which the frame then commits to.
SIZE Configure(Window& window, int width, int height);
// The configure is acknowledged: the picture may be sent.
void AfterConfigure(Window& window);

}  // namespace w32layer::backend::wayland
