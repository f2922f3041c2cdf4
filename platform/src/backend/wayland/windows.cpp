#include "backend/wayland/windows.h"

#include "backend/wayland/boxes.h"
#include "backend/wayland/connection.h"
#include "backend/wayland/frames.h"
#include "backend/wayland/input.h"
#include "core/window_events.h"
#include "shared/window_pixels.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <algorithm>
#include <cmath>

namespace w32layer::backend::wayland {
namespace {

// The scale the window is drawn at: the compositor's preferred fractional
// one where it tells it (and a viewport can show it), else the largest
// integer scale of the outputs it is on, or of all of them before it is on any.
double WantedScale(const Window& window) {
    if (window.preferredScale > 0 && window.viewport != nullptr) {
        return window.preferredScale;
    }
    int largest = 0;
    for (wl_output* output : window.outputs) {
        if (const Output* known = OutputOf(output)) {
            largest = std::max(largest, known->scale);
        }
    }
    return largest > 0 ? largest : LargestOutputScale();
}

void UpdateScale(Window& window) {
    const double wanted = WantedScale(window);
    if (wanted != window.scale.factor) {
        window.scale.factor = wanted;
        core::SetWindowScale(window.hwnd, wanted);
    }
}

void SurfaceEnter(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<Window*>(data);
    window->outputs.push_back(output);
    UpdateScale(*window);
}
void SurfaceLeave(void* data, wl_surface*, wl_output* output) {
    auto* window = static_cast<Window*>(data);
    std::erase(window->outputs, output);
    UpdateScale(*window);
}
const wl_surface_listener kSurfaceListener{.enter = SurfaceEnter, .leave = SurfaceLeave};

void PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale) {
    auto* window = static_cast<Window*>(data);
    window->preferredScale = ClampScale(scale / 120.0);
    UpdateScale(*window);
}
const wp_fractional_scale_v1_listener kFractionalListener{.preferred_scale = PreferredScale};

// Presents what the core holds for the window, all of it.
void PresentWhole(Window& window) {
    const PixelBuffer* pixels = w32layer::WindowPixels(window.hwnd);
    core::WindowFacts facts;
    if (pixels == nullptr || !core::GetWindowFacts(window.hwnd, facts) || facts.minimized) {
        return;
    }
    window.shownWidth = 0;  // forces everything
    PresentFor(window.hwnd, *pixels, false);
}

ShownPixels PixelsToShow(const PixelBuffer& buffer) {
    if (!buffer.scale.Unit()) {
        const PixelBuffer::Pixels device = buffer.Device();
        return {device.data, device.stride, device.width, device.height};
    }
    return {buffer.data, buffer.stride, buffer.width, buffer.height};
}

// Sends the picture: the lent buffer the core drew into (the client pixels
// at scale 1, the device pixels at any other), else a copy of the core's
// pixels. A scaled window's device pixels the core keeps go through one
// buffer of their own, once its client pixels are out of the lent one.
// False when the picture waits for a buffer the compositor gives back.
bool SendPicture(Window& window, const PixelBuffer& pixels, const ShownPixels& shown,
                 const std::vector<RECT>& changed, bool everything) {
    if (pixels.scale.Unit() ? pixels.lent : pixels.Device().lent) {
        return window.picture.ShowLent(window.surface, changed, everything);
    }
    if (!pixels.lent && !pixels.scale.Unit()) {
        window.picture.ShowCopy(window.surface, shown, changed, everything);
        return true;
    }
    return window.picture.Show(window.surface, shown, changed, everything);
}

// Tells the surface how its buffers map onto window units: an integer scale
// through the buffer scale, any other through the viewport, whose
// destination is the client size.
void TellScale(Window& window, const PixelBuffer& pixels) {
    const double factor = pixels.scale.factor;
    const int whole = static_cast<int>(std::lround(factor));
    const bool integral = std::fabs(factor - whole) < 1e-9 && whole >= 1 &&
                          pixels.deviceWidth % std::max(whole, 1) == 0;
    const int bufferScale = integral ? whole : 1;
    if (bufferScale != window.bufferScale) {
        wl_surface_set_buffer_scale(window.surface, bufferScale);
        window.bufferScale = bufferScale;
    }
    // Unset (-1) at an integer scale.
    const SIZE destination =
        integral ? SIZE{-1, -1} : SIZE{std::max(pixels.width, 1), std::max(pixels.height, 1)};
    if (window.viewport != nullptr &&
        (destination.cx != window.destination.cx || destination.cy != window.destination.cy)) {
        wp_viewport_set_destination(window.viewport, destination.cx, destination.cy);
        window.destination = destination;
    }
}

// A window of fixed size tells the compositor so (tiling ones then float it).
void TellSize(Window& window, int width, int height) {
    if (window.resizable || (width == window.minWidth && height == window.minHeight)) {
        return;
    }
    window.minWidth = width;
    window.minHeight = height;
    SetFixedSize(window, width, height);
}

}  // namespace

std::map<HWND, Window>& Windows() {
    static std::map<HWND, Window> windows;
    return windows;
}

Window* Find(HWND hwnd) {
    auto found = Windows().find(hwnd);
    return found != Windows().end() ? &found->second : nullptr;
}

Window* FindBySurface(wl_surface* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    for (auto& [hwnd, window] : Windows()) {
        if (window.surface == surface) {
            return &window;
        }
    }
    return nullptr;
}

SIZE Configure(Window& window, int width, int height) {
    window.askedWidth = width;
    window.askedHeight = height;
    const PixelBuffer* pixels = w32layer::WindowPixels(window.hwnd);
    if (pixels == nullptr) {
        return SIZE{std::max(width, 1), std::max(height, 1)};
    }
    SIZE now{pixels->width, pixels->height};
    if (window.resizable && width > 0 && height > 0 &&
        (pixels->width != width || pixels->height != height)) {
        // The compositor's size in window units, which are client pixels; the
        // core keeps it within what the window may be.
        now = core::ClientResized(window.hwnd, width, height);
        window.resized = now.cx != pixels->width || now.cy != pixels->height;
    }
    return SIZE{std::max<LONG>(now.cx, 1), std::max<LONG>(now.cy, 1)};
}

void AfterConfigure(Window& window) {
    const bool first = !window.configured;
    window.configured = true;
    // A new size is painted again by the program, then presented.
    if (!window.resized && (first || window.waiting)) {
        PresentWhole(window);
    }
    window.resized = false;
}

bool CreateWindowFor(HWND hwnd, const WindowParams& params) {
    Globals& g = Connection();
    Window* owner = Find(params.owner);
    Window& window = Windows()[hwnd];
    window.hwnd = hwnd;
    window.owner = owner != nullptr ? params.owner : nullptr;
    core::WindowFacts ownerFacts;
    window.modal = owner != nullptr && core::GetWindowFacts(params.owner, ownerFacts) &&
                   !ownerFacts.takesInput;
    window.resizable = params.resizable;
    window.surface = wl_compositor_create_surface(g.compositor);
    wl_surface_add_listener(window.surface, &kSurfaceListener, &window);
    if (g.viewporter != nullptr) {
        window.viewport = wp_viewporter_get_viewport(g.viewporter, window.surface);
        if (g.fractionalScale != nullptr) {
            window.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
                g.fractionalScale, window.surface);
            wp_fractional_scale_v1_add_listener(window.fractional, &kFractionalListener, &window);
        }
    }
    if (!MakeFrame(window, params, owner)) {
        DestroyWindowFor(hwnd);
        return false;
    }
    TellSize(window, params.clientWidth, params.clientHeight);
    // A box takes its owner's scale until the compositor tells its own.
    window.scale.factor = owner != nullptr ? owner->scale.factor : WantedScale(window);
    core::SetWindowScale(hwnd, window.scale.factor);
    return true;
}

void DestroyWindowFor(HWND hwnd) {
    auto found = Windows().find(hwnd);
    if (found == Windows().end()) {
        return;
    }
    Window& window = found->second;
    WindowGone(hwnd);
    window.picture.Clear();
    DropFrame(window);
    if (window.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(window.fractional);
    }
    if (window.viewport != nullptr) {
        wp_viewport_destroy(window.viewport);
    }
    if (window.surface != nullptr) {
        wl_surface_destroy(window.surface);
    }
    Windows().erase(found);
    wl_display_flush(Connection().display);
}

void DestroyAllWindows() {
    while (!Windows().empty()) {
        DestroyWindowFor(Windows().begin()->first);
    }
}

void ShowWindowFor(HWND hwnd, bool visible, bool minimized) {
    Window* window = Find(hwnd);
    if (window == nullptr) {
        return;
    }
    if (visible && !window->shown) {
        window->shown = true;
        window->configured = false;
        MapFrame(*window);
    } else if (!visible && window->shown) {
        window->shown = false;
        window->configured = false;
        window->shownWidth = 0;  // shown again whole
        UnmapFrame(*window);
    }
    if (visible && minimized) {
        MinimizeFrame(*window);
    }
    wl_display_flush(Connection().display);
}

void PresentFor(HWND hwnd, const PixelBuffer& pixels, bool minimized) {
    Window* window = Find(hwnd);
    const ShownPixels shown = PixelsToShow(pixels);
    if (window == nullptr || minimized || pixels.width <= 0 || pixels.height <= 0 ||
        shown.pixels == nullptr) {
        return;
    }
    const bool fresh = window->shownWidth != shown.width || window->shownHeight != shown.height;
    std::vector<RECT> changed;
    const bool everything = fresh || pixels.damage.Everywhere();
    if (!everything) {
        for (const RECT& rect : pixels.damage.Rects()) {
            changed.push_back(DeviceRect(pixels, rect));
        }
    }
    if (!window->shown || !window->configured) {
        window->waiting = true;  // sent whole once the compositor has configured it
        return;
    }
    TellSize(*window, pixels.width, pixels.height);
    TellScale(*window, pixels);
    window->shownWidth = shown.width;
    window->shownHeight = shown.height;
    window->waiting = !SendPicture(*window, pixels, shown, changed, everything);
    wl_display_flush(Connection().display);
}

std::uint32_t* ClientPixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh) {
    Window* window = Find(hwnd);
    if (window == nullptr || !window->scale.Unit()) {
        return nullptr;
    }
    return window->picture.Lend(width, height, stride, fresh);
}

std::uint32_t* DevicePixelsFor(HWND hwnd, int width, int height, std::ptrdiff_t& stride,
                               bool& fresh) {
    Window* window = Find(hwnd);
    // The core has its client pixels out of the lent buffer before it asks.
    if (window == nullptr || window->scale.Unit()) {
        return nullptr;
    }
    return window->picture.Lend(width, height, stride, fresh);
}

void PresentWaiting() {
    if (!ShmPicture::TakeReleased()) {
        return;
    }
    for (auto& [hwnd, window] : Windows()) {
        if (!window.waiting || !window.configured) {
            continue;
        }
        const PixelBuffer* pixels = w32layer::WindowPixels(hwnd);
        if (pixels == nullptr || PixelsToShow(*pixels).pixels == nullptr) {
            continue;
        }
        // What changed is noted in the buffers already; this sends it.
        const ShownPixels shown = PixelsToShow(*pixels);
        if (shown.width != window.shownWidth || shown.height != window.shownHeight) {
            PresentWhole(window);
            continue;
        }
        window.waiting = !SendPicture(window, *pixels, shown, {}, false);
    }
    wl_display_flush(Connection().display);
}

}  // namespace w32layer::backend::wayland
